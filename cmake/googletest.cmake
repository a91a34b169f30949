# GoogleTest for the tests: a built GoogleTest where one is found (Debian's
# libgtest-dev), otherwise its sources, which Debian ships in
# /usr/src/googletest, built here with the tests (the Windows cross build).
# Without either no test is built; ctest then runs one test that fails and
# says so, rather than passing with no test run.
set(VOSTEL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest sources, built with the tests where no built GoogleTest is found")
set(VOSTEL_HAVE_GTEST OFF)
find_package(GTest QUIET)
if(GTest_FOUND)
  set(VOSTEL_HAVE_GTEST ON)
  message(STATUS "Tests: built with GoogleTest ${GTest_VERSION}")
elseif(EXISTS ${VOSTEL_GOOGLETEST_SOURCE}/CMakeLists.txt)
  # GoogleTest keeps its own compile options, without the program's warnings.
  get_directory_property(vostel_compile_options COMPILE_OPTIONS)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${VOSTEL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${vostel_compile_options}")
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
  set(VOSTEL_HAVE_GTEST ON)
  message(STATUS "Tests: built with GoogleTest from ${VOSTEL_GOOGLETEST_SOURCE}")
else()
  set(vostel_no_tests "No test was built: GoogleTest was not found when the build was \
configured. Install it (on Debian: apt-get install libgtest-dev) and configure again.")
  message(WARNING "${vostel_no_tests} The program itself is built.")
  file(WRITE ${CMAKE_BINARY_DIR}/tests_not_built.cmake "message(FATAL_ERROR \"${vostel_no_tests}\")\n")
  add_test(NAME tests_not_built COMMAND ${CMAKE_COMMAND} -P ${CMAKE_BINARY_DIR}/tests_not_built.cmake)
endif()
