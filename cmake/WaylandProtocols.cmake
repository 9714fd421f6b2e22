# finnwick_wayland_protocols(TARGET XML...): generates the client header and the glue code of
# each Wayland protocol file with wayland-scanner and builds them into TARGET. An XML given by
# a relative path is looked up among the system's protocols (wayland-protocols), as its
# path under that folder ("stable/xdg-shell/xdg-shell.xml"). The glue is C: the project
# enables C where it builds for Wayland.
include_guard(GLOBAL)
find_package(PkgConfig REQUIRED)
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
pkg_check_modules(WAYLAND_PROTOCOLS REQUIRED wayland-protocols)

function(finnwick_wayland_protocols target)
    pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/wayland)
    file(MAKE_DIRECTORY ${out})
    foreach(xml ${ARGN})
        if(NOT IS_ABSOLUTE ${xml})
            set(xml ${WAYLAND_PROTOCOLS_DIR}/${xml})
        endif()
        get_filename_component(name ${xml} NAME_WE)
        add_custom_command(OUTPUT ${out}/${name}-client-protocol.h
            COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${out}/${name}-client-protocol.h
            DEPENDS ${xml} VERBATIM)
        add_custom_command(OUTPUT ${out}/${name}-protocol.c
            COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${out}/${name}-protocol.c
            DEPENDS ${xml} VERBATIM)
        target_sources(${target} PRIVATE ${out}/${name}-client-protocol.h ${out}/${name}-protocol.c)
    endforeach()
    target_include_directories(${target} PUBLIC ${out})
endfunction()
