#!/usr/bin/env bash
# Runs every Google Benchmark binary of the build tree, then measures the shipped service binary over HTTP
# with wrk against a minimal Beast server (bench/http_bench.cpp).
#
# The benches that drive the service binary adopted run in the same loop as the Google Benchmark binaries
# (they ignore its flags); among them store_ops_bench counts the store operations of adding an item and of
# issuing from the service's trace spans, which it sends to a fake APM server of the bench's own, and
# tab_pushes_bench measures how the tab pushes reach a fake cloud that answers at once, late or never.
# frozen_cloud_memory_bench samples the service's memory while the cloud hangs (some five minutes as run
# here; FROZEN_MINUTES=60 runs it for the hour that shows a slow growth).
#
# HTTP: the service runs as `make run` starts it (build/bin/onpremise-api, a fresh store file in a temporary
# folder through DB_PATH, on a port the kernel hands it (bench/service.sh), its console output to a file;
# the error tracker and APM addresses are cleared so that no report leaves the machine). Measured, interleaved in
# rounds (HTTP_ROUNDS, default 3, of WRK_DURATION, default 10s, each), at each of HTTP_CONNECTIONS (default
# "64 1024") connections, first alone and then with HTTP_IDLE (default 2000) idle connections open to each
# server beside the load:
#   minimal    GET / on the minimal server
#   ping       GET /api/onpremise/v1/ping on the service (the engine middleware, the request log line)
#   store      GET $STORE_TARGET on the service, by default /api/onpremise/v1/cash_registers/ (a route that
#              reads and decodes the cash register from the store; the store file is seeded with one before
#              the service starts, by tab_bench seed)
# Reported: the median of the rounds with their spread (min-max), and the medians' ratios to the minimal
# server's at the same connection count. Numbers vary with the machine and its load: compare within one run.
# Every answer must be 2xx: a run that got any other answer, or none, says so and the bench fails.
# HTTP_ONLY=1 skips the Google Benchmark binaries; SERVICE=<binary> measures another build of the service;
# MINIMAL_THREADS sets the minimal server's I/O threads (default: one per processor).
#
# What is not built: the bench binaries that are there run (make run and make demo build none of them),
# and the HTTP part and the two scripts after it need wrk, http_bench, tab_bench, catalogue_listing_bench
# and the service binary. Without wrk they are skipped and the script ends with status 0, as when it has
# all; a target of theirs that is not built is named, with the command that builds it, after the bench
# binaries have run, and the script stops there and fails.
#
# Failures: a bench binary that exits with other than 0, or a Google Benchmark one that reports an error
# (it still exits 0 then), is named at once and the others still run; a service that does not start (tried
# once before the first bench, when the HTTP part will run), or an HTTP run that answers no request, ends
# the script at once. Either way the script ends with status 1 and its last line names what failed, so
# `make bench` fails.
set -euo pipefail
build=${1:-build}
source "$(dirname "$0")/service.sh"
failed=()
finish() {
  local status=$?
  [ "$status" -eq 0 ] || failed+=("bench/run.sh (status $status)")
  cleanup
  if [ ${#failed[@]} -gt 0 ]; then
    echo "== FAILED: ${failed[*]}"
    exit 1
  fi
}
trap finish EXIT
cleanup() { :; }

# The HTTP part runs when its tools are there, and then its service must start: one that cannot (a taken
# BENCH_SERVICE_LISTEN) ends the run now rather than after every other bench has run.
http_targets=(http_bench tab_bench catalogue_listing_bench)
[ -n "${SERVICE:-}" ] || http_targets+=(onpremise-api)
service=${SERVICE:-$build/bin/onpremise-api}
helper=$build/bench/http_bench
http_missing=$(unbuilt "$build" "${http_targets[@]}" | tr '\n' ' ')
http_part=""
if command -v wrk >/dev/null && [ -z "$http_missing" ]; then http_part=1; fi
if [ -n "$http_part" ]; then
  preflight=$(mktemp -d)
  check_service "$service" "$preflight" || { rm -rf "$preflight"; exit 1; }
  rm -rf "$preflight"
fi

for b in "$build"/bench/*_bench; do
  [ -x "$b" ] && [ -z "${HTTP_ONLY:-}" ] || continue
  case "$(basename "$b")" in http_bench | tab_bench | catalogue_listing_bench) continue ;; esac
  echo "== $(basename "$b")"
  status=0
  "$b" --benchmark_min_time=0.5 2>&1 | tee "${TMPDIR:-/tmp}/bench-output.$$" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "== $(basename "$b") FAILED (status $status)"
    failed+=("$(basename "$b")")
  elif grep -q "ERROR OCCURRED" "${TMPDIR:-/tmp}/bench-output.$$"; then
    echo "== $(basename "$b") FAILED: a benchmark reported an error"
    failed+=("$(basename "$b")")
  fi
done
rm -f "${TMPDIR:-/tmp}/bench-output.$$"

if [ -z "$http_part" ]; then
  # Stopped here, with what is missing named: a target that is not built fails the run, wrk alone does not.
  why=""
  command -v wrk >/dev/null || why="no wrk"
  if [ -n "$http_missing" ]; then
    require_built "$build" "${http_targets[@]}" || true
    why="${why:+$why; }not built: ${http_missing% }"
    failed+=("the HTTP part (not built: ${http_missing% })")
  fi
  echo "== the HTTP part, bench/tab_engine.sh and bench/catalogue_listing.sh: not run ($why)"
  exit 0
fi

rounds=${HTTP_ROUNDS:-3}
duration=${WRK_DURATION:-10s}
threads=${WRK_THREADS:-8}
idle_count=${HTTP_IDLE:-2000}
connection_counts=${HTTP_CONNECTIONS:-64 1024}

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  stop_service
  rm -rf "$work"
}
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true

# Waits for <file> to appear (a helper's ready file).
await_file() {
  for _ in $(seq 1 400); do
    [ -f "$1" ] && return 0
    sleep 0.05
  done
  echo "no $1"
  return 1
}

# The service, on a store with a cash register for the store-reading route to read.
"$build/bench/tab_bench" seed "$work/bolt.db" >/dev/null
start_service "$service" "$work/service.log" DB_PATH="$work/bolt.db"

"$helper" minimal "$work/minimal.ready" ${MINIMAL_THREADS:-} >"$work/minimal.log" 2>&1 &
pids+=("$!")
await_file "$work/minimal.ready"
minimal_port=$(awk '$1 == "minimal" {print $2}' "$work/minimal.ready")

declare -A url=(
  [minimal]="http://127.0.0.1:$minimal_port/"
  [ping]="http://127.0.0.1:$service_port/api/onpremise/v1/ping"
  [store]="http://127.0.0.1:$service_port${STORE_TARGET:-/api/onpremise/v1/cash_registers/}"
)
targets=(minimal ping store)

# Prints "<requests per second> <p99 in ms> <socket errors> <non-2xx/3xx answers>" of one wrk run.
measure() {
  wrk -t"$threads" -c"$2" -d"$3" --latency "$1" >"$work/wrk.txt" 2>&1 || true
  awk '
    function ms(v) {
      if (v ~ /us$/) { sub(/us$/, "", v); return v / 1000 }
      if (v ~ /ms$/) { sub(/ms$/, "", v); return v + 0 }
      if (v ~ /s$/)  { sub(/s$/, "", v);  return v * 1000 }
      return v
    }
    $1 == "Requests/sec:" { rps = $2 }
    $1 == "99%" { p99 = ms($2) }
    $1 == "Socket" && $2 == "errors:" { errors = $4 + $6 + $8 + $10 }
    $1 == "Non-2xx" { other = $5 }
    END { printf "%.0f %.3f %d %d\n", rps, p99, errors, other }
  ' "$work/wrk.txt"
}

# Fails the bench when a run (label, non-2xx count, requests per second) got answers other than 2xx, or none.
all_answered() {
  if [ "$2" -ne 0 ]; then
    echo "== $1: $2 answers were not 2xx"
    exit 1
  fi
  if [ "$3" -eq 0 ]; then
    echo "== $1: no answers (wrk said: $(head -c 300 "$work/wrk.txt"))"
    exit 1
  fi
}

process_line() {
  awk -v key="$2" '$1 == key {print $2, $3}' "/proc/$1/status" | tr -d '\n'
}

results=$work/results.txt
: >"$results"
idle_pids=()
for idle in 0 "$idle_count"; do
  if [ "$idle" -gt 0 ]; then
    for target in service minimal; do
      port=$service_port
      [ "$target" = minimal ] && port=$minimal_port
      "$helper" idle "$port" "$idle" "$work/idle-$target.ready" >"$work/idle-$target.log" 2>&1 &
      idle_pids+=("$!")
      pids+=("$!")
      await_file "$work/idle-$target.ready"
      echo "== $(cat "$work/idle-$target.ready") connections open to the $target server"
    done
  fi
  for connections in $connection_counts; do
    for target in "${targets[@]}"; do  # warm-up
      read -r rps _ _ other < <(measure "${url[$target]}" "$connections" 2s)
      all_answered "$target (warm-up, $connections connections)" "$other" "$rps"
    done
    for round in $(seq 1 "$rounds"); do
      for i in "${!targets[@]}"; do
        # Each round starts with another target, so that no target always follows the same one.
        target=${targets[$(((i + round) % ${#targets[@]}))]}
        read -r rps p99 errors other < <(measure "${url[$target]}" "$connections" "$duration")
        echo "$idle $connections $target $rps $p99 $errors $other" | tee -a "$results"
        all_answered "$target ($connections connections, $idle idle)" "$other" "$rps"
      done
    done
  done
  echo "== service with $idle idle connections: $(process_line "$service_pid" Threads:) threads," \
    "$(process_line "$service_pid" VmRSS:) resident"
  for pid in "${idle_pids[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  idle_pids=()
done

echo
echo "== wrk: $threads threads, $rounds rounds of $duration, loopback; median (min-max) of the rounds"
awk '
  function median(list, n,    sorted, i, j, t) {
    for (i = 1; i <= n; i++) sorted[i] = list[i]
    for (i = 2; i <= n; i++) for (j = i; j > 1 && sorted[j - 1] > sorted[j]; j--) {
      t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t
    }
    lo = sorted[1]; hi = sorted[n]
    return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
  }
  {
    key = $1 " " $2 " " $3
    if (!(key in count)) order[++keys] = key
    n = ++count[key]
    rps[key, n] = $4; p99[key, n] = $5; errors[key] += $6; other[key] += $7
  }
  END {
    printf "%5s %6s %-8s %26s %28s %8s %8s %8s\n", "idle", "conns", "target", "requests/s", "p99 ms", "rps/min", "p99/min", "errors"
    for (k = 1; k <= keys; k++) {
      key = order[k]; split(key, part, " "); n = count[key]
      for (i = 1; i <= n; i++) { r[i] = rps[key, i]; p[i] = p99[key, i] }
      mr[key] = median(r, n); rlo = lo; rhi = hi
      mp[key] = median(p, n); plo = lo; phi = hi
      base = part[1] " " part[2] " minimal"
      printf "%5s %6s %-8s %10.0f (%6.0f-%6.0f) %10.3f (%7.3f-%7.3f) %8.2f %8.2f %8d\n", part[1], part[2], part[3],
        mr[key], rlo, rhi, mp[key], plo, phi, mr[key] / mr[base], mp[key] / mp[base], errors[key]
    }
  }
' < <(sort -s -k1,1n -k2,2n -k3,3 "$results" | awk '{ t = $3 == "minimal" ? 0 : $3 == "ping" ? 1 : 2; print t, $0 }' | sort -s -k2,2n -k3,3n -k1,1n | cut -d" " -f2-)
echo "== service log: $(wc -l <"$work/service.log") lines, $(grep -c '^\[SENTRY CONSOLE\]' "$work/service.log" || true) error reports"

# The tab engine's add-item route against the store's bare commit rate (bench/tab_engine.sh).
[ -n "${HTTP_ONLY:-}" ] || bash "$(dirname "$0")/tab_engine.sh" "$build"

# The priced catalogue listings against the store's plain product read (bench/catalogue_listing.sh).
[ -n "${HTTP_ONLY:-}" ] || bash "$(dirname "$0")/catalogue_listing.sh" "$build"
