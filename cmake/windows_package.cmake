# The Windows package: in a Windows build, `cpack` makes vostel-<version>-win64.zip
# with the programs (vostel.exe, vostel-explain.exe, vostel-init.exe), the README, the licence,
# the release notes, each manual page as plain text (vostel.txt, formatted by
# groff at build time) and the examples. Its files form the
# install component "windows".
find_program(VOSTEL_GROFF groff)
if(NOT VOSTEL_GROFF)
  message(FATAL_ERROR "groff is needed to turn the manual page into text for the Windows "
                      "package (on Debian: apt-get install groff-base)")
endif()
set(vostel_manual_texts)
foreach(program IN LISTS VOSTEL_PROGRAMS)
  set(text ${CMAKE_BINARY_DIR}/${program}.txt)
  add_custom_command(
    OUTPUT ${text}
    COMMAND ${CMAKE_COMMAND} -DGROFF=${VOSTEL_GROFF} -DIN=${CMAKE_SOURCE_DIR}/${program}.1
            -DOUT=${text} -P ${CMAKE_SOURCE_DIR}/cmake/man_to_text.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/${program}.1 ${CMAKE_SOURCE_DIR}/cmake/man_to_text.cmake
    COMMENT "Formatting the manual page of ${program} as text")
  list(APPEND vostel_manual_texts ${text})
endforeach()
add_custom_target(manual_text ALL DEPENDS ${vostel_manual_texts})

install(TARGETS ${VOSTEL_PROGRAMS} RUNTIME DESTINATION . COMPONENT windows)
install(FILES README.md LICENSE CHANGELOG.md ${vostel_manual_texts} DESTINATION . COMPONENT windows)
install(FILES examples/vostel.cfg examples/fastecho.cfg examples/fastecho.txt
              examples/msgarea.ctl
        DESTINATION examples COMPONENT windows)

set(CPACK_GENERATOR ZIP)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL windows)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PACKAGE_FILE_NAME vostel-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
