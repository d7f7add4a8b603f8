# Installation and the Debian packages: one package per program.
include(GNUInstallDirs)

install(TARGETS NivaraSeat RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT seat)
install(FILES icons/nivara-seat.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/16x16/apps COMPONENT seat)
install(FILES packaging/nivara-seat.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT seat)
install(FILES packaging/nivara-seat-autostart.desktop packaging/nivara-seat.service
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/nivara-seat/examples COMPONENT seat)

install(TARGETS NivaraDesk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT desk)
install(FILES icons/nivara-desk.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps COMPONENT desk)
install(FILES packaging/nivara-desk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT desk)

# Each package its own documentation folder, so both can be installed together.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/nivara-seat COMPONENT seat)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/nivara-desk COMPONENT desk)

set(CPACK_PACKAGE_NAME nivara)
set(CPACK_PACKAGE_VENDOR "Nivara")
set(CPACK_PACKAGE_CONTACT "Nivara <nivara@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# Run-time libraries only, found from the programs themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Plus what the libraries do not name: the X11 platform plugin and a Japanese font.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-ipaexfont-gothic | fonts-noto-cjk")

# The first line of each description is the package's summary; no project
# summary is set, so CPack puts none before it.
set(CPACK_DEBIAN_SEAT_PACKAGE_NAME nivara-seat)
set(CPACK_DEBIAN_SEAT_DESCRIPTION "生徒機制御プログラム　ニバラ\nThe seat agent of Nivara: it blanks this machine's screen when the\nteacher's console orders it through the shared folder.")
set(CPACK_DEBIAN_DESK_PACKAGE_NAME nivara-desk)
set(CPACK_DEBIAN_DESK_DESCRIPTION "先生用制御プログラム　ニバラ\nThe teacher console of Nivara: it locks, releases and ends every seat\nagent of the computer room through the shared folder.")
set(CPACK_COMPONENTS_ALL seat desk)
include(CPack)
