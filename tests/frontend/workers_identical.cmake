# Renders the demo texture with several worker counts (and so several slot
# counts per instance) on many threads; every image must be the same bytes.
set(reference "")
foreach(workers 0 1 2 5 16)
  set(image ${OUTPUT_DIR}/workers_${workers}.png)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env QUINTREL_WORKERS=${workers}
            ${RENDER} ${TEXTURE} --res 96 96 --samples 2 -t 8 -o ${image}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "render with ${workers} workers failed (${status}): ${errors}")
  endif()
  if(errors MATCHES "KVEtexture")
    message(FATAL_ERROR "the texture did not load: ${errors}")
  endif()
  file(SHA256 ${image} hash)
  message(STATUS "${workers} workers: ${hash}")
  if(reference STREQUAL "")
    set(reference ${hash})
  elseif(NOT hash STREQUAL reference)
    message(FATAL_ERROR "${workers} workers give another image than 0 workers")
  endif()
endforeach()
