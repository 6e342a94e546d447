# Building quintrel component libraries, in this tree or in an author's own
# project. An author's project gets it from the installed package:
#
#   find_package(quintrel REQUIRED)
#   quintrel_add_component(my_noise SOURCES my_noise.c)
#
# It also works on its own, next to a copy of include/quintrel/component.h:
# include() this file after project().
#
# quintrel_add_component(NAME SOURCES ... [OUTPUT_DIR dir] [INSTALL_DIR dir])
# Builds NAME.dll, an ELF shared object (no "lib" prefix) that exports only the
# QMComp_ entry points: hidden visibility for everything else, and on ELF
# platforms a linker version script that keeps any other symbol local. The
# library lands in OUTPUT_DIR, else QUINTREL_COMPONENTS_OUTPUT_DIR, else
# <build>/components. It is installed to INSTALL_DIR, else
# QUINTREL_INSTALL_COMPONENTS_DIR (relative to the install prefix) when that
# is set (the quintrel tree sets it to its own components directory), else
# the user's components directory, $XDG_DATA_HOME/quintrel/components or
# ~/.local/share/quintrel/components, which the shader library reads with
# nothing set. A library given its own OUTPUT_DIR (a test library, say) is
# installed only when INSTALL_DIR is given. The function returns nothing; NAME is an ordinary
# target, so target_link_libraries and friends work on it.
#
# The header comes from the target quintrel::sdk when it exists (the
# installed package, the quintrel tree), else from QUINTREL_SDK_INCLUDE_DIR,
# the folder that holds quintrel/component.h: by default the include/ beside
# this file's folder, as in the quintrel tree.

include_guard(GLOBAL)

if(NOT TARGET quintrel::sdk)
  if(NOT QUINTREL_SDK_INCLUDE_DIR)
    get_filename_component(QUINTREL_SDK_INCLUDE_DIR "${CMAKE_CURRENT_LIST_DIR}/../include" ABSOLUTE)
  endif()
  if(NOT EXISTS "${QUINTREL_SDK_INCLUDE_DIR}/quintrel/component.h")
    message(FATAL_ERROR "quintrel/component.h not found under QUINTREL_SDK_INCLUDE_DIR "
                        "(${QUINTREL_SDK_INCLUDE_DIR}); set it to the folder that holds quintrel/, "
                        "or use find_package(quintrel)")
  endif()
endif()

# An author's component goes where the shader library looks for the user's
# own (engine/component_directories.cpp): no root, and nothing written into
# the folders a package manager owns. A relative XDG_DATA_HOME is no place,
# as the XDG rule has it.
function(_quintrel_user_components_dir out)
  if("$ENV{XDG_DATA_HOME}" MATCHES "^/")
    set(${out} "$ENV{XDG_DATA_HOME}/quintrel/components" PARENT_SCOPE)
  elseif("$ENV{HOME}" MATCHES "^/")
    set(${out} "$ENV{HOME}/.local/share/quintrel/components" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# One version script for every component: the QMComp_ exports and nothing else.
set(_quintrel_component_exports "${CMAKE_BINARY_DIR}/quintrel_component_exports.map")
if(NOT EXISTS "${_quintrel_component_exports}")
  file(WRITE "${_quintrel_component_exports}" "{\n  global:\n    QMComp_*;\n  local:\n    *;\n};\n")
endif()

function(quintrel_add_component name)
  cmake_parse_arguments(ARG "" "OUTPUT_DIR;INSTALL_DIR" "SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "quintrel_add_component(${name}): no SOURCES")
  endif()
  set(install_dir "${ARG_INSTALL_DIR}")
  if(NOT ARG_OUTPUT_DIR)
    if(QUINTREL_COMPONENTS_OUTPUT_DIR)
      set(ARG_OUTPUT_DIR "${QUINTREL_COMPONENTS_OUTPUT_DIR}")
    else()
      set(ARG_OUTPUT_DIR "${CMAKE_BINARY_DIR}/components")
    endif()
    if(NOT install_dir AND QUINTREL_INSTALL_COMPONENTS_DIR)
      set(install_dir "${QUINTREL_INSTALL_COMPONENTS_DIR}")
    elseif(NOT install_dir)
      _quintrel_user_components_dir(install_dir)
      if(NOT install_dir)
        message(WARNING "quintrel_add_component(${name}): neither XDG_DATA_HOME nor HOME is "
                        "an absolute path, so ${name} is not installed; set INSTALL_DIR or "
                        "QUINTREL_INSTALL_COMPONENTS_DIR")
      endif()
    endif()
  endif()

  add_library(${name} MODULE ${ARG_SOURCES})
  # The quintrel tree's warnings; an author's project has its own.
  if(TARGET quintrel_warnings)
    target_link_libraries(${name} PRIVATE quintrel_warnings)
  endif()
  if(TARGET quintrel::sdk)
    target_link_libraries(${name} PRIVATE quintrel::sdk)
  else()
    target_include_directories(${name} PRIVATE "${QUINTREL_SDK_INCLUDE_DIR}")
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".dll"
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY "${ARG_OUTPUT_DIR}"
    POSITION_INDEPENDENT_CODE ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(UNIX AND NOT APPLE)
    target_link_options(${name} PRIVATE "LINKER:--version-script=${_quintrel_component_exports}")
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "${_quintrel_component_exports}")
  endif()
  if(install_dir)
    install(TARGETS ${name} LIBRARY DESTINATION "${install_dir}")
  endif()
endfunction()
