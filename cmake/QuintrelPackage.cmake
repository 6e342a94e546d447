# Debian packages of the install tree. `cpack -G DEB` in the build directory
# makes
#   quintrel_VERSION_ARCH.deb      the shader library, quintrel-render, the
#                                  quintrel tool, tdf.imageio.so, the
#                                  components, the guides and the examples
#   quintrel-dev_VERSION_ARCH.deb  the headers, the CMake package and
#                                  quintrel.pc; it depends on the first
#   python3-quintrel_VERSION_ARCH.deb  the Python module, where Debian's
#                                  python3 finds it; it depends on the first
#                                  (whose components it reads) and on the
#                                  interpreter it was built for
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
if(TARGET quintrel_python)
  list(APPEND CPACK_COMPONENTS_ALL python)
endif()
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

if(TARGET quintrel_python)
  # The extension is built for one interpreter version: the package takes
  # that version's python3 and no other.
  string(REPLACE "." ";" python_parts "${QUINTREL_PYTHON_VERSION}")
  list(GET python_parts 0 python_major)
  list(GET python_parts 1 python_minor)
  math(EXPR python_next "${python_minor} + 1")
  set(python_version "${QUINTREL_PYTHON_VERSION}")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-quintrel)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "quintrel (= ${PROJECT_VERSION}), python3 (>= ${python_version}), python3 (<< ${python_major}.${python_next}), python3-numpy")
  set(CPACK_COMPONENT_PYTHON_DESCRIPTION "Procedural texture shader library: Python module
The module quintrel loads texture definition files (.tdf) into the shader \
library's engine, reads and sets their tweaks, evaluates them at NumPy arrays \
of points and renders them as quintrel-render does, with the components the \
shader library finds.")
endif()

include(CPack)
