#!/usr/bin/env bash
# fuzz-campaign.sh BIN_DIR [RUNS] [CORPUS_DIR]: the long campaign, outside CI.
# Runs every fuzz_* target in BIN_DIR (the asan preset's build/asan/bin) for
# RUNS executions each (default one million), one after another, seeded from
# fuzz/seeds.txt and growing a corpus per target under CORPUS_DIR (default
# build/fuzz-corpus, kept between campaigns). Ends with one line per target:
# executions, seconds, coverage (libFuzzer's cov: and ft: figures) and the
# corpus size; exits 1 when a target found a fault (its log is kept).
set -euo pipefail
bin=$1 runs=${2:-1000000}
root=$(cd "$(dirname "$0")/.." && pwd)
corpora=${3:-$root/build/fuzz-corpus}
# The store targets write and flush a file per run; on tmpfs the flush costs
# nothing, which makes them several times faster.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
shopt -s nullglob
targets=("$bin"/fuzz_*)
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $bin"; exit 1; }
summary=() failed=0
for t in "${targets[@]}"; do
    name=$(basename "$t")
    corpus="$corpora/${name#fuzz_}"
    mkdir -p "$corpus"
    log="$corpora/$name.log"
    seeds=$("$root/tools/fuzz-seeds.sh" "$name")
    echo "== $name: $runs runs"
    start=$(date +%s)
    rc=0
    "$t" -runs="$runs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$corpora/$name-" ${seeds:+-seed_inputs="$seeds"} "$corpus" \
        >"$log" 2>&1 || rc=$?
    secs=$(($(date +%s) - start))
    execs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$log" | tail -n 1)
    last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
    cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$last")
    ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$last")
    files=$(find "$corpus" -type f | wc -l)
    if [ $rc -ne 0 ]; then
        failed=1
        tail -n 40 "$log"
        summary+=("$name: FAULT (exit $rc), see $log")
    else
        summary+=("$name: ${execs:-?} runs in ${secs}s, cov ${cov:-?}, ft ${ft:-?}, corpus $files files")
    fi
done
printf '%s\n' "" "fuzz campaign, $runs runs per target:" "${summary[@]}"
exit $failed
