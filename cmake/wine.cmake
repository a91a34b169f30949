# Test programs of a Windows cross build run under wine, in a wine prefix of
# their own inside the build directory (made once, by the first test), with
# wine's own messages off. Wine shows the build host's root directory as
# drive Z:, so the paths that the tests are built with are given from there.
find_program(VOSTEL_WINE NAMES wine wine64)
find_program(VOSTEL_WINEBOOT wineboot)
set(VOSTEL_WINE_ENV WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all
                    WINEDLLOVERRIDES=mscoree,mshtml=)
if(VOSTEL_WINE AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${VOSTEL_WINE_ENV} ${VOSTEL_WINE})
endif()
set(VOSTEL_TEST_PATH_PREFIX "Z:")

# Runs a test program once, whole: starting wine for every single test would
# cost more than the tests. The prefix is made first, by a test of its own.
function(vostel_add_emulated_test target)
  if(VOSTEL_WINEBOOT AND NOT TEST wine_prefix)
    add_test(NAME wine_prefix
             COMMAND ${CMAKE_COMMAND} -E env ${VOSTEL_WINE_ENV} ${VOSTEL_WINEBOOT} --init)
    set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix)
  endif()
  add_test(NAME ${target} COMMAND ${target})
  if(VOSTEL_WINEBOOT)
    set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED wine_prefix)
  endif()
endfunction()
