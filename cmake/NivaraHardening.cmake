# Linux builds that are not for the sanitizers or the fuzzer compile and link
# with Debian's own flags, as Debian builds its packages: dpkg-buildflags with
# every hardening feature (stack protector, _FORTIFY_SOURCE=2, format checks,
# RELRO, immediate binding; PIE below). Read once, at configure time.
#
# The build type keeps the optimisation and debug-information levels: the
# -O and -g that dpkg-buildflags gives are left out. _FORTIFY_SOURCE needs
# optimisation, so only the optimised build types take the flags.
option(NIVARA_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)
set(NIVARA_HARDENED OFF)  # whether this build takes them, for the packaging test

if(NIVARA_HARDENING AND NOT WIN32 AND NOT CMAKE_CROSSCOMPILING AND NOT NIVARA_SANITIZE AND NOT NIVARA_FUZZ
   AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    find_program(NIVARA_DPKG_BUILDFLAGS dpkg-buildflags)
    if(NOT NIVARA_DPKG_BUILDFLAGS)
        message(FATAL_ERROR "dpkg-buildflags is missing (dpkg-dev: scripts/install-deps.sh build), "
                            "or configure with -DNIVARA_HARDENING=OFF")
    endif()
    set(nivara_hardening_compile "")
    set(nivara_hardening_link "")
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        # From the source folder: the reproducible-build prefix map names it.
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                    ${NIVARA_DPKG_BUILDFLAGS} --get ${kind}
            WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
            OUTPUT_VARIABLE flags
            OUTPUT_STRIP_TRAILING_WHITESPACE
            COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*)$")
        if(kind STREQUAL "LDFLAGS")
            list(APPEND nivara_hardening_link ${flags})
        else()
            list(APPEND nivara_hardening_compile ${flags})
        endif()
    endforeach()
    target_compile_options(nivara_options INTERFACE ${nivara_hardening_compile})
    target_link_options(nivara_options INTERFACE ${nivara_hardening_link})
    message(STATUS "Hardening: ${nivara_hardening_compile} ${nivara_hardening_link}")

    # Position-independent executables, asked for rather than left to the
    # compiler's default. Qt 6 (built with reduce_relocations) wants its users
    # compiled with -fPIC, which it adds to them itself; -fPIC code links into
    # a PIE all the same.
    include(CheckPIESupported)
    check_pie_supported(LANGUAGES CXX)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    set(NIVARA_HARDENED ON)
endif()
