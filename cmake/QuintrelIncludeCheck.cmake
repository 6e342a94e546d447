# cmake -DFOLDER=dir -DALLOWED=a,b -DLAYERS=a,b,c [-DSTAMP=file] -P QuintrelIncludeCheck.cmake
# Scans the includes of FOLDER/*.h and FOLDER/*.cpp. Fails, naming each
# FILE:LINE, when an include climbs out of the folder ("../engine/x.h",
# "./../x.h"): the compiler would find it beside the file and so past the
# layer's include root. Fails too when an include names a folder of LAYERS
# that ALLOWED does not name: the layer uses it without declaring it. On
# success touches STAMP.

cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" allowed "${ALLOWED}")
string(REPLACE "," ";" layers "${LAYERS}")
file(GLOB files ${FOLDER}/*.h ${FOLDER}/*.cpp)
list(SORT files)
set(problems "")
foreach(file ${files})
  # One list element per line: the characters that CMake lists treat
  # specially cannot be part of an include, so they become spaces.
  file(READ ${file} text)
  string(REGEX REPLACE "[][;\\]" " " text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"]")
      continue()
    endif()
    set(path "${CMAKE_MATCH_1}")
    # Climbing: the depth below the folder goes negative at some step.
    string(REPLACE "/" ";" pieces "${path}")
    set(depth 0)
    set(climbs FALSE)
    foreach(piece IN LISTS pieces)
      if(piece STREQUAL "..")
        math(EXPR depth "${depth} - 1")
        if(depth LESS 0)
          set(climbs TRUE)
        endif()
      elseif(NOT piece STREQUAL "." AND NOT piece STREQUAL "")
        math(EXPR depth "${depth} + 1")
      endif()
    endforeach()
    if(climbs)
      string(APPEND problems
             "${file}:${number}: the include \"${path}\" leaves the folder; include it from its layer's root\n")
      continue()
    endif()
    list(GET pieces 0 first)
    list(LENGTH pieces count)
    if(count GREATER 1 AND first IN_LIST layers AND NOT first IN_LIST allowed)
      string(APPEND problems
             "${file}:${number}: the include \"${path}\" uses the layer ${first}, which this layer does not name in USES\n")
    endif()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "${problems}")
endif()
if(STAMP)
  # Not every generator makes the directory of a command's output.
  get_filename_component(stamp_dir ${STAMP} DIRECTORY)
  file(MAKE_DIRECTORY ${stamp_dir})
  file(TOUCH ${STAMP})
endif()
