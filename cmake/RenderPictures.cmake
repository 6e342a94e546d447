# Renders every SOURCE_DIR/*.tdf with quintrel-render to OUTPUT_DIR/NAME.png
# at SIZE x SIZE with SAMPLES x SAMPLES samples per pixel, and removes the
# pictures in OUTPUT_DIR whose texture file is gone. Run with cmake -P:
#
#   cmake -DQUINTREL_RENDER=build/bin/quintrel-render -DSOURCE_DIR=examples
#         -DOUTPUT_DIR=tests/data/examples -DSIZE=64 [-DSAMPLES=1]
#         [-DRENDER_ARGS=a;b] -P cmake/RenderPictures.cmake
#
# RENDER_ARGS are appended to every command line.
# A texture that does not render, or renders with a warning (one that did
# not load renders a plain green object), fails the run and leaves its old
# picture as it was.
cmake_minimum_required(VERSION 3.25)

foreach(variable QUINTREL_RENDER SOURCE_DIR OUTPUT_DIR SIZE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "pictures: ${variable} is not set")
  endif()
endforeach()
if(NOT DEFINED SAMPLES)
  set(SAMPLES 1)
endif()

file(GLOB textures LIST_DIRECTORIES false "${SOURCE_DIR}/*.tdf")
list(SORT textures)
file(MAKE_DIRECTORY "${OUTPUT_DIR}")
set(pictures "")
set(failures "")
foreach(texture IN LISTS textures)
  get_filename_component(name "${texture}" NAME_WLE)
  set(picture "${OUTPUT_DIR}/${name}.png")
  set(partial "${OUTPUT_DIR}/.${name}.partial.png")
  execute_process(
    COMMAND "${QUINTREL_RENDER}" "${texture}" --res ${SIZE} ${SIZE} --samples ${SAMPLES}
            -o "${partial}" ${RENDER_ARGS}
    RESULT_VARIABLE status
    OUTPUT_QUIET
    ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR errors MATCHES "(^|\n)(warning|quintrel-render): ")
    file(REMOVE "${partial}")
    list(APPEND failures "${name}")
    message(NOTICE "pictures: ${name}.tdf did not render cleanly (exit status ${status}):\n${errors}")
    continue()
  endif()
  file(RENAME "${partial}" "${picture}")
  list(APPEND pictures "${picture}")
endforeach()

if(failures)
  list(JOIN failures ", " failed)
  message(FATAL_ERROR "pictures: these did not render: ${failed}")
endif()
file(GLOB old_pictures LIST_DIRECTORIES false "${OUTPUT_DIR}/*.png")
foreach(old IN LISTS old_pictures)
  if(NOT old IN_LIST pictures)
    file(REMOVE "${old}")
  endif()
endforeach()
list(LENGTH pictures count)
message(STATUS "pictures: ${count} rendered to ${OUTPUT_DIR}")
