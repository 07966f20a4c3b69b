#!/usr/bin/env bash
# Runs a command as on a machine beside a load test: in a network namespace of its own, with every port
# that the kernel gives outgoing connections first (the even ones of its range) held by a connection in
# TIME-WAIT, for as long as the command runs. A listener that needs a port next to one the kernel handed
# it then finds that port taken, as it does there more often than not.
#
#   sudo scripts/time-wait-churn.sh ctest --test-dir build -R 'DOMS|GasStation' --output-on-failure
#
# Needs root (a network namespace). Nothing outside the namespace sees the connections, and they end with
# it. The command's exit status is the script's.
set -euo pipefail

if [[ ${1:-} != --inside ]]; then
  (($# > 0)) || { echo "usage: $0 <command...>" >&2; exit 2; }
  exec unshare --net "$0" --inside "$@"
fi
shift
ip link set lo up

# The churn: connects to a listener of its own and closes first, which leaves its side in TIME-WAIT; a
# connection the kernel put on an odd port is reset instead (no TIME-WAIT), so those stay free for the
# command's listeners. It goes on for the command's whole run: each TIME-WAIT ends after a minute and is
# made again.
ready=$(mktemp)
python3 - "$ready" <<'EOF' &
import collections, socket, struct, sys, time
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 0))
server.listen(1024)
low, high = map(int, open("/proc/sys/net/ipv4/ip_local_port_range").read().split())
even = len([p for p in range(low, high + 1) if p % 2 == 0])
held = {}  # even port -> when its TIME-WAIT ends
ending = collections.deque()  # (when, port) in the order they were made
announced = False
while True:
    now = time.monotonic()
    while ending and ending[0][0] < now:
        until, port = ending.popleft()
        if held.get(port) == until:
            del held[port]
    if len(held) >= even:
        if not announced:
            open(sys.argv[1], "w").write(f"{len(held)} even ports of {low}-{high} in TIME-WAIT\n")
            announced = True
        time.sleep(0.05)
        continue
    client = socket.socket()
    try:
        client.connect(server.getsockname())
    except OSError:
        client.close()
        time.sleep(0.01)
        continue
    accepted, _ = server.accept()
    port = client.getsockname()[1]
    if port % 2:
        client.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    else:
        held[port] = now + 59
        ending.append((held[port], port))
    client.close()
    accepted.close()
EOF
churn=$!
trap 'kill "$churn" 2>/dev/null; rm -f "$ready"' EXIT
for _ in $(seq 600); do
  [[ -s $ready ]] && break
  kill -0 "$churn" || exit 1
  sleep 0.1
done
[[ -s $ready ]] || { echo "time-wait-churn: the churn did not fill the range" >&2; exit 1; }
cat "$ready"
echo "TIME-WAIT sockets: $(ss -tan state time-wait | tail -n +2 | wc -l)"
status=0
"$@" || status=$?
exit "$status"
