# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the .deb of the build in BUILD_DIR with CPACK, unpacks it into a
# scratch root under SCRATCH as dpkg would, and checks that every path of
# EXPECTED (separated by "|", relative to /usr) is a file there, and that
# its Depends name each package of NEEDED ("|"-separated name prefixes, so
# a distribution's suffixes still match) and no development package.
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake
                        -B ${SCRATCH}/out
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB debs ${SCRATCH}/out/*.deb)
list(LENGTH debs count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made ${count} packages (status ${status}):\n${out}${err}")
endif()

execute_process(COMMAND dpkg -x ${debs} ${SCRATCH}/root RESULT_VARIABLE status
                ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg -x failed (${status}): ${err}")
endif()
string(REPLACE "|" ";" expected "${EXPECTED}")
include(${CMAKE_CURRENT_LIST_DIR}/Expect.cmake)
expect_files("${SCRATCH}/root/usr" "${expected}")
file(GLOB_RECURSE outside LIST_DIRECTORIES false RELATIVE ${SCRATCH}/root ${SCRATCH}/root/*)
list(FILTER outside EXCLUDE REGEX "^usr/")
if(outside)
    message(FATAL_ERROR "installed outside /usr: ${outside}")
endif()

execute_process(COMMAND dpkg-deb -f ${debs} Depends OUTPUT_VARIABLE depends
                OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REPLACE "|" ";" needed "${NEEDED}")
unmatched(missing "${depends}" "(^|, )@ITEM@[^ ,]*( |,|$)" ${needed})
if(missing)
    message(FATAL_ERROR "Depends lacks ${missing}: ${depends}")
endif()
if(depends MATCHES "-dev( |,|$)")
    message(FATAL_ERROR "Depends names a development package: ${depends}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
