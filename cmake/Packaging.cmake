# Installation (GNUInstallDirs) and the Debian package (CPack): `cmake --install`
# into a prefix, or `make package` for ringlova_<version>_<arch>.deb.
include(GNUInstallDirs)

# Made at build time: the icon at each size from its SVG, the manual pages
# with the version filled in and compressed as Debian keeps them.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(GZIP gzip REQUIRED)
set(RINGLOVA_ICON_SIZES 16 22 24 32 48 64 128 256)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(generated ${CMAKE_BINARY_DIR}/packaging)
set(icons)
foreach(size IN LISTS RINGLOVA_ICON_SIZES)
  set(png ${generated}/icons/${size}x${size}/ringlova.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${packaging}/icons/ringlova.svg
    DEPENDS ${packaging}/icons/ringlova.svg)
  list(APPEND icons ${png})
endforeach()
set(manuals)
foreach(page IN ITEMS ringlova ringlova-modemsim)
  configure_file(${packaging}/${page}.1 ${generated}/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${generated}/${page}.1.gz
    COMMAND ${GZIP} -9n -c ${generated}/${page}.1 > ${generated}/${page}.1.gz
    DEPENDS ${generated}/${page}.1)
  list(APPEND manuals ${generated}/${page}.1.gz)
endforeach()
# The package's changelog must have an entry for the version being built.
file(STRINGS ${packaging}/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^ringlova \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog has no entry for version ${PROJECT_VERSION} at its top")
endif()
add_custom_command(OUTPUT ${generated}/changelog.gz
  COMMAND ${GZIP} -9n -c ${packaging}/changelog > ${generated}/changelog.gz
  DEPENDS ${packaging}/changelog)
add_custom_target(ringlova_packaging ALL DEPENDS ${icons} ${manuals} ${generated}/changelog.gz)

install(TARGETS ringlova ringlova-modemsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
list(TRANSFORM RINGLOVA_DEFAULT_FILES PREPEND ${RINGLOVA_DATA_DIR}/ OUTPUT_VARIABLE defaults)
install(FILES ${defaults} DESTINATION ${CMAKE_INSTALL_DATADIR}/ringlova)
install(FILES ${packaging}/ringlova.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# For software centres: what the program is, in English and Swedish.
install(FILES ${packaging}/io.github.ringlova.Ringlova.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging}/icons/ringlova.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS RINGLOVA_ICON_SIZES)
  install(FILES ${generated}/icons/${size}x${size}/ringlova.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${manuals} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging}/copyright ${generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${packaging}/60-ringlova-modem.rules DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ringlova)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Ringlova developers")
set(CPACK_PACKAGE_CONTACT "The Ringlova developers <ringlova@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Swedish caller-ID display for a voice modem")
set(CPACK_PACKAGE_DESCRIPTION "Ringlova sits beside a voice modem on a serial port: it shows who is
calling in a pop-up, speaks the number, keeps a log of every call and can
reject calls from withheld or blocked numbers. Its user interface is in
Swedish. It comes with a table of Swedish area codes, Swedish spoken digits
and ringlova-modemsim, a caller-ID modem on a pseudo-terminal to try it with.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its platform plugins at run time, so no library dependency names them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# qt6-wayland: the fallback platform on a Wayland session without XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, pulseaudio | pipewire-pulse, qt6-wayland")
include(CPack)
