# Debian packages of the install tree. `cpack -G DEB` in the build directory
# makes
#   quintrel_VERSION_ARCH.deb      the shader library, quintrel-render, the
#                                  quintrel tool, tdf.imageio.so, the
#                                  components, the guides and the examples
#   quintrel-dev_VERSION_ARCH.deb  the headers, the CMake package and
#                                  quintrel.pc; it depends on the first
# installed under /usr. The runtime package's dependencies are read off its
# programs and libraries (dpkg-shlibdeps, from dpkg-dev).

set(CPACK_PACKAGE_NAME quintrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The quintrel developers")
set(CPACK_PACKAGE_CONTACT "The quintrel developers")
# Each package's description: its first line is the summary.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debugging information stays in the build tree.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME quintrel)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "Procedural texture shader library for renderers
libquintrelMR.so loads texture definition files (.tdf) and evaluates them at \
every shading sample; quintrel-render renders them to images and the quintrel \
tool checks them. With the OpenImageIO reader tdf.imageio.so, the component \
libraries quintrel ships, its guides and example textures.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME quintrel-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "quintrel (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_DEV_DESCRIPTION "Procedural texture shader library: component SDK
The headers for component libraries and hosts, the CMake package \
(find_package(quintrel): quintrel::sdk, quintrel::shader and \
quintrel_add_component) and quintrel.pc for pkg-config.")

include(CPack)
