# What `cmake --install` puts under the prefix, and the Debian package CPack
# makes of it (scripts/package). The binary finds its content at
# ../share/scrubbly/content beside bin/ (app/ContentLocation), so the tree can
# be moved as a whole. Nothing of the tests, benchmarks or fuzz targets.
include(GNUInstallDirs)

set(SCRUB_APP_ID org.scrubbly.Scrubbly)
set(_scrub_pkg ${CMAKE_SOURCE_DIR}/packaging)
set(_scrub_pkg_out ${CMAKE_BINARY_DIR}/packaging)

# Debian keeps games in /usr/games: scripts/package asks for that through the
# environment at install time; any other install uses bin/.
install(CODE [[
  set(SCRUB_BINDIR bin)
  if(DEFINED ENV{SCRUB_INSTALL_BINDIR})
    set(SCRUB_BINDIR $ENV{SCRUB_INSTALL_BINDIR})
  endif()
]])
install(TARGETS scrubbly RUNTIME DESTINATION "\${SCRUB_BINDIR}")

# The content as the game reads it: the authored files, and the pictures and
# sounds the build made from them. The SVG sources stay behind.
install(DIRECTORY ${SCRUB_CONTENT_DIR}/ DESTINATION share/scrubbly/content
  PATTERN "*.svg" EXCLUDE
  PATTERN "*.md" EXCLUDE)
install(DIRECTORY ${SCRUB_GENERATED_CONTENT_DIR}/ DESTINATION share/scrubbly/content
  FILES_MATCHING PATTERN "*.png" PATTERN "*.wav")

# Desktop integration.
install(FILES ${_scrub_pkg}/${SCRUB_APP_ID}.desktop DESTINATION share/applications)
configure_file(${_scrub_pkg}/${SCRUB_APP_ID}.metainfo.xml ${_scrub_pkg_out}/${SCRUB_APP_ID}.metainfo.xml @ONLY)
install(FILES ${_scrub_pkg_out}/${SCRUB_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${_scrub_pkg}/${SCRUB_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
set(_scrub_icon_pngs)
foreach(size 16 24 32 48 64 128 256 512)
  set(png ${_scrub_pkg_out}/icons/${size}/${SCRUB_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_scrub_pkg_out}/icons/${size}
    COMMAND ${SCRUB_RSVG_CONVERT} --width=${size} --height=${size} --format=png --output=${png}
            ${_scrub_pkg}/${SCRUB_APP_ID}.svg
    DEPENDS ${_scrub_pkg}/${SCRUB_APP_ID}.svg
    COMMENT "Icon ${size}x${size}"
    VERBATIM)
  list(APPEND _scrub_icon_pngs ${png})
  install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(icons ALL DEPENDS ${_scrub_icon_pngs})

# Documents: the README, and what a Debian package carries in its doc folder.
configure_file(${_scrub_pkg}/changelog ${_scrub_pkg_out}/changelog @ONLY)
add_custom_command(OUTPUT ${_scrub_pkg_out}/changelog.gz
  COMMAND gzip -9 -n -c ${_scrub_pkg_out}/changelog > ${_scrub_pkg_out}/changelog.gz
  DEPENDS ${_scrub_pkg_out}/changelog
  VERBATIM)
# The manual page, compressed as Debian wants it; section 6, games.
add_custom_command(OUTPUT ${_scrub_pkg_out}/scrubbly.6.gz
  COMMAND gzip -9 -n -c ${_scrub_pkg}/scrubbly.6 > ${_scrub_pkg_out}/scrubbly.6.gz
  DEPENDS ${_scrub_pkg}/scrubbly.6
  VERBATIM)
add_custom_target(package_docs ALL DEPENDS ${_scrub_pkg_out}/changelog.gz ${_scrub_pkg_out}/scrubbly.6.gz)
install(FILES ${_scrub_pkg_out}/scrubbly.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${_scrub_pkg}/copyright ${_scrub_pkg_out}/changelog.gz
  DESTINATION share/doc/scrubbly)

# The Debian package. The libraries the game opens on first use (libcurl,
# SDL_mixer, SDL_ttf) and the font it draws text with are not seen by the
# linker, so they are named by hand next to what dpkg-shlibdeps finds.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME scrubbly)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Scrubbly studio")
set(CPACK_PACKAGE_CONTACT "The Scrubbly studio <studio@scrubbly.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual one-finger cleaning game")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Scrubbly is a casual one-finger game of short cleaning levels: erase a\ndirty layer, restore a faded picture, push things away with a tool, tap\ndirt off or pick a decoration.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://scrubbly.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libsdl2-mixer-2.0-0 (>= 2.6), libsdl2-ttf-2.0-0 (>= 2.20), libcurl4 (>= 7.88), fonts-dejavu-core")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
