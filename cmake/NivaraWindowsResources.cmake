# What an executable's .rc file includes besides its icon, made from the
# project's version (typed once, in project()): nivara_version.h and the
# application manifest app.manifest, in a folder of the target's own.
function(nivara_windows_resources target rc_file)
    set(NIVARA_EXECUTABLE ${target})
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/nivara_version.h.in ${dir}/nivara_version.h @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/app.manifest.in ${dir}/app.manifest @ONLY)
    target_include_directories(${target} PRIVATE ${dir})
    set_property(SOURCE ${rc_file} APPEND PROPERTY OBJECT_DEPENDS ${dir}/nivara_version.h ${dir}/app.manifest)
endfunction()
