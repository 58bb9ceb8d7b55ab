# The manual pages and the Debian package (cmake --build build --target package).

# Manual pages: hand-written roff in man/, the version filled in, installed
# compressed as Debian has them.
set(KAVRO_MAN_PAGES kavro.6 kavro-sim.1 kavro-arc.1 kavro-data.1 kavro-edit.1 sekvo-play.1)
set(KAVRO_MAN_OUTPUTS)
foreach(page ${KAVRO_MAN_PAGES})
  configure_file(${PROJECT_SOURCE_DIR}/man/${page} ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
    COMMAND gzip -9nf -k ${CMAKE_BINARY_DIR}/man/${page}
    DEPENDS ${CMAKE_BINARY_DIR}/man/${page}
    VERBATIM)
  list(APPEND KAVRO_MAN_OUTPUTS ${CMAKE_BINARY_DIR}/man/${page}.gz)
  string(REGEX REPLACE ".*\\." "" section ${page})
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(manpages ALL DEPENDS ${KAVRO_MAN_OUTPUTS})

# The Debian package: the game in /usr/games, its data in
# /usr/share/games/kavro, the libraries, headers, pkg-config files, tools and
# manual pages. The library dependencies come from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kavro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Pelvan")
set(CPACK_PACKAGE_CONTACT "KAVRO for Linux maintainers <kavro@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "top-down drift racing game")
set(CPACK_PACKAGE_DESCRIPTION
  "KAVRO is a single-player drift racing game seen from above. The player races\n"
  "TIME ATTACK rounds against a time allowance, with rankings and replays for\n"
  "every course, or FREE RUN laps. The package also holds libsekvo (a MIDI\n"
  "sequencer and wave player) and libxmidi (a MIDI-file player) with their\n"
  "headers and pkg-config files, the course editor kavro-edit and the tools\n"
  "kavro-sim, kavro-arc, kavro-data and sekvo-play.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The General MIDI SoundFont of the built-in synthesizer and the font of the
# Japanese messages are data, which dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "timgm6mb-soundfont | sf2-soundfont-gm, fonts-ipafont-gothic")
# dpkg-shlibdeps finds the package's own libsekvo and libxmidi in the build tree.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
include(CPack)
