#!/usr/bin/env bash
# The priced catalogue listings against the store's plain product read, on a catalogue of 2,000 products
# with 5 option groups of 8 options each, 10 price lists and 100 modificators (bench/catalogue_listing_bench.cpp).
#
# In process, interleaved in rounds: the store's GetProducts (records decoded, nothing else: the
# baseline), the controller's GetProducts and GetSupergroupDisplayGroups (sorted and priced now). Then,
# when wrk is at hand, the shipped service binary on the same store: GET /products/ and
# GET /products/supergroup_display_groups, one connection, interleaved in rounds, with the mean time per
# request beside the in-process baseline. The goal: the listings within 3 times the baseline; each
# route's median ratio over the rounds is printed with its verdict. The service takes a port the kernel
# hands it (bench/service.sh) and is started once before the in-process measures, so that one that cannot
# start fails the bench at once; a service that does not start, or a route run that answers no request or
# any with other than 2xx, fails the bench.
#
#   bash bench/catalogue_listing.sh [build-folder]
#   needs the targets catalogue_listing_bench and onpremise-api (make build builds both)
#   rounds: CATALOGUE_ROUNDS (5) of CATALOGUE_SECONDS (2) per measure in process, WRK_DURATION (5s) per route
set -euo pipefail
build=${1:-build}
rounds=${CATALOGUE_ROUNDS:-5}
seconds=${CATALOGUE_SECONDS:-2}
duration=${WRK_DURATION:-5s}
goal=3

source "$(dirname "$0")/service.sh"
require_built "$build" catalogue_listing_bench onpremise-api
helper=$(realpath "$build/bench/catalogue_listing_bench")
service=$(realpath "$build/bin/onpremise-api")
work=$(mktemp -d)
cleanup() {
  stop_service
  rm -rf "$work"
}
trap cleanup EXIT

routes=1
if ! command -v wrk >/dev/null; then
  routes=""
else
  check_service "$service" "$work"
fi

"$helper" seed "$work/bolt.db"
echo "== in process"
"$helper" measure "$work/bolt.db" "$rounds" "$seconds" | tee "$work/inproc.txt"

if [ -z "$routes" ]; then
  echo "== routes: skipped (no wrk)"
  exit 0
fi
baseline=$(awk '$1 == "store" && $2 == "GetProducts" { print $3 }' "$work/inproc.txt" | tail -1)
start_service "$service" "$work/service.log" DB_PATH="$work/bolt.db"
port=$service_port

echo "== routes of the service binary (1 connection), mean per request, and its ratio to the in-process baseline ($baseline ms)"
for round in $(seq 1 "$rounds"); do
  line="round $round:"
  for route in /products/ /products/supergroup_display_groups; do
    wrk -t1 -c1 -d"$duration" "http://127.0.0.1:$port/api/onpremise/v1$route" >"$work/wrk.txt" 2>&1 || true
    wrk_answered "GET $route (round $round)" "$work/wrk.txt"
    read -r mean non2xx < <(awk '
      function ms(v) {
        if (v ~ /us$/) { sub(/us$/, "", v); return v / 1000 }
        if (v ~ /ms$/) { sub(/ms$/, "", v); return v + 0 }
        if (v ~ /s$/)  { sub(/s$/, "", v);  return v * 1000 }
        return v
      }
      $1 == "Latency" { mean = ms($2) }
      $1 == "Non-2xx" { other = $5 }
      END { printf "%.2f %d\n", mean, other }' "$work/wrk.txt")
    ratio=$(awk -v a="$mean" -v b="$baseline" 'BEGIN { printf "%.2f", a / b }')
    echo "$route $ratio" >>"$work/ratios.txt"
    line="$line $route $mean ms (ratio $ratio, $non2xx non-2xx);"
  done
  echo "$line"
done

echo "== the routes' ratio to the in-process baseline, median (min-max) of the rounds"
for route in /products/ /products/supergroup_display_groups; do
  awk -v route="$route" -v goal="$goal" '
    $1 == route { r[++n] = $2 }
    END {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && r[j - 1] > r[j]; j--) { t = r[j]; r[j] = r[j - 1]; r[j - 1] = t }
      median = n % 2 ? r[(n + 1) / 2] : (r[n / 2] + r[n / 2 + 1]) / 2
      printf "%s %.2f (%.2f-%.2f)  goal: within %dx — %s\n", route, median, r[1], r[n], goal, median <= goal ? "met" : "missed"
    }' "$work/ratios.txt"
done
