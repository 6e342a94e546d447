# The install tree beyond the programs and libraries (whose own folders
# install them): the public headers, the CMake package with its exported
# targets and the component helper, quintrel.pc, the guides and the example
# textures. Destinations come from cmake/QuintrelInstallDirs.cmake.

include(CMakePackageConfigHelpers)

install(DIRECTORY include/quintrel DESTINATION ${QUINTREL_INSTALL_INCLUDE_DIR} COMPONENT dev
  FILES_MATCHING PATTERN "*.h")

# The CMake package: quintrel::sdk, quintrel::shader and the helper.
install(TARGETS quintrel_sdk EXPORT quintrelTargets COMPONENT dev)
install(EXPORT quintrelTargets NAMESPACE quintrel:: DESTINATION ${QUINTREL_INSTALL_CMAKE_DIR}
  COMPONENT dev)
configure_package_config_file(cmake/quintrelConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/quintrelConfig.cmake
  INSTALL_DESTINATION ${QUINTREL_INSTALL_CMAKE_DIR}
  PATH_VARS QUINTREL_INSTALL_COMPONENTS_DIR QUINTREL_INSTALL_BIN_DIR)
# 0.x releases make no promise across minor versions.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/quintrelConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/quintrelConfig.cmake
  ${PROJECT_BINARY_DIR}/package/quintrelConfigVersion.cmake cmake/QuintrelComponent.cmake
  DESTINATION ${QUINTREL_INSTALL_CMAKE_DIR} COMPONENT dev)

# pkg-config: the SDK's flags, and where the shader library and the
# components are. The prefix is found from the file's own folder, so a moved
# install tree still answers for itself.
file(RELATIVE_PATH QUINTREL_PC_PREFIX_FROM_PC_DIR
  ${CMAKE_INSTALL_PREFIX}/${QUINTREL_INSTALL_PKGCONFIG_DIR} ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" QUINTREL_PC_PREFIX_FROM_PC_DIR "${QUINTREL_PC_PREFIX_FROM_PC_DIR}")
get_target_property(shader_soversion quintrelMR SOVERSION)
set(QUINTREL_SHADER_SONAME libquintrelMR.so.${shader_soversion})
configure_file(cmake/quintrel.pc.in ${PROJECT_BINARY_DIR}/package/quintrel.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/quintrel.pc DESTINATION ${QUINTREL_INSTALL_PKGCONFIG_DIR}
  COMPONENT dev)

# The guides with their pictures, and every example texture; the example
# component's sources go along, as the starting point of the walkthrough.
install(FILES README.md DESTINATION ${QUINTREL_INSTALL_DATA_DIR})
install(DIRECTORY docs/ DESTINATION ${QUINTREL_INSTALL_DOCS_DIR})
install(DIRECTORY examples/ DESTINATION ${QUINTREL_INSTALL_EXAMPLES_DIR}
  FILES_MATCHING PATTERN "*.tdf" PATTERN "*.md" PATTERN "components" EXCLUDE)
install(DIRECTORY examples/components DESTINATION ${QUINTREL_INSTALL_EXAMPLES_DIR})
