#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# run-from-elsewhere.sh RUN: RUN (scripts/run), copied into a made-up
# project whose install-deps, build and program only say where they ran
# and what they were given, is called from another folder with relative
# paths and options: the build runs in the project, the program in the
# caller's folder with every argument as given, and only the program
# writes to standard output.
set -euo pipefail
run=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
project=$scratch/project
mkdir -p "$project/scripts" "$project/build/release/src/app" "$scratch/caller/shots"
cp "$run" "$project/scripts/run"
for step in install-deps build; do
    printf '#!/bin/sh\necho "%s in $(pwd)"\n' "$step" >"$project/scripts/$step"
done
printf '#!/bin/sh\necho "program in $(pwd)"\nfor a; do echo "[$a]"; done\n' \
    >"$project/build/release/src/app/trimlet"
chmod +x "$project"/scripts/* "$project/build/release/src/app/trimlet"

cd "$scratch/caller"
out=$("$project/scripts/run" --trim --output out --tolerance 30 'shots/a b.png' 2>"$scratch/err")
expected="program in $scratch/caller
[--trim]
[--output]
[out]
[--tolerance]
[30]
[shots/a b.png]"
if [[ $out != "$expected" ]]; then
    printf 'standard output:\n%s\nexpected:\n%s\n' "$out" "$expected"
    exit 1
fi
expected_err="install-deps in $project
build in $project"
if [[ $(cat "$scratch/err") != "$expected_err" ]]; then
    printf 'standard error:\n%s\nexpected:\n%s\n' "$(cat "$scratch/err")" "$expected_err"
    exit 1
fi
