# Layers of the product code. A layer sees only itself and the layers it
# uses: its sources compile against an include root of its own that holds
# links to those folders and nothing else, so an include of any other layer
# is not found and the build fails there. Every header is also compiled on
# its own against its layer's root, so that a header no source of its layer
# includes cannot reach further either, and the includes of every file are
# scanned so that none climbs out of the folder or uses a layer the folder
# does not name. docs/architecture.md draws the graph.

include_guard(GLOBAL)

set(QUINTREL_LAYER_ROOTS_DIR ${PROJECT_BINARY_DIR}/layer_roots)

# quintrel_include_root(NAME FOLDERS folder... OUT var)
# Makes <build>/layer_roots/NAME holding a link to each source folder named
# and sets var to its path.
function(quintrel_include_root name)
  cmake_parse_arguments(ARG "" "OUT" "FOLDERS" ${ARGN})
  set(root ${QUINTREL_LAYER_ROOTS_DIR}/${name})
  # Remove only links: never follow one into the source tree.
  file(GLOB old_entries LIST_DIRECTORIES true ${root}/*)
  foreach(entry ${old_entries})
    if(IS_SYMLINK ${entry})
      file(REMOVE ${entry})
    endif()
  endforeach()
  file(MAKE_DIRECTORY ${root})
  foreach(folder ${ARG_FOLDERS})
    if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${folder})
      message(FATAL_ERROR "include root ${name}: no folder ${folder}")
    endif()
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  set(${ARG_OUT} ${root} PARENT_SCOPE)
endfunction()

# quintrel_check_headers(NAME TARGET target)
# Compiles every header of folder NAME on its own with target's include
# roots and links.
function(quintrel_check_headers name)
  cmake_parse_arguments(ARG "" "TARGET" "" ${ARGN})
  file(GLOB headers RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/${name}/*.h)
  if(NOT headers)
    return()
  endif()
  set(check_dir ${PROJECT_BINARY_DIR}/header_checks/${name})
  set(check_sources)
  foreach(header ${headers})
    get_filename_component(stem ${header} NAME_WE)
    set(check ${check_dir}/${stem}_h.cpp)
    set(text "#include \"${header}\"\n")
    if(EXISTS ${check})
      file(READ ${check} old)
    else()
      set(old "")
    endif()
    if(NOT old STREQUAL text)
      file(WRITE ${check} "${text}")
    endif()
    list(APPEND check_sources ${check})
  endforeach()
  add_library(${ARG_TARGET}_headers OBJECT ${check_sources})
  target_link_libraries(${ARG_TARGET}_headers PRIVATE ${ARG_TARGET} quintrel_warnings)
endfunction()

# quintrel_check_includes(NAME TARGET target ALLOWED folder... LAYERS folder...)
# Before target builds, scans the includes of folder NAME
# (cmake/QuintrelIncludeCheck.cmake): one that climbs out of the folder
# ("../engine/kve_log.h") fails the build, and so does one of a folder in
# LAYERS (the include root) that ALLOWED does not name.
function(quintrel_check_includes name)
  cmake_parse_arguments(ARG "" "TARGET" "ALLOWED;LAYERS" ${ARGN})
  file(GLOB files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${name}/*.h
       ${PROJECT_SOURCE_DIR}/${name}/*.cpp)
  set(stamp ${PROJECT_BINARY_DIR}/include_checks/${name}.stamp)
  string(REPLACE ";" "," allowed "${ARG_ALLOWED}")
  string(REPLACE ";" "," layers "${ARG_LAYERS}")
  set(script ${PROJECT_SOURCE_DIR}/cmake/QuintrelIncludeCheck.cmake)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${PROJECT_SOURCE_DIR}/${name} -DALLOWED=${allowed}
            -DLAYERS=${layers} -DSTAMP=${stamp} -P ${script}
    DEPENDS ${files} ${script}
    COMMENT "Checking the includes of ${name}/"
    VERBATIM)
  add_custom_target(${ARG_TARGET}_includes DEPENDS ${stamp})
  add_dependencies(${ARG_TARGET} ${ARG_TARGET}_includes)
  if(TARGET ${ARG_TARGET}_headers)
    add_dependencies(${ARG_TARGET}_headers ${ARG_TARGET}_includes)
  endif()
endfunction()

# quintrel_add_layer(NAME [USES layer...] [OBJECT] [TARGET target] [LINKS lib...]
#                    [EXCLUDE file...])
# The library of folder NAME (target quintrel_NAME unless TARGET is given):
# NAME/*.cpp but the files EXCLUDE names, an interface library when there
# are none. It links the layers it USES and the LINKS. Its include root holds
# NAME, the layers it uses and the layers those use (their headers include
# their own), but its files may include only NAME and the layers USES names
# (quintrel_check_includes).
function(quintrel_add_layer name)
  cmake_parse_arguments(ARG "OBJECT" "TARGET" "USES;LINKS;EXCLUDE" ${ARGN})
  if(NOT ARG_TARGET)
    set(ARG_TARGET quintrel_${name})
  endif()
  set(folders ${name})
  foreach(used ${ARG_USES})
    get_property(used_folders GLOBAL PROPERTY QUINTREL_LAYER_FOLDERS_${used})
    if(NOT used_folders)
      message(FATAL_ERROR "layer ${name}: the layer ${used} it uses is not defined yet")
    endif()
    list(APPEND folders ${used_folders})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set_property(GLOBAL PROPERTY QUINTREL_LAYER_FOLDERS_${name} ${folders})
  quintrel_include_root(${name} FOLDERS ${folders} OUT root)
  set_property(GLOBAL PROPERTY QUINTREL_LAYER_ROOT_${name} ${root})

  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${name}/*.cpp)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/${name}/${excluded})
  endforeach()
  if(sources)
    if(ARG_OBJECT)
      add_library(${ARG_TARGET} OBJECT ${sources})
    else()
      add_library(${ARG_TARGET} STATIC ${sources})
    endif()
    set(scope PUBLIC)
    target_link_libraries(${ARG_TARGET} PRIVATE quintrel_warnings)
  else()
    add_library(${ARG_TARGET} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${ARG_TARGET} ${scope} ${root})
  foreach(used ${ARG_USES})
    target_link_libraries(${ARG_TARGET} ${scope} quintrel_${used})
  endforeach()
  if(ARG_LINKS)
    target_link_libraries(${ARG_TARGET} ${scope} ${ARG_LINKS})
  endif()
  quintrel_check_headers(${name} TARGET ${ARG_TARGET})
  quintrel_check_includes(${name} TARGET ${ARG_TARGET} ALLOWED ${name} ${ARG_USES}
                          LAYERS ${folders})
endfunction()

# The layer's include root, for targets that build a layer's objects
# without linking it (the front end on a scripted engine).
function(quintrel_layer_root name out)
  get_property(root GLOBAL PROPERTY QUINTREL_LAYER_ROOT_${name})
  set(${out} ${root} PARENT_SCOPE)
endfunction()
