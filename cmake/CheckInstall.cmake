# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build in BUILD_DIR into DESTDIR under the prefix /usr and
# checks that every path of EXPECTED (separated by "|", relative to the
# prefix) is there. With DESKTOP_CACHE (a path relative to the prefix, the
# cache update-desktop-database writes), also checks that the staged
# install left the desktop's caches alone and that an install into a live
# prefix (SCRATCH_PREFIX) brought them up to date, and put the zsh
# completion among the local ones.
function(install_into prefix)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ARGN}
                            ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "install failed (${status}):\n${out}${err}")
    endif()
endfunction()

file(REMOVE_RECURSE "${DESTDIR}")
install_into(/usr DESTDIR=${DESTDIR})
string(REPLACE "|" ";" expected "${EXPECTED}")
include(${CMAKE_CURRENT_LIST_DIR}/Expect.cmake)
expect_files("${DESTDIR}/usr" "${expected}")
if(DEFINED DESKTOP_CACHE AND EXISTS "${DESTDIR}/usr/${DESKTOP_CACHE}")
    message(FATAL_ERROR "a staged install wrote ${DESKTOP_CACHE}")
endif()
file(REMOVE_RECURSE "${DESTDIR}")

if(DEFINED DESKTOP_CACHE)
    file(REMOVE_RECURSE "${SCRATCH_PREFIX}")
    install_into(${SCRATCH_PREFIX} --unset=DESTDIR)
    # Outside the distribution's /usr, zsh's completion goes where the
    # local administrator's go.
    list(TRANSFORM expected REPLACE "/zsh/vendor-completions/" "/zsh/site-functions/")
    expect_files("${SCRATCH_PREFIX}" "${expected};${DESKTOP_CACHE}")
    file(REMOVE_RECURSE "${SCRATCH_PREFIX}")
endif()
