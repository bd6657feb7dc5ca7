# install.cmake -- what `cmake --install` puts under the prefix.
#
# Native build: the header, libvrn32_g2.so and libvrn32_g2.a, and a CMake
# package (find_package(vrn32_g2) gives vrn32_g2::vrn32_g2, the shared
# library, and vrn32_g2::vrn32_g2_static).  Windows build: the header,
# bin/vrn32_g2.dll, lib/libvrn32_g2.dll.a (MinGW), lib/vrn32_g2.lib (the
# Windows SDK's linker), lib/vrn32_g2.def, and the same package for MinGW
# hosts.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VRN_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vrn32_g2)

install(FILES ${CMAKE_SOURCE_DIR}/include/vrn32_g2.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(WIN32)
  install(TARGETS vrn32_g2 EXPORT vrn32_g2_targets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(FILES ${VRN_DEF_FILE} ${VRN_SDK_IMPLIB} DESTINATION ${CMAKE_INSTALL_LIBDIR})
else()
  set_target_properties(vrn32_g2_static PROPERTIES EXPORT_NAME vrn32_g2_static)
  install(TARGETS vrn32_g2 vrn32_g2_static EXPORT vrn32_g2_targets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endif()

install(EXPORT vrn32_g2_targets NAMESPACE vrn32_g2:: FILE vrn32_g2Targets.cmake DESTINATION ${VRN_PACKAGE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/vrn32_g2Config.cmake.in
  ${CMAKE_BINARY_DIR}/vrn32_g2Config.cmake INSTALL_DESTINATION ${VRN_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/vrn32_g2ConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/vrn32_g2Config.cmake ${CMAKE_BINARY_DIR}/vrn32_g2ConfigVersion.cmake
  DESTINATION ${VRN_PACKAGE_DIR})
