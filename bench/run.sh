#!/usr/bin/env bash
# Runs every benchmark binary of the build tree. Numbers vary with the machine: compare within one run.
set -euo pipefail
build=${1:-build}
for b in "$build"/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.5
done
