# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build in BUILD_DIR into DESTDIR under the prefix /usr and
# checks that every path of EXPECTED (separated by "|", relative to the
# prefix) is there.
file(REMOVE_RECURSE "${DESTDIR}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${DESTDIR}
                        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "install failed (${status}):\n${out}${err}")
endif()
string(REPLACE "|" ";" expected "${EXPECTED}")
set(missing)
foreach(path IN LISTS expected)
    if(NOT EXISTS "${DESTDIR}/usr/${path}" OR IS_DIRECTORY "${DESTDIR}/usr/${path}")
        list(APPEND missing "${path}")
    endif()
endforeach()
if(missing)
    message(FATAL_ERROR "not installed: ${missing}")
endif()
file(REMOVE_RECURSE "${DESTDIR}")
