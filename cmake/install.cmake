# How a packager and a desktop meet the game: where each file goes on
# install, and the Debian package that CPack builds from the same rules.
include(GNUInstallDirs)

# bin, unless told otherwise: the Debian package puts the game in games.
install(TARGETS tolvenix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${TOLVENIX_DATA}/${TOLVENIX_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TOLVENIX_DATA}/${TOLVENIX_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${TOLVENIX_DATA}/icons/tolvenix.svg
  DESTINATION ${icons}/scalable/apps RENAME ${TOLVENIX_ID}.svg)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${TOLVENIX_DATA}/icons/${size}.png
    DESTINATION ${icons}/${size}x${size}/apps RENAME ${TOLVENIX_ID}.png)
endforeach()

# The manual page names the font folder this build looks in.
configure_file(${TOLVENIX_DATA}/tolvenix.6.in ${PROJECT_BINARY_DIR}/data/tolvenix.6 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/data/tolvenix.6
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${TOLVENIX_DATA}/debian/copyright ${TOLVENIX_DATA}/debian/changelog
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_VENDOR "The Tolvenix developers")
set(CPACK_PACKAGE_CONTACT
  "The Tolvenix developers <tolvenix@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arithmetic game played with the mouse")
set(CPACK_PACKAGE_DESCRIPTION [=[
A small arithmetic game from the days of DOS and EGA graphics. After a
title screen it shows the four operations in a column on the left and two
whole numbers with their result on the right. Moving the mouse changes the
selected number, clicks step through the operations, switch between the
numbers and change the background colour, and any key ends the game.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PRE_BUILD_SCRIPTS ${TOLVENIX_DATA}/debian/prepare.cmake)
set(CPACK_TOLVENIX_GAME ${CMAKE_INSTALL_BINDIR}/tolvenix)
set(CPACK_TOLVENIX_STRIP ${CMAKE_STRIP})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tolvenix.github.io/)
# The libraries come from dpkg-shlibdeps; the fonts are read at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS hershey-fonts-data)
# Where a Wayland compositor leaves a window's decorations to the window, as
# GNOME's does, SDL draws them through libdecor, and without one of its
# plugins the window has no title bar; libdecor itself only recommends one.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libdecor-0-plugin-1-cairo | libdecor-0-plugin-1")
include(CPack)
