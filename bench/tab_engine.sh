#!/usr/bin/env bash
# The tab engine under load: wrk re-adds one product to one bill (the quantity-raise path: the bill read, one
# store change that also stores the repriced bill, a journal event written in a shared round) on the shipped
# service binary with the cloud disconnected, interleaved with the store's bare durable commit rate on the
# same disk (begin, put of a bill-sized record, commit).
#
#   bash bench/tab_engine.sh [build-folder]     rounds: TAB_ROUNDS (3) of WRK_DURATION (10s), 64 connections
set -euo pipefail
build=${1:-build}
service=$(realpath "$build/bin/onpremise-api")
helper=$(realpath "$build/bench/tab_bench")
rounds=${TAB_ROUNDS:-3}
duration=${WRK_DURATION:-10s}
seconds=${duration%s}
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
service_pid=""
cleanup() {
  if [ -n "$service_pid" ]; then
    kill -TERM "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

read -r _ employee _ product < <("$helper" seed "$work/bolt.db")
port=$((20000 + RANDOM % 30000))
env -u SENTRY_DSN -u ELASTIC_APM_SERVER_URL DB_PATH="$work/bolt.db" SERVER_PORT_TESTING="127.0.0.1:$port" \
  "$service" >"$work/service.log" 2>"$work/service.err" &
service_pid=$!
bill=""
for _ in $(seq 1 200); do
  bill=$("$helper" open "$port" "$employee" "$product" 2>"$work/open.err") && break
  sleep 0.05
done
[ -n "$bill" ] || { echo "the service did not open a bill"; cat "$work/open.err" "$work/service.err"; exit 1; }

target="http://127.0.0.1:$port/api/onpremise/v1/bills/$bill/$product"
printf 'wrk.method = "POST"\nwrk.body = "{}"\nwrk.headers["Content-Type"] = "application/json"\nwrk.headers["User"] = "%s"\n' \
  "$employee" >"$work/add.lua"

results=()
for round in $(seq 1 "$rounds"); do
  wrk -t4 -c64 -d"$duration" --latency -s "$work/add.lua" "$target" >"$work/wrk.txt" 2>&1 || true
  read -r rps p99 other < <(awk '
    function ms(v) {
      if (v ~ /us$/) { sub(/us$/, "", v); return v / 1000 }
      if (v ~ /ms$/) { sub(/ms$/, "", v); return v + 0 }
      if (v ~ /s$/)  { sub(/s$/, "", v);  return v * 1000 }
      return v
    }
    $1 == "Requests/sec:" { rps = $2 }
    $1 == "99%" { p99 = ms($2) }
    $1 == "Non-2xx" { other = $5 }
    END { printf "%.0f %.3f %d\n", rps, p99, other }' "$work/wrk.txt")
  read -r _ commits < <("$helper" commits "$work" "$seconds")
  results+=("$rps $p99 $other $commits")
  echo "round $round: add item $rps requests/s, p99 $p99 ms, $other non-2xx; bare commits $commits/s"
done

printf '%s\n' "${results[@]}" | awk '
  { rps[NR] = $1; p99[NR] = $2; commits[NR] = $4; ratio[NR] = $1 / $4 }
  function median(a, n,   i, j, t, b) {
    for (i = 1; i <= n; i++) b[i] = a[i]
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (b[j] < b[i]) { t = b[i]; b[i] = b[j]; b[j] = t }
    return b[int((n + 1) / 2)]
  }
  function lo(a, n,   i, m) { m = a[1]; for (i = 2; i <= n; i++) if (a[i] < m) m = a[i]; return m }
  function hi(a, n,   i, m) { m = a[1]; for (i = 2; i <= n; i++) if (a[i] > m) m = a[i]; return m }
  END {
    printf "== add item (64 connections) median (min-max) of %d rounds\n", NR
    printf "requests/s %.0f (%.0f-%.0f), p99 %.2f ms (%.2f-%.2f), bare commits/s %.0f (%.0f-%.0f), ratio %.2f (%.2f-%.2f)\n",
      median(rps, NR), lo(rps, NR), hi(rps, NR), median(p99, NR), lo(p99, NR), hi(p99, NR),
      median(commits, NR), lo(commits, NR), hi(commits, NR), median(ratio, NR), lo(ratio, NR), hi(ratio, NR)
  }'
echo "== service log: $(grep -c '^\[SENTRY CONSOLE\]' "$work/service.log" || true) error reports"
