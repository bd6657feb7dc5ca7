# wine_env.cmake -- the environment every Wine run of the tests uses: a
# private 32-bit prefix inside the build tree (WINEPREFIX must be set by
# the includer), silent, without a display and without the Gecko and Mono
# installers.
set(ENV{WINEPREFIX} ${WINEPREFIX})
set(ENV{WINEARCH} win32)
set(ENV{WINEDEBUG} -all)
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
if(NOT DEFINED ENV{HOME})
  set(ENV{HOME} ${WINEPREFIX}-home)
endif()
