#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check-format CLANG_FORMAT ROOT: every C++ source and header under ROOT's
# src, tests, bench, fuzz and tools must be as CLANG_FORMAT (clang-format-14,
# named by version because each release formats a little differently) with
# ROOT/.clang-format writes it; each difference is printed. Without that
# program (CLANG_FORMAT not an executable) the test is skipped (77).
set -euo pipefail
clang_format=$1 root=$2
if [[ -z $clang_format || ! -x $clang_format ]]; then
    echo "skipped: clang-format-14 is not installed"
    exit 77
fi
cd "$root"
mapfile -d '' files < <(find src tests bench fuzz tools -type f \( -name '*.cpp' -o -name '*.h' \) \
    -print0 | sort -z)
if [[ ${#files[@]} -eq 0 ]]; then
    echo "no C++ files found under $root"
    exit 1
fi
exec "$clang_format" --dry-run --Werror "${files[@]}"
