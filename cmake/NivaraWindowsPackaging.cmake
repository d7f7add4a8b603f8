# The Windows deliverable: one zip with both executables and the README,
# whose deployment section tells an administrator what to do with them.
install(TARGETS NivaraSeat NivaraDesk RUNTIME DESTINATION .)
install(FILES README.md DESTINATION .)

set(CPACK_PACKAGE_NAME nivara)
set(CPACK_PACKAGE_VENDOR "Nivara")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME "nivara-${PROJECT_VERSION}-windows-x64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
