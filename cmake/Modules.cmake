# scrub_module(NAME DIRS d... [DEPS m...] [LIBS l...])
# An object library from every .cpp below the given folders. DEPS are other
# modules whose headers and libraries it uses; their objects are not linked
# here (object libraries do not pass objects on), scrub_link_modules does that.
function(scrub_module name)
  cmake_parse_arguments(M "" "" "DIRS;DEPS;LIBS" ${ARGN})
  set(srcs)
  foreach(d ${M_DIRS})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  if(NOT srcs)
    # An empty module still has to exist so that dependents can name it.
    set(stub ${CMAKE_BINARY_DIR}/empty/${name}.cpp)
    file(WRITE ${stub} "// empty module\n")
    set(srcs ${stub})
  endif()
  add_library(${name} OBJECT ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  foreach(d ${M_DEPS})
    target_link_libraries(${name} PUBLIC ${d})
  endforeach()
  if(M_LIBS)
    target_link_libraries(${name} PUBLIC ${M_LIBS})
  endif()
endfunction()

# Links the objects of every named module into an executable (a direct link
# of an object library brings its objects; a transitive one does not).
function(scrub_link_modules target)
  foreach(m ${ARGN})
    target_link_libraries(${target} PRIVATE ${m})
  endforeach()
endfunction()

# scrub_tests(NAME DIRS d... MODULES m...): one GoogleTest program from the
# folders, registered with CTest test by test.
function(scrub_tests name)
  cmake_parse_arguments(T "" "" "DIRS;MODULES" ${ARGN})
  set(srcs)
  foreach(d ${T_DIRS})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  scrub_link_modules(${name} ${T_MODULES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    SCRUB_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
    SCRUB_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  # Without NO_PRETTY_VALUES a parameter printed as raw bytes (pointers,
  # padding) lands in the CTest name, which then changes from run to run.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES TIMEOUT 300)
endfunction()
