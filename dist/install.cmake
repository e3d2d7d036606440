# Installing Corvane as a desktop game, and its Debian package (`make package`).
# Included from the top-level CMakeLists.txt.
include(GNUInstallDirs)

set(CORVANE_APP_ID io.github.corvane.Corvane)
set(CORVANE_DIST_DIR ${CMAKE_CURRENT_LIST_DIR})
set(CORVANE_ICON_SIZES 16 32 48 64 128 256)

# Manual pages: their OPTIONS lists come from the option tables (optdoc), the
# rest from dist/*.6.in. They go in compressed, as Debian wants them; gzip -n
# keeps the bytes free of time stamps.
set(CORVANE_MAN_PAGES)
foreach(program corvane corvane-sim)
  set(page ${CMAKE_BINARY_DIR}/dist/${program}.6)
  add_custom_command(OUTPUT ${page} ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/dist
    COMMAND optdoc manual ${program} ${CORVANE_DIST_DIR}/${program}.6.in > ${page}
    COMMAND gzip -9nc ${page} > ${page}.gz
    DEPENDS optdoc ${CORVANE_DIST_DIR}/${program}.6.in VERBATIM)
  list(APPEND CORVANE_MAN_PAGES ${page}.gz)
endforeach()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/dist/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/dist
  COMMAND gzip -9nc ${CORVANE_DIST_DIR}/changelog > ${CMAKE_BINARY_DIR}/dist/changelog.gz
  DEPENDS ${CORVANE_DIST_DIR}/changelog VERBATIM)
add_custom_target(corvane_dist_files ALL DEPENDS ${CORVANE_MAN_PAGES} ${CMAKE_BINARY_DIR}/dist/changelog.gz)

# The launcher built for the installed layout (see the top-level CMakeLists.txt).
install(TARGETS corvane-launcher corvane-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Run by `corvane`, which finds it there from bin/.
install(TARGETS corvane-game RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/corvane)
install(FILES ${CORVANE_DIST_DIR}/${CORVANE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CORVANE_DIST_DIR}/${CORVANE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${CORVANE_ICON_SIZES})
  install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/corvane-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${CORVANE_APP_ID}.png)
endforeach()
install(FILES ${CORVANE_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# Named after the package, not the project, where Debian looks for them.
install(FILES ${CORVANE_DIST_DIR}/copyright ${CMAKE_BINARY_DIR}/dist/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/corvane)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Corvane maintainers <maintainers@users.noreply.c-seed-a3ea21e6.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "steer a space shuttle through drifting asteroid columns")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not "games": Debian keeps that section's programs in /usr/games, which is not on
# every PATH (not root's, for one); the programs live in /usr/bin like any other.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/corvane/corvane)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded through fontconfig at run time, so no library dependency names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The summary above is the first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A small one-window arcade game. A space shuttle holds its place near the left
edge while columns of asteroids scroll in from the right. Gravity pulls it down
ever faster; the space bar gives it a short upward boost. Every pair of columns
passed scores a point, and a hidden message is earned by passing 42 pairs of
columns in one round.
.
corvane-sim runs the same game without a window, driven by a script.")
include(CPack)
