# Installation and the Debian packages: one package per program, each with
# its copyright file, changelog and manual pages as Debian policy asks. The
# check (nivara-check) comes with either program, which both depend on it.
include(GNUInstallDirs)

set(nivara_pkg ${CMAKE_BINARY_DIR}/packaging)
set(nivara_maintainer "The Nivara developers <nivara@example.org>")

# The changelog's newest entry must name the version being packaged.
file(STRINGS packaging/debian/changelog nivara_changelog_top LIMIT_COUNT 1)
if(NOT nivara_changelog_top MATCHES "^nivara \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/debian/changelog has no entry for ${PROJECT_VERSION} at its top")
endif()

# The machine-readable copyright file carries the licence's text from LICENSE:
# its body, without the title and copyright lines, one space in, "." for a blank line.
file(READ LICENSE nivara_license)
string(REGEX REPLACE "^[^\n]*\n\n[^\n]*\n\n" "" nivara_license "${nivara_license}")
string(REGEX REPLACE "\n$" "" nivara_license "${nivara_license}")
string(REPLACE "\n\n" "\n.\n" nivara_license "${nivara_license}")
string(REPLACE "\n" "\n " nivara_license " ${nivara_license}")
file(READ packaging/debian/copyright.head nivara_copyright)
file(WRITE ${nivara_pkg}/copyright "${nivara_copyright}${nivara_license}\n")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    LICENSE packaging/debian/changelog packaging/debian/copyright.head)

# gzip -9n: the compression policy asks for, with no name or time stamp inside.
set(nivara_gzipped)
function(nivara_gzip input output)
    add_custom_command(OUTPUT ${output}
        COMMAND sh -c "gzip -9n -c \"$0\" >\"$1\"" ${input} ${output}
        DEPENDS ${input} VERBATIM)
    set(nivara_gzipped ${nivara_gzipped} ${output} PARENT_SCOPE)
endfunction()

nivara_gzip(${PROJECT_SOURCE_DIR}/packaging/debian/changelog ${nivara_pkg}/changelog.gz)
foreach(lang en ja)
    foreach(page NivaraSeat NivaraDesk NivaraCheck)
        configure_file(packaging/man/${lang}/${page}.1.in ${nivara_pkg}/man/${lang}/${page}.1 @ONLY)
        nivara_gzip(${nivara_pkg}/man/${lang}/${page}.1 ${nivara_pkg}/man/${lang}/${page}.1.gz)
    endforeach()
endforeach()
add_custom_target(nivara_package_files ALL DEPENDS ${nivara_gzipped})

# The documents go into every package laid out as in the source (README.md
# beside docs/ and its images), so that each relative link between them
# resolves on the machine, offline. The README's two links out of that tree
# are rewritten: the licence is the package's copyright file, and the
# developers' guide stays with the source.
file(READ README.md nivara_readme)
string(REPLACE "](LICENSE)" "](copyright)" nivara_readme "${nivara_readme}")
string(REGEX REPLACE "\\[CONTRIBUTING\\.md\\]\\(CONTRIBUTING\\.md(#[^)]*)?\\)"
    "CONTRIBUTING.md (in the source, not in the packages)" nivara_readme "${nivara_readme}")
file(WRITE ${nivara_pkg}/README.md "${nivara_readme}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS README.md)

# nivara_install_common COMPONENT PACKAGE PROGRAM: what every package carries.
function(nivara_install_common component package program)
    set(doc ${CMAKE_INSTALL_DATADIR}/doc/${package})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
    install(FILES ${nivara_pkg}/copyright ${nivara_pkg}/changelog.gz ${nivara_pkg}/README.md
        DESTINATION ${doc} COMPONENT ${component})
    install(DIRECTORY docs/ DESTINATION ${doc}/docs COMPONENT ${component}
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN "*.svg")
    install(FILES ${nivara_pkg}/man/en/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
    install(FILES ${nivara_pkg}/man/ja/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1
        COMPONENT ${component})
endfunction()

nivara_install_common(seat nivara-seat NivaraSeat)
install(FILES icons/nivara-seat.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/16x16/apps COMPONENT seat)
install(FILES packaging/nivara-seat.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT seat)
# Every user who logs in gets the seat; a conffile, so dpkg keeps an edited Path=.
install(FILES packaging/nivara-seat-autostart.desktop DESTINATION /etc/xdg/autostart
    RENAME nivara-seat.desktop COMPONENT seat)
install(FILES packaging/nivara-seat.service DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/nivara-seat/examples
    COMPONENT seat)
# GNOME Shell's popups that no client can close, turned off for every account
# (docs/desktops.md): copied under /etc/dconf by the administrator who wants them.
install(DIRECTORY packaging/dconf DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/nivara-seat/examples COMPONENT seat)
# KDE Plasma: KWin's settings that keep Alt+Tab's pictures of the windows off the lock.
install(FILES packaging/kde/kwinrc DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/nivara-seat/examples/kde COMPONENT seat)
file(WRITE ${nivara_pkg}/seat-control/conffiles "/etc/xdg/autostart/nivara-seat.desktop\n")

nivara_install_common(desk nivara-desk NivaraDesk)
install(FILES icons/nivara-desk.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps COMPONENT desk)
install(FILES packaging/nivara-desk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT desk)

# The check: no window, no desktop entry.
nivara_install_common(check nivara-check NivaraCheck)

set(CPACK_PACKAGE_NAME nivara)
set(CPACK_PACKAGE_VENDOR "The Nivara developers")
set(CPACK_PACKAGE_CONTACT "${nivara_maintainer}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_STRIP_FILES ON)
# Run-time libraries only, found from the programs themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Plus what the libraries do not name: for the two programs the X11 platform
# plugin, a Japanese font and the check of their room, of the same version.
set(nivara_program_depends
    "qt6-qpa-plugins, fonts-ipaexfont-gothic | fonts-noto-cjk, nivara-check (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The first line of each description is the package's summary; no project
# summary is set, so CPack puts none before it.
set(CPACK_DEBIAN_SEAT_PACKAGE_NAME nivara-seat)
set(CPACK_DEBIAN_SEAT_DESCRIPTION "生徒機制御プログラム　ニバラ\nThe seat agent of Nivara: it blanks this machine's screen when the\nteacher's console orders it through the shared folder.")
set(CPACK_DEBIAN_SEAT_PACKAGE_CONTROL_EXTRA ${nivara_pkg}/seat-control/conffiles)
set(CPACK_DEBIAN_DESK_PACKAGE_NAME nivara-desk)
set(CPACK_DEBIAN_SEAT_PACKAGE_DEPENDS "${nivara_program_depends}")
set(CPACK_DEBIAN_DESK_PACKAGE_DEPENDS "${nivara_program_depends}")
set(CPACK_DEBIAN_DESK_DESCRIPTION "先生用制御プログラム　ニバラ\nThe teacher console of Nivara: it locks, releases and ends every seat\nagent of the computer room through the shared folder.")
set(CPACK_DEBIAN_CHECK_PACKAGE_NAME nivara-check)
set(CPACK_DEBIAN_CHECK_DESCRIPTION "read-only check of a Nivara computer room and its shared folder\nNivaraCheck tells in plain words whether this machine and the room's\nshared folder are ready for a lesson, and why not: the mount's options,\nthe locks, who may write the orders, what the order files hold, the\nrunning seats and consoles, and the share's speed. It only reads.")
set(CPACK_COMPONENTS_ALL seat desk check)
include(CPack)
