#!/usr/bin/env bash
# fuzz-seeds.sh TARGET: prints the seed files of a fuzz target (fuzz_ prefix
# optional) as one comma-separated list for libFuzzer's -seed_inputs, taken
# from fuzz/seeds.txt. Prints nothing for a target without seeds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
name=${1#fuzz_}
cd "$root"
shopt -s nullglob
files=()
while read -r target globs; do
    [ "$target" = "$name" ] || continue
    for g in $globs; do
        for f in $g; do files+=("$root/$f"); done
    done
done < <(grep -v '^[[:space:]]*\(#\|$\)' fuzz/seeds.txt)
(IFS=,; echo "${files[*]}")
