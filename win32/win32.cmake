# win32.cmake -- the Windows DLL vrn32_g2.dll, built from the library's
# object files, the entry routine and the definition file, and its two
# import libraries.
#
# The definition file alone decides the export table: nothing carries a
# dllexport attribute, so no undecorated duplicates appear.  The C and C++
# runtimes are linked in statically so that the DLL needs only system DLLs.
set(VRN_DEF_FILE ${CMAKE_SOURCE_DIR}/win32/vrn32_g2.def)

# vrn_def_exports(<def file> <out var>): the lines of its EXPORTS section,
# comments and blanks dropped; the file becomes a configure dependency.
function(vrn_def_exports def_file out_var)
  file(STRINGS ${def_file} def_lines)
  set(in_exports FALSE)
  set(exports "")
  foreach(line IN LISTS def_lines)
    string(REGEX REPLACE ";.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "EXPORTS")
      set(in_exports TRUE)
    elseif(in_exports AND NOT line STREQUAL "")
      list(APPEND exports "${line}")
    endif()
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def_file})
  set(${out_var} "${exports}" PARENT_SCOPE)
endfunction()

add_library(vrn32_g2 SHARED
  $<TARGET_OBJECTS:vrn32_g2_obj>
  ${CMAKE_SOURCE_DIR}/win32/dllmain.cpp
  ${VRN_DEF_FILE})
target_include_directories(vrn32_g2 PUBLIC $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/include>)
set_target_properties(vrn32_g2 PROPERTIES
  PREFIX ""
  OUTPUT_NAME vrn32_g2
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  LINK_DEPENDS ${VRN_DEF_FILE})
target_link_options(vrn32_g2 PRIVATE -static-libgcc -static-libstdc++)

# Import libraries.  The exports keep their decorated names (_name@N), and
# a host compiled against the header refers to exactly those symbols
# (_name@N, __imp__name@N).  The linker's own import library would add a
# second underscore, so both import libraries are made by dlltool from the
# definition file, each line turned into `symbol == exported name`:
# libvrn32_g2.dll.a for MinGW hosts and vrn32_g2.lib for hosts linked with
# the Windows SDK's linker.
find_program(VRN_DLLTOOL NAMES ${VRN_MINGW_TRIPLET}-dlltool REQUIRED)
set(import_def "LIBRARY vrn32_g2.dll\nEXPORTS\n")
vrn_def_exports(${VRN_DEF_FILE} def_exports)
foreach(line IN LISTS def_exports)
  if(line MATCHES "^_([^ =]+@[0-9]+)")
    string(APPEND import_def "    ${CMAKE_MATCH_1} == _${CMAKE_MATCH_1}\n")
  else()
    string(APPEND import_def "    ${line}\n")
  endif()
endforeach()
set(VRN_IMPORT_DEF ${CMAKE_BINARY_DIR}/vrn32_g2.imports.def)
file(CONFIGURE OUTPUT ${VRN_IMPORT_DEF} CONTENT "${import_def}")

set(VRN_SDK_IMPLIB ${CMAKE_BINARY_DIR}/vrn32_g2.lib)
# Output names relative to the build directory, so no path ends up in the
# libraries' symbols.  The import thunks register no exception handlers, so
# each object is marked safe for images linked with /SAFESEH (@feat.00 bit
# 0), which the SDK's linker otherwise refuses them for.
find_program(VRN_OBJCOPY NAMES ${VRN_MINGW_TRIPLET}-objcopy REQUIRED)
add_custom_command(TARGET vrn32_g2 POST_BUILD
  COMMAND ${VRN_DLLTOOL} -d ${VRN_IMPORT_DEF} -D vrn32_g2.dll -l $<TARGET_LINKER_FILE_NAME:vrn32_g2>
  COMMAND ${VRN_OBJCOPY} --add-symbol @feat.00=1,local $<TARGET_LINKER_FILE_NAME:vrn32_g2>
  COMMAND ${VRN_DLLTOOL} -d ${VRN_IMPORT_DEF} -D vrn32_g2.dll -l vrn32_g2.lib
  COMMAND ${VRN_OBJCOPY} --add-symbol @feat.00=1,local vrn32_g2.lib
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  BYPRODUCTS ${VRN_SDK_IMPLIB}
  VERBATIM)
