# Sourced by the bench scripts: the one way they start the service binary and know that it started (the
# C++ benches have bench/service_process.h for the same).
#
# start_service <binary> <console file> [NAME=VALUE ...]
#   Starts the binary with the settings given, its error tracker and APM addresses cleared, listening on
#   127.0.0.1:0, so that the kernel hands it a port that is free (BENCH_SERVICE_LISTEN, when set, names the
#   address instead, to try a given port by hand). Started means: the process itself holds a listening
#   socket (its descriptors matched with the listening sockets in /proc, so that another process on the same
#   port is never taken for it) and GET /ping answers 200 there, within BENCH_SERVICE_PATIENCE seconds (60).
#   Sets service_pid and service_port. When the service exits first or does not answer in time, says so
#   on stderr with its exit status and its console's last lines, stops it and returns 1.
# stop_service
#   Stops the service start_service started (SIGTERM) and waits for it.
# wrk_answered <label> <wrk output file>
#   Returns 1, saying why, when the wrk run answered no request or answered any with other than 2xx/3xx.
# listening_ports <pid>, http_status <port> <path>
#   The TCP ports a process listens on; the status of GET <path> on 127.0.0.1:<port> (0: no answer).
# unbuilt <build folder> <target> [<target> ...]
#   Prints, one a line, the targets whose binary is not in the build folder (bench targets in <build>/bench,
#   the service and the fakes in <build>/bin).
# require_built <build folder> <target> [<target> ...]
#   Returns 1, saying on stderr which target to build, when a target's binary is not in the build folder
#   (bench targets in <build>/bench, the service and the fakes in <build>/bin): `make run` and `make demo`
#   build only the service (and the fake cloud), `make build` and `make bench` build everything.
# check_service <binary> <folder>
#   Starts the binary on a store of its own in <folder> and stops it again: a bench that has work to do
#   before it needs the service (measures in process) learns at once that the service cannot start.
# Nothing here prints while it waits.

service_pid=""
service_port=""

listening_ports() {
  local pid=$1 inodes hex
  inodes=$(find "/proc/$pid/fd" -maxdepth 1 -lname 'socket:*' -printf '%l\n' 2>/dev/null |
    sed -n 's/^socket:\[\([0-9]*\)\]$/\1/p' | tr '\n' ' ')
  [ -n "$inodes" ] || return 0
  # sl local_address rem_address st ... inode: a listening socket has the state 0A.
  awk -v inodes=" $inodes" 'FNR > 1 && $4 == "0A" && index(inodes, " " $10 " ") { n = split($2, a, ":"); print a[n] }' \
    "/proc/$pid/net/tcp" "/proc/$pid/net/tcp6" 2>/dev/null |
    while read -r hex; do echo $((16#$hex)); done | sort -un
}

http_status() {
  local line=""
  { exec 3<>"/dev/tcp/127.0.0.1/$1"; } 2>/dev/null || { echo 0; return 0; }
  printf 'GET %s HTTP/1.1\r\nHost: bench\r\nConnection: close\r\n\r\n' "$2" >&3
  IFS= read -r -t 5 line <&3 || true
  exec 3>&-
  line=${line%$'\r'}
  line=${line#HTTP/1.1 }
  echo "${line%% *}" | grep -E '^[0-9]{3}$' || echo 0
}

start_service() {
  local binary=$1 console=$2 port status
  shift 2
  local patience=${BENCH_SERVICE_PATIENCE:-60}
  env -u SENTRY_DSN -u ELASTIC_APM_SERVER_URL "$@" SERVER_PORT_TESTING="${BENCH_SERVICE_LISTEN:-127.0.0.1:0}" \
    "$binary" >"$console" 2>&1 &
  service_pid=$!
  service_port=""
  local deadline=$((SECONDS + patience))
  while :; do
    if ! kill -0 "$service_pid" 2>/dev/null; then
      status=0
      wait "$service_pid" || status=$?
      echo "== the service did not start: $binary exited with status $status before it listened;" \
        "its console's last lines:" >&2
      tail -n 20 "$console" >&2
      service_pid=""
      return 1
    fi
    for port in $(listening_ports "$service_pid"); do
      if [ "$(http_status "$port" /api/onpremise/v1/ping)" = 200 ]; then
        service_port=$port
        return 0
      fi
    done
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "== the service did not start: after $patience s, $binary listened on" \
        "'$(listening_ports "$service_pid" | tr '\n' ' ')' without answering GET /ping with 200;" \
        "its console's last lines:" >&2
      tail -n 20 "$console" >&2
      stop_service
      return 1
    fi
    sleep 0.05
  done
}

stop_service() {
  [ -n "$service_pid" ] || return 0
  kill -TERM "$service_pid" 2>/dev/null || true
  wait "$service_pid" 2>/dev/null || true
  service_pid=""
  service_port=""
}

wrk_answered() {
  local label=$1 file=$2 requests other
  requests=$(awk '$2 == "requests" && $3 == "in" { print $1 }' "$file")
  other=$(awk '$1 == "Non-2xx" { print $5 }' "$file")
  if [ -z "$requests" ] || [ "$requests" -eq 0 ]; then
    echo "== $label: no request was answered (wrk said: $(head -c 300 "$file"))" >&2
    return 1
  fi
  if [ "${other:-0}" -ne 0 ]; then
    echo "== $label: $other of $requests answers were not 2xx/3xx" >&2
    return 1
  fi
}

unbuilt() {
  local build=$1 target path
  shift
  for target in "$@"; do
    case "$target" in
      onpremise-api | fake_cloud_sim) path=$build/bin/$target ;;
      *) path=$build/bench/$target ;;
    esac
    [ -x "$path" ] || echo "$target"
  done
}

require_built() {
  local build=$1 missing
  shift
  mapfile -t missing < <(unbuilt "$build" "$@")
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "== not built: ${missing[*]} (in $build); build it first: cmake --build $build --target ${missing[*]}" \
    "(or make build, which builds every bench and the service)" >&2
  return 1
}

check_service() {
  start_service "$1" "$2/check-service.log" DB_PATH="$2/check-service.db" || return 1
  stop_service
  rm -f "$2/check-service.db" "$2/check-service.db-lock" "$2/check-service.log"
}
