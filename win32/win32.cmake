# win32.cmake -- the Windows DLL vrn32_g2.dll, built from the library's
# object files, the entry routine and the definition file.
#
# The definition file alone decides the export table: nothing carries a
# dllexport attribute, so no undecorated duplicates appear.  The C and C++
# runtimes are linked in statically so that the DLL needs only system DLLs.
set(VRN_DEF_FILE ${CMAKE_SOURCE_DIR}/win32/vrn32_g2.def)

add_library(vrn32_g2 SHARED
  $<TARGET_OBJECTS:vrn32_g2_obj>
  ${CMAKE_SOURCE_DIR}/win32/dllmain.cpp
  ${VRN_DEF_FILE})
target_include_directories(vrn32_g2 PUBLIC ${CMAKE_SOURCE_DIR}/include)
set_target_properties(vrn32_g2 PROPERTIES
  PREFIX ""
  OUTPUT_NAME vrn32_g2
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  LINK_DEPENDS ${VRN_DEF_FILE})
target_link_options(vrn32_g2 PRIVATE -static-libgcc -static-libstdc++)
