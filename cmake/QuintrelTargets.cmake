# quintrel_add_component(NAME SOURCES ... [OUTPUT_DIR dir] [INSTALL_DIR dir]): the same
# helper that component authors use in their own projects.
include(QuintrelComponent)

# quintrel_add_test(NAME SOURCES ... [LABELS ...] [LIBS ...] [LAYER layer] [SEES layer]
#                   [BUILTIN_SHADER] [EXPORTS] [ENVIRONMENT var=value ...])
# One GoogleTest executable registered with CTest. It links the product
# layer LAYER (else QUINTREL_TEST_LAYER of the test folder, else engine;
# "none" for no layer) and LIBS, and includes from that layer's root and the
# test tree. SEES adds a layer's include root without linking it (for a test
# that builds that layer's objects against a stand-in). BUILTIN_SHADER links
# the shader layer and installs its factory at start-up, as the engine does,
# for a test of a lower layer that reads shaders. EXPORTS makes the
# executable export its symbols, as a renderer exports its functions to the
# shader library it loads.
function(quintrel_add_test name)
  cmake_parse_arguments(ARG "EXPORTS;BUILTIN_SHADER" "LAYER;SEES" "SOURCES;LABELS;LIBS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_LAYER)
    set(ARG_LAYER ${QUINTREL_TEST_LAYER})
  endif()
  if(NOT ARG_LAYER)
    set(ARG_LAYER engine)
  endif()
  if(ARG_BUILTIN_SHADER)
    list(APPEND ARG_SOURCES ${PROJECT_SOURCE_DIR}/tests/support/builtin_shader.cpp)
    list(APPEND ARG_LIBS quintrel_shader)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(NOT ARG_LAYER STREQUAL "none")
    target_link_libraries(${name} PRIVATE quintrel_${ARG_LAYER})
  endif()
  if(ARG_SEES)
    quintrel_layer_root(${ARG_SEES} seen_root)
    target_include_directories(${name} PRIVATE ${seen_root})
  endif()
  target_include_directories(${name} PRIVATE ${QUINTREL_TESTS_ROOT})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${ARG_LIBS}
                        quintrel_warnings)
  target_compile_definitions(${name} PRIVATE
    QUINTREL_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  if(ARG_EXPORTS)
    set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON CXX_VISIBILITY_PRESET default)
  endif()
  # An empty value would vanish from the list and shift the next property
  # into the labels.
  set(properties)
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  if("threaded" IN_LIST ARG_LABELS)
    set_property(GLOBAL APPEND PROPERTY QUINTREL_THREADED_TESTS ${name})
  endif()
  if(ARG_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
