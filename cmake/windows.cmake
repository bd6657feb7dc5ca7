# windows.cmake -- drives the Windows build from the native one.
#
# The same source tree is configured a second time, in <build>/windows, with
# the mingw toolchain; that build makes vrn32_g2.dll and win_host.exe, and
# the native tests check them (tests/win32).  A missing tool stops the
# configuration: with VRN_WINDOWS on, nothing is left out quietly.
include(ExternalProject)

find_program(VRN_MINGW_CXX NAMES i686-w64-mingw32-g++-win32 i686-w64-mingw32-g++)
find_program(VRN_MINGW_DLLTOOL NAMES i686-w64-mingw32-dlltool)
find_program(VRN_MINGW_OBJCOPY NAMES i686-w64-mingw32-objcopy)
find_program(VRN_WINE NAMES wine)
# A host built the way the Windows SDK builds one (COFF objects of the
# MSVC ABI, linked by an MSVC-compatible linker) proves vrn32_g2.lib.
find_program(VRN_CLANG NAMES clang)
find_program(VRN_LLD_LINK NAMES lld-link)
# Debian's wine wrapper needs the 32-bit loader for 32-bit programs.
find_program(VRN_WINE32_LOADER NAMES wine PATHS /usr/lib/wine NO_DEFAULT_PATH)

set(VRN_WIN_MISSING "")
if(NOT VRN_MINGW_CXX OR NOT VRN_MINGW_DLLTOOL OR NOT VRN_MINGW_OBJCOPY)
  list(APPEND VRN_WIN_MISSING g++-mingw-w64-i686)
endif()
if(NOT VRN_WINE)
  list(APPEND VRN_WIN_MISSING wine)
endif()
if(NOT VRN_WINE32_LOADER)
  list(APPEND VRN_WIN_MISSING wine32:i386)
endif()
if(NOT VRN_CLANG)
  list(APPEND VRN_WIN_MISSING clang)
endif()
if(NOT VRN_LLD_LINK)
  list(APPEND VRN_WIN_MISSING lld)
endif()
if(VRN_WIN_MISSING)
  list(JOIN VRN_WIN_MISSING " " VRN_WIN_MISSING_TEXT)
  message(FATAL_ERROR
    "VRN_WINDOWS is ON but these Debian packages are missing: ${VRN_WIN_MISSING_TEXT}\n"
    "Install them (wine32 needs `dpkg --add-architecture i386` first), "
    "run ./build.sh as root, or configure with -DVRN_WINDOWS=OFF.")
endif()

set(VRN_WIN_BINARY_DIR ${CMAKE_BINARY_DIR}/windows)
set(VRN_WIN_DLL ${VRN_WIN_BINARY_DIR}/vrn32_g2.dll)
set(VRN_WIN_HOST ${VRN_WIN_BINARY_DIR}/win_host.exe)

ExternalProject_Add(vrn_windows
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${VRN_WIN_BINARY_DIR}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-i686.cmake
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DVRN_TESTS=OFF
    -DVRN_SANITIZE=OFF
    -DVRN_WINDOWS=OFF
  INSTALL_COMMAND ""
  # The sub-build tracks its own sources; always let it look.
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${VRN_WIN_DLL} ${VRN_WIN_HOST})
