# Install rules and packages. Every program named in VOSTEL_PROGRAMS is
# installed with its manual page, <program>.1 at the top of the source tree;
# `cpack -G DEB` packs the same files as `cmake --install`, laid out as Debian
# wants them (compressed manual pages, copyright and changelog in the doc dir).
include(GNUInstallDirs)

set(VOSTEL_MAINTAINER "vostel developers <vostel@example.org>"
    CACHE STRING "Maintainer field of the Debian package, as Name <address>")

# Writes `source` to `output` compressed with gzip -9n (no name or time stored,
# so the same text gives the same bytes) when the build runs.
function(vostel_gzip source output)
  string(REGEX REPLACE "\\.gz$" "" plain "${output}")
  add_custom_command(OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -E copy "${source}" "${plain}"
    COMMAND "${VOSTEL_GZIP}" -9nf "${plain}"
    DEPENDS "${source}"
    COMMENT "Compressing ${output}"
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY VOSTEL_GZIPPED "${output}")
endfunction()

if(NOT WIN32)
  find_program(VOSTEL_GZIP gzip REQUIRED)
endif()

foreach(program IN LISTS VOSTEL_PROGRAMS)
  set(page "${CMAKE_CURRENT_SOURCE_DIR}/${program}.1")
  if(NOT EXISTS "${page}")
    message(FATAL_ERROR "${program} has no manual page: ${page} is missing")
  endif()
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(NOT WIN32 AND CMAKE_STRIP)
    # A stripped install (cpack, cmake --install --strip) also drops the
    # compilers' version strings, as Debian's own packages do.
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${program}>\"
    COMMAND_ERROR_IS_FATAL ANY)
endif()")
  endif()
  if(WIN32)
    install(FILES "${page}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    vostel_gzip("${page}" "${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1.gz")
    install(FILES "${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1.gz"
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()

if(NOT WIN32)
  # The doc dir of a Debian package: the licence as a machine-readable
  # copyright file, the release notes as changelog.gz in Debian's format.
  file(READ "${CMAKE_CURRENT_SOURCE_DIR}/LICENSE" licence)
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" _ "${licence}")
  set(VOSTEL_COPYRIGHT "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "^.*\n\n(Permission is hereby granted)" "\\1" licence "${licence}")
  string(REGEX REPLACE "\n+$" "" licence "${licence}")
  string(REPLACE "\n\n" "\n.\n" licence "${licence}")
  string(REPLACE "\n" "\n " licence "${licence}")
  set(VOSTEL_LICENCE_TEXT " ${licence}")
  set(doc "${CMAKE_CURRENT_BINARY_DIR}/doc")
  configure_file(cmake/copyright.in "${doc}/copyright" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
  add_custom_command(OUTPUT "${doc}/debian-changelog"
    COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_CURRENT_SOURCE_DIR}/CHANGELOG.md
            -DOUT=${doc}/debian-changelog -DPACKAGE=${PROJECT_NAME}
            -DVERSION=${PROJECT_VERSION} -DMAINTAINER=${VOSTEL_MAINTAINER}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian_changelog.cmake
    DEPENDS CHANGELOG.md cmake/debian_changelog.cmake
    VERBATIM)
  vostel_gzip("${doc}/debian-changelog" "${doc}/changelog.gz")
  install(FILES "${doc}/copyright" "${doc}/changelog.gz" DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

get_property(gzipped GLOBAL PROPERTY VOSTEL_GZIPPED)
if(gzipped)
  add_custom_target(vostel_gzipped ALL DEPENDS ${gzipped})
endif()

set(CPACK_PACKAGE_NAME vostel)
set(CPACK_PACKAGE_CONTACT "${VOSTEL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "convert a FastEcho area list into a Maximus message-area control file")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "vostel reads the area list of a FastEcho configuration file (format\n"
    "revisions 4 and 6) and writes the message-area control file of a Maximus\n"
    "BBS: one block of lines per area, from templates kept in its own setup\n"
    "file. The setup file chooses the groups of areas that are taken, the\n"
    "access level of each group, the order and the Maximus names of the areas,\n"
    "and lines to delete, replace or add for chosen areas.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
