# SPDX-License-Identifier: GPL-3.0-or-later
# What the install, package and help-page checks share.

# expect_files(ROOT PATHS): fails naming every path of the list PATHS
# (relative to ROOT) that is not a file there.
function(expect_files root paths)
    set(missing)
    foreach(path IN LISTS paths)
        if(NOT EXISTS "${root}/${path}" OR IS_DIRECTORY "${root}/${path}")
            list(APPEND missing "${path}")
        endif()
    endforeach()
    if(missing)
        message(FATAL_ERROR "not installed: ${missing}")
    endif()
endfunction()

# unmatched(OUT TEXT FORM ITEMS...): sets OUT to the items for which TEXT
# does not match the regular expression FORM with @ITEM@ replaced by the
# item.
function(unmatched out text form)
    set(absent)
    foreach(item IN LISTS ARGN)
        string(REPLACE "@ITEM@" "${item}" pattern "${form}")
        if(NOT text MATCHES "${pattern}")
            list(APPEND absent "${item}")
        endif()
    endforeach()
    set(${out} "${absent}" PARENT_SCOPE)
endfunction()
