# compare.cmake -- runs the native host and win_host.exe under Wine and
# requires the same dump from both.
#
# Wine runs as wine_env.cmake sets it up.
foreach(var NATIVE WINE EXE PREFIX OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "compare.cmake needs -D${var}=...")
  endif()
endforeach()

execute_process(COMMAND ${NATIVE}
  OUTPUT_FILE ${OUT}/host_native.txt ERROR_VARIABLE native_err RESULT_VARIABLE native_rc)
if(NOT native_rc EQUAL 0)
  message(FATAL_ERROR "native host failed (${native_rc}): ${native_err}")
endif()

set(WINEPREFIX ${PREFIX})
include(${CMAKE_CURRENT_LIST_DIR}/wine_env.cmake)

get_filename_component(exe_dir ${EXE} DIRECTORY)
string(TIMESTAMP started "%s")
execute_process(COMMAND ${WINE} ${EXE}
  WORKING_DIRECTORY ${exe_dir}
  OUTPUT_FILE ${OUT}/host_wine.txt ERROR_VARIABLE wine_err RESULT_VARIABLE wine_rc)
string(TIMESTAMP finished "%s")
math(EXPR seconds "${finished} - ${started}")
message(STATUS "win_host.exe under Wine: ${seconds} s")
if(NOT wine_rc EQUAL 0)
  message(FATAL_ERROR "win_host.exe failed under Wine (${wine_rc}): ${wine_err}")
endif()

file(READ ${OUT}/host_native.txt native_dump)
file(READ ${OUT}/host_wine.txt wine_dump)
if(native_dump STREQUAL "")
  message(FATAL_ERROR "the native host printed nothing")
endif()
if(NOT native_dump STREQUAL wine_dump)
  # The head of the difference, printed as it stands (message() would
  # reflow it); the whole dumps stay in ${OUT}.
  execute_process(COMMAND diff -u ${OUT}/host_native.txt ${OUT}/host_wine.txt COMMAND head -n 120)
  message(FATAL_ERROR "native and Windows dumps differ: ${OUT}/host_native.txt, host_wine.txt")
endif()
string(REGEX MATCHALL "\ncase " cases "\n${native_dump}")
list(LENGTH cases case_count)
string(REGEX MATCHALL "\nseed [0-9]+:" seeds "\n${native_dump}")
list(LENGTH seeds seed_count)
string(REGEX MATCH "seeded patterns by entry status:[^\n]*" tally "${native_dump}")
message(STATUS "${case_count} cases and ${seed_count} seeded patterns: native and Windows dumps identical")
message(STATUS "${tally}")
