# Runs the include check of the layers on tests/data/layers/shader as the
# layer shader, using model: each fault is named with its file and line, the
# includes that stay in bounds are not, and the check fails without its stamp.

set(stamp ${WORK_DIR}/include_check.stamp)
file(REMOVE ${stamp})
execute_process(
  COMMAND ${CMAKE_COMMAND} -DFOLDER=${FIXTURE} -DALLOWED=shader,model
          -DLAYERS=shader,model,fileformat,values,engine -DSTAMP=${stamp} -P ${SCRIPT}
  RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE output_out)
string(APPEND output "${output_out}")
string(REGEX REPLACE "[ \n]+" " " output "${output}")
set(failures "")
if(result EQUAL 0)
  string(APPEND failures "the check passed\n")
endif()
if(EXISTS ${stamp})
  string(APPEND failures "the check wrote its stamp\n")
endif()
foreach(expected
    "climbing.h:5: the include \"../engine/kve_log.h\" leaves the folder"
    "climbing.h:3: the include \"../engine/engine/kve_log.h\" leaves the folder"
    "unnamed.cpp:4: the include \"engine/kve_log.h\" uses the layer engine, which this layer does not name in USES")
  string(FIND "${output}" "${expected}" at)
  if(at EQUAL -1)
    string(APPEND failures "not reported: ${expected}\n")
  endif()
endforeach()
foreach(line 6 7 8 9)
  string(FIND "${output}" "climbing.h:${line}:" at)
  if(NOT at EQUAL -1)
    string(APPEND failures "climbing.h:${line} reported, but it stays in bounds\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}output: ${output}")
endif()
