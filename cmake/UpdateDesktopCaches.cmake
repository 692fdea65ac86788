# SPDX-License-Identifier: GPL-3.0-or-later
# Run last by "cmake --install": tells the desktop about the new entry and
# icons (the "Open With" list, the icon theme) when installing into a live
# prefix. A staged install, into DESTDIR or a package being made, is left
# alone: whoever unpacks it updates the caches of the system it lands on
# (dpkg's triggers do so for the .deb). A missing tool is skipped, and a
# failing one only warned about, since the files are in place either way.
if(NOT "$ENV{DESTDIR}" STREQUAL "" OR CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
    return()
endif()
cmake_path(ABSOLUTE_PATH TRIMLET_DATADIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
           OUTPUT_VARIABLE datadir)

function(run_if_present tool)
    find_program(path ${tool} NO_CACHE)
    if(NOT path)
        return()
    endif()
    list(JOIN ARGN " " arguments)
    message(STATUS "Updating: ${tool} ${arguments}")
    execute_process(COMMAND ${path} ${ARGN} RESULT_VARIABLE status ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        message(WARNING "${tool} failed (${status}): ${err}")
    endif()
endfunction()

run_if_present(update-desktop-database -q "${datadir}/applications")
# Only a theme folder with its index gets a cache; elsewhere the icons are
# found without one.
if(EXISTS "${datadir}/icons/hicolor/index.theme")
    run_if_present(gtk-update-icon-cache -q -f "${datadir}/icons/hicolor")
endif()
run_if_present(xdg-icon-resource forceupdate)
