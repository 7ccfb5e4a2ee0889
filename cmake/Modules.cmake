# Helpers that keep each room of the source tree its own target: a folder's sources are globbed,
# so adding a file needs no edit here.

# suitstorm_library(NAME DIR [DEPS ...]) - a static library of every .cpp under DIR (not recursive).
function(suitstorm_library name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  # Each build leaves out the other back end's files (the browser's are named *Web*).
  if(SUITSTORM_EXCLUDE_SOURCES)
    list(FILTER srcs EXCLUDE REGEX "${SUITSTORM_EXCLUDE_SOURCES}")
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# suitstorm_test(NAME DIR [DEPS ...]) - one test executable of every .cpp under tests/DIR, run by CTest.
function(suitstorm_test name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    SUITSTORM_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    SUITSTORM_SOURCE_DATA_DIR="${CMAKE_SOURCE_DIR}/data"
    SUITSTORM_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # Generous per-test time: the 200-match soak runs minutes under the sanitizers on a loaded machine.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 2400 ENVIRONMENT "ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endfunction()
