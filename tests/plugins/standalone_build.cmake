# Builds the example component in a project of its own that takes nothing
# of quintrel but the helper and the header (no installed package), and
# checks that it produced its library where the helper says.
file(REMOVE_RECURSE ${BINARY})
set(project_dir ${BINARY}/project)
file(WRITE ${project_dir}/CMakeLists.txt
  "cmake_minimum_required(VERSION 3.16)\n"
  "project(standalone_null LANGUAGES C)\n"
  "set(CMAKE_C_STANDARD 99)\n"
  "include(\"${HELPER}\")\n"
  "quintrel_add_component(null SOURCES \"${SOURCE}/null.c\")\n")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${project_dir} -B ${BINARY}/build -G ${GENERATOR}
                        -DCMAKE_C_COMPILER=${C_COMPILER} -DQUINTREL_SDK_INCLUDE_DIR=${SDK_INCLUDE}
                        "-DCMAKE_C_FLAGS=-Wall -Wextra -Wpedantic -Werror"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring the project around ${SOURCE} failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY}/build RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "building ${SOURCE} failed")
endif()
if(NOT EXISTS ${BINARY}/build/components/null.dll)
  message(FATAL_ERROR "no ${BINARY}/build/components/null.dll")
endif()
