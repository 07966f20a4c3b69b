#!/usr/bin/env bash
# The tab engine under load: adding an item on the shipped service binary, adopted with the cloud link up
# (as a venue runs it), one bill per connection at 16 and 64 connections, against the store's raw durable
# commits at the same concurrency on the same disk, interleaved in rounds (bench/tab_bench.cpp says what
# is measured and reported). The bench fails on the first answer that is not the bill.
#
#   bash bench/tab_engine.sh [build-folder]
#   needs the targets tab_bench and onpremise-api (make build builds both)
#   TAB_ROUNDS (3) rounds of TAB_SECONDS (10) per measure; TAB_CONNECTIONS ("16 64");
#   SERVICE=<binary> measures another build of the service
set -euo pipefail
build=${1:-build}
source "$(dirname "$0")/service.sh"
if [ -n "${SERVICE:-}" ]; then
  require_built "$build" tab_bench
else
  require_built "$build" tab_bench onpremise-api
  SERVICE=$(realpath "$build/bin/onpremise-api")
fi
export SERVICE
exec "$(realpath "$build/bench/tab_bench")"
