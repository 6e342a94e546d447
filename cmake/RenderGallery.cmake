# Renders every EXAMPLES_DIR/*.tdf with quintrel-render to GALLERY_DIR/NAME.png
# and rewrites GALLERY_DIR/index.md, the contact sheet. Run with cmake -P:
#
#   cmake -DQUINTREL_RENDER=build/bin/quintrel-render -DEXAMPLES_DIR=examples
#         -DGALLERY_DIR=docs/gallery [-DRENDER_ARGS=a;b] -P cmake/RenderGallery.cmake
#
# RENDER_ARGS are appended to every command line. An example that does not
# render, or renders with a warning (a texture that did not load renders a
# plain green object), fails the run; the pictures and the page then stay as
# they were. Pictures of examples that are gone are removed.
cmake_minimum_required(VERSION 3.25)

foreach(variable QUINTREL_RENDER EXAMPLES_DIR GALLERY_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "gallery: ${variable} is not set")
  endif()
endforeach()
set(size 256)
set(samples 2)

# Characters that CMake lists treat specially stand in for themselves while a
# file is split into lines.
string(ASCII 1 semicolon_mark)
string(ASCII 2 open_mark)
string(ASCII 3 close_mark)
string(ASCII 11 vertical_tab)
string(ASCII 12 form_feed)
set(blank " \t\r${vertical_tab}${form_feed}")
# Bytes that end the rest of a line: the controls (tab and carriage return
# among them) but for the marks above.
set(controls "")
foreach(code RANGE 4 31)
  if(NOT code EQUAL 10)
    string(ASCII ${code} character)
    string(APPEND controls "${character}")
  endif()
endforeach()

# The one-line description of a texture file: the first paragraph of its
# comment, the "//" lines that the texture reader collects into the comment
# (the first line whose first word is "//" and the ones right after it whose
# first word is "//"; a "//" line with nothing after it ends a paragraph).
# Empty when there is none or it is the "No Comment" a writer puts in.
function(gallery_description file out)
  file(READ "${file}" text)
  string(REPLACE ";" "${semicolon_mark}" text "${text}")
  string(REPLACE "[" "${open_mark}" text "${text}")
  string(REPLACE "]" "${close_mark}" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(paragraphs "")
  set(current "")
  set(started FALSE)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[${blank}]*//([${blank}]|$)")
      if(started)
        break()
      endif()
      continue()
    endif()
    set(started TRUE)
    string(REGEX REPLACE "^[${blank}]*//[${blank}]*" "" rest "${line}")
    string(REGEX REPLACE "[${controls}].*$" "" rest "${rest}")
    if(rest STREQUAL "")
      list(APPEND paragraphs "${current}")
      set(current "")
    else()
      string(APPEND current "${rest}")
    endif()
  endforeach()
  list(APPEND paragraphs "${current}")
  set(description "")
  foreach(paragraph IN LISTS paragraphs)
    string(REGEX REPLACE "[ ]+" " " paragraph "${paragraph}")
    string(STRIP "${paragraph}" paragraph)
    if(NOT paragraph STREQUAL "")
      set(description "${paragraph}")
      break()
    endif()
  endforeach()
  if(description STREQUAL "No Comment")
    set(description "")
  endif()
  string(REPLACE "${semicolon_mark}" ";" description "${description}")
  string(REPLACE "${open_mark}" "[" description "${description}")
  string(REPLACE "${close_mark}" "]" description "${description}")
  string(REPLACE "|" "\\|" description "${description}")
  set(${out} "${description}" PARENT_SCOPE)
endfunction()

# A file name as a markdown link target.
function(gallery_link path out)
  string(REPLACE "%" "%25" path "${path}")
  string(REPLACE " " "%20" path "${path}")
  string(REPLACE "(" "%28" path "${path}")
  string(REPLACE ")" "%29" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

file(GLOB examples LIST_DIRECTORIES false "${EXAMPLES_DIR}/*.tdf")
list(SORT examples)
file(MAKE_DIRECTORY "${GALLERY_DIR}")
file(RELATIVE_PATH examples_link "${GALLERY_DIR}" "${EXAMPLES_DIR}")
if(examples_link STREQUAL "")
  set(examples_link ".")
endif()

set(rows "")
set(pictures "")
set(failures "")
foreach(example IN LISTS examples)
  get_filename_component(file_name "${example}" NAME)
  get_filename_component(name "${example}" NAME_WLE)
  set(picture "${GALLERY_DIR}/${name}.png")
  set(partial "${GALLERY_DIR}/.${name}.partial.png")
  message(STATUS "gallery: ${file_name}")
  execute_process(
    COMMAND "${QUINTREL_RENDER}" "${example}" --res ${size} ${size} --samples ${samples}
            -o "${partial}" ${RENDER_ARGS}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR errors MATCHES "(^|\n)(warning|quintrel-render): ")
    file(REMOVE "${partial}")
    string(STRIP "${errors}" errors)
    list(APPEND failures "${file_name}")
    message(NOTICE "gallery: ${file_name} did not render cleanly (exit status ${status}):\n${errors}")
    continue()
  endif()
  file(RENAME "${partial}" "${picture}")
  list(APPEND pictures "${picture}")
  gallery_description("${example}" description)
  gallery_link("${name}.png" picture_link)
  gallery_link("${examples_link}/${file_name}" example_link)
  string(APPEND rows "| ![${name}](${picture_link}) | [`${file_name}`](${example_link}) | ${description} |\n")
endforeach()

list(LENGTH examples count)
list(LENGTH failures failed)
if(failed GREATER 0)
  list(JOIN failures ", " failed_names)
  message(FATAL_ERROR "gallery: ${failed} of ${count} examples failed: ${failed_names}")
endif()

file(GLOB old_pictures LIST_DIRECTORIES false "${GALLERY_DIR}/*.png")
foreach(old IN LISTS old_pictures)
  if(NOT old IN_LIST pictures)
    file(REMOVE "${old}")
  endif()
endforeach()

set(page "# Gallery\n\n")
string(APPEND page
  "The texture files of [examples/](${examples_link}/), each rendered on the default sphere by\n"
  "`quintrel-render FILE --res ${size} ${size} --samples ${samples}`. The descriptions are the\n"
  "first paragraphs of the files' comments. The pictures and this page are made by\n"
  "`cmake --build build --target gallery`: edit the texture files, not this page.\n\n")
if(count GREATER 0)
  string(APPEND page "| Picture | Texture | Description |\n|---|---|---|\n${rows}")
  message(STATUS "gallery: ${count} examples rendered to ${GALLERY_DIR}")
else()
  string(APPEND page "There are no texture files in examples/ yet.\n")
  message(STATUS "gallery: no texture files in ${EXAMPLES_DIR}, nothing to render")
endif()
file(WRITE "${GALLERY_DIR}/index.md" "${page}")
