# Where `cmake --install` puts each part of quintrel, in the GNUInstallDirs
# layout. Every install() rule of the tree takes its destination from these
# variables, so a new part (a tool, a plug-in, a module) joins the same
# layout by naming one of them or adding one here. All are relative to the
# install prefix. docs/installing.md lists them.

include_guard(GLOBAL)
include(GNUInstallDirs)

# Programs: quintrel-render and the quintrel tool.
set(QUINTREL_INSTALL_BIN_DIR "${CMAKE_INSTALL_BINDIR}")
# The shader library libquintrelMR.so.
set(QUINTREL_INSTALL_LIB_DIR "${CMAKE_INSTALL_LIBDIR}")
# The library directory as seen from the program directory: the installed
# programs find the shader library of their own tree through it, wherever
# the tree was moved.
file(RELATIVE_PATH QUINTREL_INSTALL_BIN_TO_LIB ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBDIR})
# Component libraries. The shader library finds them at
# "quintrel/components" beside itself (engine/component_directories.cpp),
# so this must stay that folder under QUINTREL_INSTALL_LIB_DIR.
set(QUINTREL_INSTALL_COMPONENTS_DIR "${QUINTREL_INSTALL_LIB_DIR}/quintrel/components")
# tdf.imageio.so, the OpenImageIO reader; it finds the shader library in the
# folder above its own.
set(QUINTREL_INSTALL_IMAGEIO_DIR "${QUINTREL_INSTALL_LIB_DIR}/quintrel")
# The public headers, as quintrel/*.h.
set(QUINTREL_INSTALL_INCLUDE_DIR "${CMAKE_INSTALL_INCLUDEDIR}")
# quintrelConfig.cmake, its version file, the exported targets and the
# component helper.
set(QUINTREL_INSTALL_CMAKE_DIR "${QUINTREL_INSTALL_LIB_DIR}/cmake/quintrel")
# quintrel.pc.
set(QUINTREL_INSTALL_PKGCONFIG_DIR "${QUINTREL_INSTALL_LIB_DIR}/pkgconfig")
# Read-only data: the guides and the example textures.
set(QUINTREL_INSTALL_DATA_DIR "${CMAKE_INSTALL_DATADIR}/quintrel")
set(QUINTREL_INSTALL_DOCS_DIR "${QUINTREL_INSTALL_DATA_DIR}/docs")
set(QUINTREL_INSTALL_EXAMPLES_DIR "${QUINTREL_INSTALL_DATA_DIR}/examples")

# Install rules that name no COMPONENT belong to the runtime package; the
# SDK's files name "dev" (cmake/QuintrelPackage.cmake).
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME runtime)
