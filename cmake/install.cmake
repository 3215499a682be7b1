# Installs under a prefix the usual way: programs in bin/, the library private to the
# program in lib/tavelo/, the help pages in share/tavelo/, desktop entry, icon, song file
# type and manual pages where the desktop and man look for them. Nothing of the build
# folder is compiled in: the program finds the library and its help pages from its own place.

set(TAVELO_LIBRARY_DIR lib/tavelo)
set(TAVELO_HELP_DIR share/tavelo/help)

foreach(program tavelo tavelo-cli)
  target_compile_definitions(${program} PRIVATE TAVELO_VERSION="${PROJECT_VERSION}")
endforeach()
set_target_properties(tavelo PROPERTIES INSTALL_RPATH "$ORIGIN/../${TAVELO_LIBRARY_DIR}")
# tavelo-cli loads the sound module from there when a command plays or renders.
set_target_properties(tavelo-cli PROPERTIES INSTALL_RPATH "$ORIGIN/../${TAVELO_LIBRARY_DIR}")

install(TARGETS tavelo tavelo-cli RUNTIME DESTINATION bin)
install(TARGETS tav_time tav_sound LIBRARY DESTINATION ${TAVELO_LIBRARY_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/help/ DESTINATION ${TAVELO_HELP_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/tavelo.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icon/tavelo.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/tavelo.xml DESTINATION share/mime/packages)

# Manual pages are written in roff, given the version and shipped compressed, as Debian has them.
foreach(page tavelo.1 tavelo-cli.1)
  set(roff ${CMAKE_BINARY_DIR}/man/${page})
  set(packed ${roff}.gz)
  configure_file(${CMAKE_SOURCE_DIR}/resources/man/${page}.in ${roff} @ONLY)
  add_custom_command(OUTPUT ${packed} COMMAND gzip -9 -n -c ${roff} > ${packed} DEPENDS ${roff} VERBATIM)
  list(APPEND manual_pages ${packed})
endforeach()
add_custom_target(tavelo_manual_pages ALL DEPENDS ${manual_pages})
install(FILES ${manual_pages} DESTINATION share/man/man1)

# cpack -G DEB: the run-time packages come from the libraries the programs link (Qt 6
# widgets and SVG, ALSA, JACK, FluidSynth), the SoundFont is the one the synthesizer loads.
set(CPACK_PACKAGE_NAME tavelo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "TAVELO maintainers <maintainers@tavelo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "MIDI sequencer with patterns, tracks and a song mode")
set(CPACK_PACKAGE_DESCRIPTION "TAVELO records, edits and plays MIDI songs of 16 patterns of 24 tracks
with a tempo and a signature track and a song-mode arrangement, on two output
ports of 16 channels (ALSA, JACK or the built-in FluidSynth synthesizer).
tavelo-cli converts, dumps, renders, plays and records songs without a window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS timgm6mb-soundfont)
include(CPack)
