# quintrel_add_gallery_target()
# The target `gallery` (not part of all): renders examples/*.tdf with the
# built quintrel-render into docs/gallery/ and rewrites its index.md (see
# cmake/RenderGallery.cmake), then the component swatches,
# docs/components/*.tdf, into docs/components/ at 96x96 on the plane, and the
# solid-texture pictures, docs/components/solid/*.tdf, at 128x128 on the
# sphere. The target
# `example_references` (not part of all) renders examples/*.tdf at 64x64 into
# tests/data/examples/, the pictures the example renders test compares with:
# run it on purpose when a change is meant to alter a picture. The target
# `render_ready` (not part of all) builds only what a render of the examples
# needs: quintrel-render, the shader library and the component libraries
# (`./dev demo` builds it rather than every target). Call it after every
# folder is added, so that all three depend on every component library the
# renders load.

# Appends to out the targets under directory that build into the components
# directory.
function(_quintrel_component_targets directory out)
  set(found ${${out}})
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(output_dir ${target} LIBRARY_OUTPUT_DIRECTORY)
    if(type STREQUAL "MODULE_LIBRARY" AND output_dir STREQUAL QUINTREL_COMPONENTS_OUTPUT_DIR)
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    _quintrel_component_targets(${subdirectory} found)
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(quintrel_add_gallery_target)
  if(NOT TARGET quintrel-render)
    return()
  endif()
  set(dependencies quintrel-render)
  if(TARGET quintrelMR)
    list(APPEND dependencies quintrelMR)
  endif()
  _quintrel_component_targets(${PROJECT_SOURCE_DIR} dependencies)
  add_custom_target(render_ready DEPENDS ${dependencies})
  add_custom_target(gallery
    COMMAND ${CMAKE_COMMAND}
      -DQUINTREL_RENDER=$<TARGET_FILE:quintrel-render>
      -DEXAMPLES_DIR=${PROJECT_SOURCE_DIR}/examples
      -DGALLERY_DIR=${PROJECT_SOURCE_DIR}/docs/gallery
      -P ${PROJECT_SOURCE_DIR}/cmake/RenderGallery.cmake
    COMMAND ${CMAKE_COMMAND}
      -DQUINTREL_RENDER=$<TARGET_FILE:quintrel-render>
      -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/docs/components
      -DOUTPUT_DIR=${PROJECT_SOURCE_DIR}/docs/components
      -DSIZE=96 -DSAMPLES=2 "-DRENDER_ARGS=--object$<SEMICOLON>plane"
      -P ${PROJECT_SOURCE_DIR}/cmake/RenderPictures.cmake
    COMMAND ${CMAKE_COMMAND}
      -DQUINTREL_RENDER=$<TARGET_FILE:quintrel-render>
      -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/docs/components/solid
      -DOUTPUT_DIR=${PROJECT_SOURCE_DIR}/docs/components/solid
      -DSIZE=128 -DSAMPLES=2
      -P ${PROJECT_SOURCE_DIR}/cmake/RenderPictures.cmake
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Rendering examples/*.tdf into docs/gallery and the swatches of docs/components"
    USES_TERMINAL
    VERBATIM)
  add_dependencies(gallery ${dependencies})
  add_custom_target(example_references
    COMMAND ${CMAKE_COMMAND}
      -DQUINTREL_RENDER=$<TARGET_FILE:quintrel-render>
      -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/examples
      -DOUTPUT_DIR=${PROJECT_SOURCE_DIR}/tests/data/examples
      -DSIZE=64
      -P ${PROJECT_SOURCE_DIR}/cmake/RenderPictures.cmake
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Rendering examples/*.tdf into tests/data/examples"
    USES_TERMINAL
    VERBATIM)
  add_dependencies(example_references ${dependencies})
endfunction()
