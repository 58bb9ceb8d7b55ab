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
  # The game's page goes with the game, the tools' pages with the tools.
  if(section STREQUAL "6")
    set(component kavro)
  else()
    set(component tools)
  endif()
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
          COMPONENT ${component})
endforeach()
add_custom_target(manpages ALL DEPENDS ${KAVRO_MAN_OUTPUTS})

# The Debian packages (cmake --build build --target package), split as
# Debian has them:
#   kavro        the game in /usr/games, its data in /usr/share/games/kavro
#   libsekvo1    libsekvo.so.1, with shlibs and symbols files
#   libxmidi1    libxmidi.so.1, likewise
#   kavro-dev    the headers, pkg-config files and libsekvo.so, libxmidi.so
#   kavro-tools  kavro-edit, kavro-sim, kavro-arc, kavro-data, sekvo-play
# and a -dbgsym package of each that holds programs or libraries (when the
# build has debug information). The
# dependencies on other packages come from dpkg-shlibdeps; ldconfig runs by
# trigger, not from maintainer scripts.
set(KAVRO_DEB_DIR ${PROJECT_SOURCE_DIR}/cmake/debian)
set(KAVRO_DEB_OUT ${CMAKE_BINARY_DIR}/debian)
set(KAVRO_DEB_COMPONENTS kavro libsekvo1 libxmidi1 dev tools)
set(KAVRO_DEB_PACKAGES kavro libsekvo1 libxmidi1 kavro-dev kavro-tools)

# Every package carries the copyright file and the changelog (a native
# package's, changelog.gz) in its own documentation folder.
configure_file(${KAVRO_DEB_DIR}/changelog.in ${KAVRO_DEB_OUT}/changelog @ONLY)
add_custom_command(OUTPUT ${KAVRO_DEB_OUT}/changelog.gz
  COMMAND gzip -9nf -k ${KAVRO_DEB_OUT}/changelog
  DEPENDS ${KAVRO_DEB_OUT}/changelog
  VERBATIM)
add_custom_target(debian-changelog ALL DEPENDS ${KAVRO_DEB_OUT}/changelog.gz)
foreach(component package IN ZIP_LISTS KAVRO_DEB_COMPONENTS KAVRO_DEB_PACKAGES)
  install(FILES ${KAVRO_DEB_DIR}/copyright ${KAVRO_DEB_OUT}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

# The libraries' control files: shlibs (made by CPack), symbols, the
# ldconfig trigger. Naming a postinst and a postrm that do not exist keeps
# CPack from writing its own, which would call ldconfig directly.
foreach(library sekvo xmidi)
  file(MAKE_DIRECTORY ${KAVRO_DEB_OUT}/lib${library}1)
  configure_file(${KAVRO_DEB_DIR}/lib${library}1.symbols ${KAVRO_DEB_OUT}/lib${library}1/symbols COPYONLY)
  configure_file(${KAVRO_DEB_DIR}/triggers ${KAVRO_DEB_OUT}/lib${library}1/triggers COPYONLY)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${KAVRO_DEB_COMPONENTS})
set(CPACK_PACKAGE_NAME kavro)
# All the packages are built from one source, kavro.
set(CPACK_DEBIAN_PACKAGE_SOURCE kavro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Pelvan")
set(CPACK_PACKAGE_CONTACT "KAVRO for Linux maintainers <maintainers@kavro.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds the package's own libsekvo and libxmidi in the build tree.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Stripped programs and libraries; their debug symbols go to -dbgsym
# packages when the build has them (KAVRO_DEB_DBGSYM; a Release build has
# none to give).
if(KAVRO_DEB_DBGSYM)
  set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
  set(CPACK_STRIP_FILES OFF)
else()
  set(CPACK_STRIP_FILES ON)
endif()
# Before packing: the .comment section (the compiler's name) goes, as
# Debian's own strip step removes it.
configure_file(${KAVRO_DEB_DIR}/strip-comments.cmake.in ${KAVRO_DEB_OUT}/strip-comments.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${KAVRO_DEB_OUT}/strip-comments.cmake)
# After packing: the -dbgsym packages get what CPack leaves out or gets
# wrong (the md5sums, the documentation link, plain file modes).
configure_file(${KAVRO_DEB_DIR}/mend-dbgsym.cmake.in ${KAVRO_DEB_OUT}/mend-dbgsym.cmake @ONLY)
set(CPACK_POST_BUILD_SCRIPTS ${KAVRO_DEB_OUT}/mend-dbgsym.cmake)
set(same "(= ${PROJECT_VERSION})")
set(atleast "(>= ${PROJECT_VERSION})")

set(CPACK_DEBIAN_KAVRO_PACKAGE_NAME kavro)
set(CPACK_DEBIAN_KAVRO_PACKAGE_SECTION games)
# The General MIDI SoundFont of the built-in synthesizer and the font of the
# Japanese messages are data, which dpkg-shlibdeps cannot see; the desktop
# entry's action starts the editor of kavro-tools.
set(CPACK_DEBIAN_KAVRO_PACKAGE_DEPENDS
    "libsekvo1 ${atleast}, libxmidi1 ${atleast}, timgm6mb-soundfont | sf2-soundfont-gm, fonts-ipafont-gothic")
# Qt's wayland platform lets the game and the editor run natively in a
# Wayland session (without it they run through XWayland).
set(CPACK_DEBIAN_KAVRO_PACKAGE_RECOMMENDS "kavro-tools, qt6-wayland")
set(CPACK_DEBIAN_TOOLS_PACKAGE_RECOMMENDS "qt6-wayland")
# Qt's own translations: the standard buttons and the file dialog in the
# player's language, beside the game's own translation files.
set(CPACK_DEBIAN_KAVRO_PACKAGE_SUGGESTS "qt6-translations-l10n")
set(CPACK_DEBIAN_TOOLS_PACKAGE_SUGGESTS "qt6-translations-l10n")
set(CPACK_COMPONENT_KAVRO_DESCRIPTION
  "top-down drift racing game\n"
  "KAVRO is a single-player drift racing game seen from above. The player\n"
  "races TIME ATTACK rounds against a time allowance, with rankings and\n"
  "replays for every course, or FREE RUN laps on sixteen courses.")

set(CPACK_DEBIAN_LIBSEKVO1_PACKAGE_NAME libsekvo1)
set(CPACK_DEBIAN_LIBSEKVO1_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_LIBSEKVO1_DESCRIPTION
  "MIDI sequencer and wave player of KAVRO\n"
  "libsekvo plays Standard MIDI Files through FluidSynth or an ALSA MIDI\n"
  "port, with loops, fades and a volume level, and plays sound effects from\n"
  "wave files, with keys that start them from MIDI notes.")
set(CPACK_DEBIAN_LIBXMIDI1_PACKAGE_NAME libxmidi1)
set(CPACK_DEBIAN_LIBXMIDI1_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_LIBXMIDI1_DESCRIPTION
  "MIDI-file player of KAVRO\n"
  "libxmidi plays Standard MIDI Files with FluidSynth's player, synthesizer\n"
  "and audio output, with loop marks, a volume and the playing position.")
# shlibs for every package with a shared library in it: only these two.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
foreach(library SEKVO XMIDI)
  string(TOLOWER ${library} name)
  set(CPACK_DEBIAN_LIB${library}1_PACKAGE_CONTROL_EXTRA
      "${KAVRO_DEB_OUT}/lib${name}1/symbols;${KAVRO_DEB_OUT}/lib${name}1/triggers;${KAVRO_DEB_OUT}/none/postinst;${KAVRO_DEB_OUT}/none/postrm")
  set(CPACK_DEBIAN_LIB${library}1_PACKAGE_MULTIARCH same)
endforeach()

set(CPACK_DEBIAN_DEV_PACKAGE_NAME kavro-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libsekvo1 ${same}, libxmidi1 ${same}")
set(CPACK_DEBIAN_DEV_PACKAGE_MULTIARCH same)
set(CPACK_COMPONENT_DEV_DESCRIPTION
  "development files of libsekvo and libxmidi\n"
  "The headers sekvo.h and xmidi.h, which document every function, the\n"
  "pkg-config files sekvo and xmidi, and the links to build programs\n"
  "against the MIDI sequencer and wave player and the MIDI-file player of\n"
  "KAVRO.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME kavro-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "libsekvo1 ${atleast}, libxmidi1 ${atleast}, kavro ${same}")
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
  "course editor and tools of KAVRO\n"
  "kavro-edit edits the courses of KAVRO and drives them; kavro-sim runs\n"
  "races without a display, kavro-arc packs and unpacks the game's\n"
  "compressed files, kavro-data makes the game's data set and sekvo-play\n"
  "plays MIDI files with libsekvo.")
foreach(component KAVRO LIBSEKVO1 LIBXMIDI1 DEV TOOLS)
  string(REPLACE ";" "" CPACK_COMPONENT_${component}_DESCRIPTION "${CPACK_COMPONENT_${component}_DESCRIPTION}")
endforeach()
include(CPack)
