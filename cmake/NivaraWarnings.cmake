# Compiler settings shared by every target of the project.
add_library(nivara_options INTERFACE)
target_compile_options(nivara_options INTERFACE -Wall -Wextra -Wpedantic)
if(NIVARA_WERROR)
    target_compile_options(nivara_options INTERFACE -Werror)
endif()
if(NIVARA_SANITIZE)
    target_compile_options(nivara_options INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(nivara_options INTERFACE -fsanitize=address,undefined)
endif()
if(NIVARA_FUZZ)
    # Coverage for libFuzzer in every target; the fuzz targets add the driver.
    target_compile_options(nivara_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
if(WIN32)
    # The wide-character API throughout.
    target_compile_definitions(nivara_options INTERFACE UNICODE _UNICODE NOMINMAX)
endif()
