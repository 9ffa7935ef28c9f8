# The CMake package (find_package(Kavel) gives Kavel::Kavel) and the pkg-config file kavel.pc.
include(CMakePackageConfigHelpers)

install(EXPORT KavelTargets NAMESPACE Kavel:: DESTINATION ${KAVEL_INSTALL_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KavelConfig.cmake.in
  ${PROJECT_BINARY_DIR}/KavelConfig.cmake
  INSTALL_DESTINATION ${KAVEL_INSTALL_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KavelConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KavelConfig.cmake ${PROJECT_BINARY_DIR}/KavelConfigVersion.cmake
  DESTINATION ${KAVEL_INSTALL_CMAKE_DIR})

# Relative to the prefix the file is installed under, so a moved installation still reads right.
file(RELATIVE_PATH KAVEL_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
configure_file(${CMAKE_CURRENT_LIST_DIR}/kavel.pc.in ${PROJECT_BINARY_DIR}/kavel.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kavel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
