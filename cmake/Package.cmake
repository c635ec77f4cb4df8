# Installation and the Debian package (./harbix.sh package).
#
# Linux: the programs in bin/, the shipped data in share/harbix/ (the program folder of an
# installed program; AppPaths finds it from the executable's location), a desktop entry,
# an icon and the MIME types of configuration and zone files.
# Windows: the program folder is the executable's folder, so the data goes beside it.
# The gateway simulator is a test and demo tool and is not installed.
if(WIN32)
  set(HARBIX_INSTALL_BIN .)
  set(HARBIX_INSTALL_DATA .)
else()
  include(GNUInstallDirs)
  set(HARBIX_INSTALL_BIN ${CMAKE_INSTALL_BINDIR})
  set(HARBIX_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/harbix)
endif()

install(TARGETS harbix harbix-cli harbix-cli-link harbix-cli-print RUNTIME DESTINATION ${HARBIX_INSTALL_BIN})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${HARBIX_INSTALL_DATA})
if(NOT WIN32)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/harbix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/harbix.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/harbix-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
          RENAME harbix.xml)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME harbix)
set(CPACK_PACKAGE_VERSION ${HARBIX_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "Harbix")
set(CPACK_PACKAGE_CONTACT "Harbix developers <harbix@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configuration program of the Domora home-automation gateway")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own translations (dialogs, buttons) and the platform plugins are loaded at run time.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins")
include(CPack)
