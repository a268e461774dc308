#!/usr/bin/env bash
# Runs one fuzzer from a seed corpus for a number of inputs or of seconds, whichever comes
# first, writing only to a scratch folder: new inputs and crash files never land in the
# repository.
set -euo pipefail
fuzzer=$1 seeds=$2 runs=$3 seconds=$4
scratch=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/corpus"
"$fuzzer" -runs="$runs" -seed=1 -max_len=65536 -rss_limit_mb=2048 -max_total_time="$seconds" \
  -print_final_stats=1 -artifact_prefix="$scratch/" "$scratch/corpus" "$seeds" 2>&1 | tail -n 25
exit "${PIPESTATUS[0]}"
