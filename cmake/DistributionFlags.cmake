# SPDX-License-Identifier: GPL-3.0-or-later
# With TRIMLET_DISTRIBUTION_FLAGS (the package preset), the program is
# compiled and linked with the flags the distribution builds its own
# packages with, as dpkg-buildflags gives them: fortified functions, the
# stack protector, read-only relocations bound at start (every hardening
# feature, unless DEB_BUILD_MAINT_OPTIONS in the environment says
# otherwise, as it does for a distribution's own build). They come before
# the build type's, which still decide the optimisation and NDEBUG.
option(TRIMLET_DISTRIBUTION_FLAGS "Build with the distribution's flags (dpkg-buildflags)" OFF)
if(NOT TRIMLET_DISTRIBUTION_FLAGS)
    return()
endif()
find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
set(options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
if(options STREQUAL "")
    set(options hardening=+all)
endif()
foreach(kind IN ITEMS CPPFLAGS CXXFLAGS LDFLAGS)
    # From the source folder, which the flags' file-prefix-map then hides.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=${options}
                            ${DPKG_BUILDFLAGS} --get ${kind}
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE ${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (${status})")
    endif()
endforeach()
string(PREPEND CMAKE_CXX_FLAGS "${CPPFLAGS} ${CXXFLAGS} ")
foreach(kind IN ITEMS EXE SHARED MODULE)
    string(PREPEND CMAKE_${kind}_LINKER_FLAGS "${LDFLAGS} ")
endforeach()
message(STATUS "The distribution's flags: ${CPPFLAGS} ${CXXFLAGS}; linking: ${LDFLAGS}")
