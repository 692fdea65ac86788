# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the .deb that MakePackage.cmake made and unpacked under SCRATCH:
# every path of EXPECTED (separated by "|", relative to /usr) is a file in
# it and nothing lies outside /usr; its Depends name each package of NEEDED
# ("|"-separated name prefixes, so a distribution's suffixes still match),
# each of ALTERNATIVES (exact names, met there alone or as one of a choice),
# no package twice and no development package, and its Recommends each of
# RECOMMENDED; with MAN, man must read the manual page MANUAL (relative
# to /usr) without a warning; with DESKTOP_FILE_VALIDATE, the desktop file
# DESKTOP_FILE (relative to /usr) must pass it. With LINTIAN, only that
# check runs: lintian (-I --pedantic) must report no error and no warning,
# its notes and the pedantic ones may stay.
file(GLOB debs ${SCRATCH}/out/*.deb)
set(root ${SCRATCH}/root)
if(NOT debs OR NOT IS_DIRECTORY ${root})
    message(FATAL_ERROR "no package made under ${SCRATCH}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/Expect.cmake)

if(LINTIAN)
    # Standard error holds lintian's own remarks (on running as root).
    execute_process(COMMAND ${LINTIAN} -I --pedantic --tag-display-limit 0
                            --fail-on error,warning ${debs}
                    OUTPUT_VARIABLE report ERROR_VARIABLE err RESULT_VARIABLE status)
    string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" faults "${report}")
    if(faults OR NOT status EQUAL 0)
        message(FATAL_ERROR "lintian finds fault with the package (${status}):\n${report}${err}")
    endif()
    return()
endif()

string(REPLACE "|" ";" expected "${EXPECTED}")
expect_files("${root}/usr" "${expected}")
file(GLOB_RECURSE outside LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
list(FILTER outside EXCLUDE REGEX "^usr/")
if(outside)
    message(FATAL_ERROR "installed outside /usr: ${outside}")
endif()

function(field out name)
    execute_process(COMMAND dpkg-deb -f ${debs} ${name} OUTPUT_VARIABLE value
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(${out} "${value}" PARENT_SCOPE)
endfunction()
field(depends Depends)
field(recommends Recommends)
string(REPLACE "|" ";" needed "${NEEDED}")
unmatched(missing "${depends}" "(^|, )@ITEM@[^ ,]*( |,|$)" ${needed})
string(REPLACE "|" ";" alternatives "${ALTERNATIVES}")
unmatched(missing_choice "${depends}" "(^|, | \\| )@ITEM@( |,|$)" ${alternatives})
string(REPLACE "|" ";" recommended "${RECOMMENDED}")
unmatched(not_recommended "${recommends}" "(^|, )@ITEM@( |,|$)" ${recommended})
if(missing OR missing_choice)
    message(FATAL_ERROR "Depends lacks ${missing} ${missing_choice}: ${depends}")
endif()
if(not_recommended)
    message(FATAL_ERROR "Recommends lacks ${not_recommended}: ${recommends}")
endif()
if(depends MATCHES "-dev( |,|$)")
    message(FATAL_ERROR "Depends names a development package: ${depends}")
endif()
# A package required twice, by two versions or once by dpkg-shlibdeps and
# once by name; an alternative is a requirement of its own.
string(REGEX REPLACE " \\([^)]*\\)" "" requirements "${depends}")
string(REPLACE ", " ";" requirements "${requirements}")
set(once ${requirements})
list(REMOVE_DUPLICATES once)
if(NOT requirements STREQUAL once)
    message(FATAL_ERROR "Depends names a package twice: ${depends}")
endif()

if(MAN)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 --unset=MANPAGER --unset=PAGER
                            ${MAN} --warnings -l ${root}/usr/${MANUAL}
                    OUTPUT_VARIABLE page ERROR_VARIABLE warnings RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT warnings STREQUAL "" OR NOT page MATCHES "SYNOPSIS")
        message(FATAL_ERROR "man -l reads ${MANUAL} with complaints (${status}):\n"
                            "${warnings}${page}")
    endif()
endif()

if(DESKTOP_FILE_VALIDATE)
    execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${root}/usr/${DESKTOP_FILE}
                    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
        message(FATAL_ERROR "desktop-file-validate finds fault with ${DESKTOP_FILE}:\n${out}${err}")
    endif()
endif()
