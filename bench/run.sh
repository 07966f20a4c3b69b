#!/usr/bin/env bash
# Runs every benchmark binary of the build tree, then drives the HTTP frame with wrk.
# Numbers vary with the machine: compare within one run.
set -euo pipefail
build=${1:-build}
for b in "$build"/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.5
done

# ---- HTTP under wrk: the real server's routes against a minimal Beast server of the same binary ----
if ! command -v wrk >/dev/null || [ ! -x "$build/bench/http_bench" ]; then
  echo "== wrk: skipped (wrk or http_bench missing)"
  exit 0
fi
work=$(mktemp -d)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid"
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

"$build/bench/http_bench" serve "$work/ready" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 200); do
  [ -f "$work/ready" ] && break
  sleep 0.05
done
[ -f "$work/ready" ] || { echo "http_bench serve did not start"; cat "$work/server.log"; exit 1; }
api_port=$(awk '$1 == "api" {print $2}' "$work/ready")
minimal_port=$(awk '$1 == "minimal" {print $2}' "$work/ready")

connections=64
duration=${WRK_DURATION:-5s}
threads=${WRK_THREADS:-4}

# Prints "<requests per second> <p99 in ms>" of one wrk run.
measure() {
  wrk -t"$threads" -c"$connections" -d"$duration" --latency "$1" >"$work/wrk.txt"
  awk '
    function ms(v) {
      if (v ~ /us$/) { sub(/us$/, "", v); return v / 1000 }
      if (v ~ /ms$/) { sub(/ms$/, "", v); return v + 0 }
      if (v ~ /s$/)  { sub(/s$/, "", v);  return v * 1000 }
      return v
    }
    $1 == "Requests/sec:" { rps = $2 }
    $1 == "99%" { p99 = ms($2) }
    END { printf "%.0f %.3f\n", rps, p99 }
  ' "$work/wrk.txt"
}

echo "== wrk: $connections connections, $threads threads, $duration per run, loopback"
read -r min_rps min_p99 < <(measure "http://127.0.0.1:$minimal_port/")
read -r ping_rps ping_p99 < <(measure "http://127.0.0.1:$api_port/api/onpremise/v1/ping")
read -r store_rps store_p99 < <(measure "http://127.0.0.1:$api_port/api/onpremise/v1/bench/register")
printf "%-44s %12s %10s %14s %12s\n" "target" "requests/s" "p99 ms" "rps/minimal" "p99/minimal"
row() { awk -v n="$1" -v r="$2" -v p="$3" -v mr="$min_rps" -v mp="$min_p99" \
  'BEGIN { printf "%-44s %12.0f %10.3f %14.2f %12.2f\n", n, r, p, r / mr, p / mp }'; }
row "minimal Beast server (200, no work)" "$min_rps" "$min_p99"
row "GET /ping (engine middleware)" "$ping_rps" "$ping_p99"
row "GET /bench/register (request context, store)" "$store_rps" "$store_p99"
