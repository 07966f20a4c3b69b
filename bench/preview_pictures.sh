#!/usr/bin/env bash
# Pictures of every report preview, for people to look at (not run by CI or `make bench`).
#
# Runs the real server over a seeded store with the fake cloud (bench/preview_pictures_bench.cpp; its
# names hold & < > " ' on purpose), fetches every preview of "/printout_preview", wraps each fragment in a
# page with a small stylesheet of the classes the front ends style, and renders the page to a PNG with
# headless Chromium (installed from Debian's "chromium" package when missing). A preview that does not
# answer 200 fails the script after the others were tried. The labels are the service's message texts in
# the register's language: PREVIEW_LANGUAGE (sl, en, hr, ar or de; sl when unset).
#
#   [PREVIEW_LANGUAGE=en] bash bench/preview_pictures.sh [build-folder] [output-folder]
#       default build, build/preview_pictures/<language>; needs the target preview_pictures_bench
set -euo pipefail
language=${PREVIEW_LANGUAGE:-sl}
build=${1:-build}
out=${2:-$build/preview_pictures/$language}
source "$(dirname "$0")/service.sh"
require_built "$build" preview_pictures_bench
helper=$(realpath "$build/bench/preview_pictures_bench")

if ! command -v chromium >/dev/null; then
  apt-get update
  apt-get install -y --no-install-recommends chromium
fi
mkdir -p "$out"
out=$(realpath "$out")

coproc SERVICE { "$helper" serve "$language"; }
service_in=${SERVICE[1]}
cleanup() { exec {service_in}>&- 2>/dev/null || true; wait 2>/dev/null || true; }
trap cleanup EXIT
# The service's own console lines come first; its address line starts with "port".
port=""
while read -r word a _ b <&"${SERVICE[0]}"; do
  if [ "$word" = port ]; then
    port=$a
    user=$b
    break
  fi
done
[ -n "$port" ] || { echo "the service did not start"; exit 1; }
base="http://127.0.0.1:$port/api/onpremise/v1/printout_preview"

dates=2024-05-09/2024-05-09
paths=(
  end_of_day_turnover/$dates
  payment_types_employee_turnover/business_unit/$dates
  categories_turnover/$dates
  reversal_bills_turnover/$dates
  issued_bills_with_notes/$dates
  issued_bills_with_invoice_notes/$dates
  bills_with_discounts/$dates
  payment_types_turnover/business_unit/$dates
  cash_register_turnover/business_unit/$dates
  inventory_sheet
  payment_types_together/$dates
  employee_time/$dates
  employees_time/$dates
  stock/current
  stock/day
  reconciliation/acquirer_reconciliation
  reconciliation/sale_reconciliation
  returnable_packaging_payment_types_turnover/business_unit
  returnable_packaging_status
  most_sold_product_by_employee/$dates
  employee_schedule/2024-05-07
  all_employees_schedule/2024-05-07
  open_tables/all
  open_tables
  tip_amount_by_cash_registers/business_unit/$dates
  tip_amount_by_employee/business_unit/$dates
  my_tip/business_unit/$dates
  bills_with_tips/$dates
)

style='body { font-family: sans-serif; margin: 24px; width: 900px; }
.ft0 { font-size: 11px; } .ft1 { font-size: 12px; } .ft2 { font-size: 14px; } .ft3 { font-size: 16px; }
.ft4 { font-size: 18px; } .ft5 { font-size: 20px; } .ft6 { font-size: 24px; }
.bold { font-weight: bold; } .left { text-align: left; } .center { text-align: center; } .right { text-align: right; }
table { border-collapse: collapse; table-layout: fixed; width: 100%; margin: 4px 0; }
th, td { border: 1px solid #bbb; padding: 3px 6px; text-align: left; overflow-wrap: anywhere; } th { background: #eee; }
td.bold { font-weight: bold; background: #f6f6f6; }'

failed=0
for path in "${paths[@]}"; do
  name=${path//\//_}
  status=$(curl -s -o "$out/$name.fragment" -w '%{http_code}' -H "User: $user" "$base/$path" || true)
  if [ "$status" != 200 ]; then
    echo "FAIL $path: $status $(cat "$out/$name.fragment")"
    failed=1
    continue
  fi
  {
    printf '<!DOCTYPE html><html><head><meta charset="utf-8"><title>%s</title><style>%s</style></head><body>' \
      "$path" "$style"
    cat "$out/$name.fragment"
    printf '</body></html>\n'
  } >"$out/$name.html"
  chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=960,1400 \
    --screenshot="$out/$name.png" "file://$out/$name.html" >/dev/null 2>&1
  echo "ok   $path -> $out/$name.png"
done
exit "$failed"
