# install_check.cmake -- installs the library into a scratch prefix and
# builds examples/host.c against the installed package, then runs what it
# built and requires the output of the in-tree example host.
#
#   -DBUILD=<native build dir> -DSOURCE=<source dir> -DWORK=<scratch dir>
#   -DEXPECTED=<in-tree example host>
#   [-DWIN_BUILD=<Windows build dir> -DWINE=<wine> -DWINEPREFIX=<prefix>
#    -DCLANG=<clang> -DLLD_LINK=<lld-link> -DDLLTOOL=<dlltool> -DOBJCOPY=<objcopy>]
foreach(var BUILD SOURCE WORK EXPECTED)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "install_check.cmake needs -D${var}=...")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " what "${ARGN}")
    message(FATAL_ERROR "failed (${rc}): ${what}\n${out}\n${err}")
  endif()
endfunction()

function(require_files prefix)
  foreach(file IN LISTS ARGN)
    if(NOT EXISTS ${prefix}/${file})
      message(FATAL_ERROR "the install lacks ${file} (prefix ${prefix})")
    endif()
  endforeach()
endfunction()

# Runs a program and compares what it prints with the in-tree host's.
function(same_output label)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${label} failed (${rc}): ${err}")
  endif()
  string(REPLACE "\r\n" "\n" out "${out}")
  if(NOT out STREQUAL expected_output)
    message(FATAL_ERROR "${label} printed\n${out}\ninstead of\n${expected_output}")
  endif()
  message(STATUS "${label}: same output as the in-tree example host")
endfunction()

execute_process(COMMAND ${EXPECTED} OUTPUT_VARIABLE expected_output RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR expected_output STREQUAL "")
  message(FATAL_ERROR "the in-tree example host failed (${rc})")
endif()

file(REMOVE_RECURSE ${WORK})
set(host_source ${SOURCE}/examples/host.c)

# ---- native ----
set(prefix ${WORK}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})
require_files(${prefix} include/vrn32_g2.h lib/libvrn32_g2.so lib/libvrn32_g2.a
  lib/cmake/vrn32_g2/vrn32_g2Config.cmake lib/cmake/vrn32_g2/vrn32_g2ConfigVersion.cmake)
run(${CMAKE_COMMAND} -S ${SOURCE}/tests/install -B ${WORK}/host -DCMAKE_PREFIX_PATH=${prefix}
  -DVRN_HOST_SOURCE=${host_source} -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK}/host)
same_output("installed shared library" ${WORK}/host/host_shared)
same_output("installed static library" ${WORK}/host/host_static)

# ---- Windows ----
if(DEFINED WIN_BUILD)
  set(win_prefix ${WORK}/win-prefix)
  run(${CMAKE_COMMAND} --install ${WIN_BUILD} --prefix ${win_prefix})
  require_files(${win_prefix} include/vrn32_g2.h bin/vrn32_g2.dll lib/libvrn32_g2.dll.a lib/vrn32_g2.lib
    lib/vrn32_g2.def lib/cmake/vrn32_g2/vrn32_g2Config.cmake)
  run(${CMAKE_COMMAND} -S ${SOURCE}/tests/install -B ${WORK}/win-host
    -DCMAKE_TOOLCHAIN_FILE=${SOURCE}/cmake/mingw-i686.cmake
    -Dvrn32_g2_DIR=${win_prefix}/lib/cmake/vrn32_g2
    -DVRN_HOST_SOURCE=${host_source} -DCMAKE_BUILD_TYPE=Release)
  run(${CMAKE_COMMAND} --build ${WORK}/win-host)
  # The programs find the DLL beside them, as a host ships it.
  file(COPY ${win_prefix}/bin/vrn32_g2.dll DESTINATION ${WORK}/win-host)

  include(${SOURCE}/tests/win32/wine_env.cmake)
  same_output("MinGW import library under Wine" ${WINE} ${WORK}/win-host/host_shared.exe)

  # vrn32_g2.lib as the Windows SDK's tools use it: an object of the MSVC
  # ABI, linked with /safeseh against that library and a kernel32 import
  # made here (ExitProcess only).
  set(sdk ${WORK}/sdk-host)
  file(MAKE_DIRECTORY ${sdk})
  file(WRITE ${sdk}/kernel32.def "LIBRARY kernel32.dll\nEXPORTS\n    ExitProcess@4 == ExitProcess\n")
  run(${DLLTOOL} -d ${sdk}/kernel32.def -l ${sdk}/kernel32.lib)
  run(${OBJCOPY} --add-symbol @feat.00=1,local ${sdk}/kernel32.lib)
  run(${CLANG} --target=i686-pc-windows-msvc -ffreestanding -O1 -I${win_prefix}/include
    -c ${SOURCE}/tests/install/sdk_host.c -o ${sdk}/sdk_host.obj)
  run(${LLD_LINK} /nologo /safeseh /entry:entry /subsystem:console /nodefaultlib /out:${sdk}/sdk_host.exe
    ${sdk}/sdk_host.obj ${win_prefix}/lib/vrn32_g2.lib ${sdk}/kernel32.lib)
  file(COPY ${win_prefix}/bin/vrn32_g2.dll DESTINATION ${sdk})
  execute_process(COMMAND ${WINE} ${sdk}/sdk_host.exe RESULT_VARIABLE rc)
  if(NOT rc EQUAL 15)
    message(FATAL_ERROR "the SDK-linked host ended with ${rc}, not 15 (one bit per check that held)")
  endif()
  message(STATUS "import library for the SDK's linker: linked with /safeseh, every check holds under Wine")
endif()

file(REMOVE_RECURSE ${WORK})
