# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the .deb of the build in BUILD_DIR with CPACK into SCRATCH/out and
# unpacks it into the scratch root SCRATCH/root as dpkg would, for the
# package checks that follow (CheckPackage.cmake, CheckCompletion.sh).
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake
                        -B ${SCRATCH}/out
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB debs ${SCRATCH}/out/*.deb)
list(LENGTH debs count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made ${count} packages (status ${status}):\n${out}${err}")
endif()
# What cpack staged is of no further use.
file(REMOVE_RECURSE "${SCRATCH}/out/_CPack_Packages")

execute_process(COMMAND dpkg -x ${debs} ${SCRATCH}/root RESULT_VARIABLE status
                ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg -x failed (${status}): ${err}")
endif()
