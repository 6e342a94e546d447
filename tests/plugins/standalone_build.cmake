# Configures and builds a component project on its own and checks that it
# produced its library where the helper says.
file(REMOVE_RECURSE ${BINARY})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR}
                        -DCMAKE_C_COMPILER=${C_COMPILER} -DQUINTREL_SDK_INCLUDE_DIR=${SDK_INCLUDE}
                        "-DCMAKE_C_FLAGS=-Wall -Wextra -Wpedantic -Werror"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring ${SOURCE} failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "building ${SOURCE} failed")
endif()
if(NOT EXISTS ${BINARY}/components/null.dll)
  message(FATAL_ERROR "no ${BINARY}/components/null.dll")
endif()
