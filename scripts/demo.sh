#!/usr/bin/env bash
# The service adopted by a fake cloud, ready to sell by hand (`make demo`): starts build/bin/fake_cloud_sim
# (the fake cloud, the registration service and the printer service on loopback, with a café's catalogue),
# then the service binary on a fresh store under var/demo/, listening on DEMO_LISTEN (127.0.0.1:8000), with
# its settings pointing at the fakes, and prints the curl steps of a first sale. The service's console is
# this terminal's; the fakes' lines (every call they receive) go to var/demo/peers.log. Ctrl-C stops both.
#
#   bash scripts/demo.sh [build-folder]      DEMO_LISTEN=127.0.0.1:8080 for another port
set -euo pipefail
build=${1:-build}
listen=${DEMO_LISTEN:-127.0.0.1:8000}
port=${listen##*:}
dir=var/demo
sim=$build/bin/fake_cloud_sim
service=$build/bin/onpremise-api
for binary in "$sim" "$service"; do
  [ -x "$binary" ] || { echo "no $binary: build it first (make demo builds both)" >&2; exit 1; }
done
rm -rf "$dir"
mkdir -p "$dir"

# The fakes run until this script ends; their first lines name their addresses, "ready" ends them. Their
# commands come through var/demo/peers.in (opened for reading and writing here, so that neither side
# waits for the other and the end of one writer's lines is no end of input).
mkfifo "$dir/peers.in"
exec 3<>"$dir/peers.in"
"$sim" >"$dir/peers.log" 2>&1 <&3 &
sim_pid=$!
trap 'kill -TERM "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 200); do
  grep -qx ready "$dir/peers.log" 2>/dev/null && break
  kill -0 "$sim_pid" 2>/dev/null || { echo "fake_cloud_sim did not start:" >&2; cat "$dir/peers.log" >&2; exit 1; }
  sleep 0.05
done
grep -qx ready "$dir/peers.log" || { echo "fake_cloud_sim did not get ready:" >&2; cat "$dir/peers.log" >&2; exit 1; }
value() { awk -v key="$1" '$1 == key { print $2; exit }' "$dir/peers.log"; }
settings=$(awk '$1 == "settings" { $1 = ""; print substr($0, 2); exit }' "$dir/peers.log")
employee=$(value employee)
table=$(value table)
product=$(value product)
cash=$(value payment_type)
# The steps reach the service where it listens: a host of every interface (":8000", "0.0.0.0:8000",
# "[::]:8000") is reached on loopback.
host=${listen%:*}
case "$host" in
  "" | 0.0.0.0) host=127.0.0.1 ;;
  "[::]") host="[::1]" ;;
esac

cat <<STEPS
== the fakes (var/demo/peers.log):
$(sed -n '/^ready$/q;p' "$dir/peers.log" | sed 's/^/   /')
== the service: $settings DB_PATH=$dir/bolt.db SERVER_PORT_TESTING=$listen $service
== a first sale, from another terminal in this folder (jq only makes the answers easier to read):
   port=$port
   api=http://$host:\$port/api/onpremise/v1
   ana='User: $employee'
   curl -s \$api/register/name      # registers: "registered":true
   curl -s \$api/register/check     # adopted; the catalogue downloads: {"adopted":true}
   curl -s \$api/register/name      # "successful_first_download":true
   curl -s -H "\$ana" \$api/products/ | jq -c '.[] | {id, name, price}'
   # a bill on table 1: the answer holds the table and its bills, the new one last
   bill=\$(curl -s -H "\$ana" \$api/bills/$table/new | jq -r '.bills[-1].uuid')
   # the espresso onto it: the answer is {"bill": ..., "item_uuid": ...}
   total=\$(curl -s -X POST -H "\$ana" -d '{}' \$api/bills/\$bill/$product | jq '.bill.total_price')
   # paid in cash: the answer lists the bill's payments
   curl -s -X POST -H "\$ana" -d "{\"bill_uuid\":\"\$bill\",\"payment_type_id\":\"$cash\",\"amount\":\$total}" \\
     \$api/payment_types/process_payment
   # issued: signed, numbered, sent to the cloud, printed (see $dir/peers.log)
   curl -s -X POST -H "\$ana" \$api/finish_orders/\$bill/$employee
== without the cloud: echo "cloud stop" > $dir/peers.in (and "cloud start" to bring it back); the
   registration and printer services stay up, and the service sells on
== Ctrl-C stops the service and the fakes.
STEPS

# Not exec: the trap stops the fakes once the service has ended.
set +e
env $settings DB_PATH="$dir/bolt.db" SERVER_PORT_TESTING="$listen" "$service"
