# quintrel_add_component(NAME SOURCES ... [OUTPUT_DIR dir] [INSTALL_DIR dir]): the same
# helper that component authors use in their own projects.
include(QuintrelComponent)

# quintrel_add_test(NAME SOURCES ... [LABELS ...])
# One GoogleTest executable linked against the engine, registered with CTest.
function(quintrel_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LABELS;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE quintrel_engine GTest::gtest GTest::gmock GTest::gtest_main ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE
    QUINTREL_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
endfunction()
