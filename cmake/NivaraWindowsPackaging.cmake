# The Windows deliverables: one MSI package per program, for Group Policy,
# Intune or msiexec, and one zip for those who copy by hand. Both carry the
# stripped executables and the licence; the zip also the README and the
# documents it links to, with the CR LF line ends that every Notepad shows.
set(nivara_win ${CMAKE_BINARY_DIR}/packaging)

# Text files for Windows: CR LF, under a name that Notepad opens.
function(nivara_crlf_copy input output)
    file(READ ${input} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${output} "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${input})
endfunction()
nivara_crlf_copy(${PROJECT_SOURCE_DIR}/LICENSE ${nivara_win}/LICENSE.txt)
# The README's links lead into docs/, which the zip carries as the source
# lays it out; its links to the licence and the developers' guide are
# rewritten for the zip.
file(READ ${PROJECT_SOURCE_DIR}/README.md nivara_readme)
string(REPLACE "](LICENSE)" "](LICENSE.txt)" nivara_readme "${nivara_readme}")
string(REGEX REPLACE "\\[CONTRIBUTING\\.md\\]\\(CONTRIBUTING\\.md(#[^)]*)?\\)"
    "CONTRIBUTING.md (in the source, not in the zip)" nivara_readme "${nivara_readme}")
file(WRITE ${nivara_win}/README.md "${nivara_readme}")
nivara_crlf_copy(${nivara_win}/README.md ${nivara_win}/README.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
file(GLOB nivara_documents RELATIVE ${PROJECT_SOURCE_DIR}/docs ${PROJECT_SOURCE_DIR}/docs/*.md)
set(nivara_zip_documents)
foreach(document ${nivara_documents})
    nivara_crlf_copy(${PROJECT_SOURCE_DIR}/docs/${document} ${nivara_win}/docs/${document})
    list(APPEND nivara_zip_documents ${nivara_win}/docs/${document})
endforeach()

# The executables the packages carry (NivaraCheck in both), without symbols or debug sections.
set(nivara_stripped)
foreach(program NivaraSeat NivaraDesk NivaraCheck)
    add_custom_command(OUTPUT ${nivara_win}/${program}.exe
        COMMAND ${CMAKE_STRIP} --strip-all -o ${nivara_win}/${program}.exe $<TARGET_FILE:${program}>
        DEPENDS ${program} VERBATIM)
    list(APPEND nivara_stripped ${nivara_win}/${program}.exe)
endforeach()
add_custom_target(nivara_stripped_programs ALL DEPENDS ${nivara_stripped})

# Windows Installer compares three version fields only, and wixl cannot mark
# an upgrade range's maximum as included: the range of older versions ends,
# exclusive, at the next build.
function(nivara_upgrade_below version out)
    string(REPLACE "." ";" fields "${version}")
    list(GET fields 0 major)
    list(GET fields 1 minor)
    list(GET fields 2 build)
    math(EXPR build "${build} + 1")
    set(${out} "${major}.${minor}.${build}.0" PARENT_SCOPE)
endfunction()

find_program(NIVARA_WIXL wixl)
# nivara_add_msi TARGET PROGRAM VERSION OUTPUT: builds the MSI of PROGRAM
# (seat or desk) at VERSION; the tests build a newer one the same way.
function(nivara_add_msi target program version output)
    if(NOT NIVARA_WIXL)
        message(WARNING "wixl is missing (scripts/install-deps.sh windows): no MSI packages")
        return()
    endif()
    if(program STREQUAL seat)
        set(exe NivaraSeat.exe)
    else()
        set(exe NivaraDesk.exe)
    endif()
    nivara_upgrade_below(${version} below)
    set(wxs ${PROJECT_SOURCE_DIR}/packaging/windows/nivara-${program}.wxs)
    add_custom_command(OUTPUT ${output}
        COMMAND ${NIVARA_WIXL} -a x64 -D Version=${version} -D UpgradeBelow=${below} -D Exe=${exe} -D CheckExe=NivaraCheck.exe
            -D License=LICENSE.txt -o ${output} ${wxs}
        # WORKAROUND: wixl finds a file's Source only by a relative path.
        WORKING_DIRECTORY ${nivara_win}
        DEPENDS ${wxs} ${nivara_win}/${exe} ${nivara_win}/NivaraCheck.exe ${nivara_win}/LICENSE.txt VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${output})
    add_dependencies(${target} nivara_stripped_programs)
endfunction()

set(NIVARA_SEAT_MSI ${CMAKE_BINARY_DIR}/nivara-seat-${PROJECT_VERSION}-x64.msi)
set(NIVARA_DESK_MSI ${CMAKE_BINARY_DIR}/nivara-desk-${PROJECT_VERSION}-x64.msi)
nivara_add_msi(nivara_seat_msi seat ${PROJECT_VERSION} ${NIVARA_SEAT_MSI})
nivara_add_msi(nivara_desk_msi desk ${PROJECT_VERSION} ${NIVARA_DESK_MSI})

install(PROGRAMS ${nivara_stripped} DESTINATION .)
install(FILES ${nivara_win}/README.txt ${nivara_win}/LICENSE.txt DESTINATION .)
install(FILES ${nivara_zip_documents} DESTINATION docs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images DESTINATION docs FILES_MATCHING PATTERN "*.png" PATTERN "*.svg")

set(CPACK_PACKAGE_NAME nivara)
set(CPACK_PACKAGE_VENDOR "The Nivara developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME "nivara-${PROJECT_VERSION}-windows-x64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
