#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check-syntax SHELL FILE: reads FILE with SHELL without running it, and
# fails on any complaint. Without that shell the test is skipped (77).
set -u
shell=$1 file=$2
if ! command -v "$shell" >/dev/null; then
    echo "skipped: $shell is not installed"
    exit 77
fi
case $shell in
    fish) output=$(fish --no-execute "$file" 2>&1) ;;
    *) output=$("$shell" -n "$file" 2>&1) ;;
esac
status=$?
if [[ $status -ne 0 || -n $output ]]; then
    echo "$shell finds fault with $file (status $status):"
    echo "$output"
    exit 1
fi
