# Install rules and the CMake package config that make find_package(ovra_sdk) work.
#
#   <prefix>/lib/libovra_sdk.so*                 the shared library
#   <prefix>/include/ovra_sdk/*.h                the public headers
#   <prefix>/lib/cmake/ovra_sdk/                 ovra_sdkConfig.cmake, its version file, the targets
#   <prefix>/${OVRA_PYTHON_INSTALL_DIR}/         pyovra_sdk (see python/CMakeLists.txt)
#
# The public headers include only the standard library, and the shared library links its JSON,
# networking and linear-algebra dependencies privately, so the package asks nothing of its users but
# a C++17 compiler. The package config is made from cmake/ovra_sdkConfig.cmake.in.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Applications compile the public headers as C++17 at least.
target_compile_features(ovra_sdk INTERFACE cxx_std_17)

set(OVRA_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ovra_sdk)

install(TARGETS ovra_sdk EXPORT ovra_sdkTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ovra_sdk
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")
install(EXPORT ovra_sdkTargets
  NAMESPACE ovra_sdk::
  DESTINATION ${OVRA_CMAKE_INSTALL_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/ovra_sdkConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/ovra_sdkConfig.cmake
  INSTALL_DESTINATION ${OVRA_CMAKE_INSTALL_DIR})
# Interface versions 0.x are compatible within their minor version only.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/ovra_sdkConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/ovra_sdkConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/ovra_sdkConfigVersion.cmake
  DESTINATION ${OVRA_CMAKE_INSTALL_DIR})
