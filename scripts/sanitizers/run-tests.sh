#!/usr/bin/env bash
# Runs every test of a sanitizer tree (`make asan`, `make tsan`) with its sanitizer's options and the
# suppression files beside this script, then lists what the sanitizer reported.
#
#   run-tests.sh <tree> <address|thread> <ctest jobs> <timeout per test, s>
#
# The options travel in the environment, which the tests hand on to the service binary and the fake peers
# they start. Every process writes its reports to <tree>/sanitizer-reports/report.<program>.<pid>. A first
# finding ends its process (halt_on_error) with exit status 23, which no process of ours ends with of its
# own accord, so it fails the test where it happens: the service binary, which the tests stop in order,
# runs LeakSanitizer's check before it exits and so fails the test that started it. A child that a test
# kills (a crash test) never gets to fail that test: its findings are only seen in its report. The run
# fails when a test fails or any report was written. Options of your own in ASAN_OPTIONS, LSAN_OPTIONS,
# UBSAN_OPTIONS or TSAN_OPTIONS come after these and win (halt_on_error=0 lets a process go on and report
# everything).
set -euo pipefail

tree=$1
sanitizer=$2
jobs=$3
timeout=$4
here=$(cd "$(dirname "$0")" && pwd)
reports=$(cd "$tree" && pwd)/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"

common="halt_on_error=1:exitcode=23:log_path=$reports/report:log_exe_name=1"
case $sanitizer in
  address)
    export ASAN_OPTIONS="$common:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
    export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    export UBSAN_OPTIONS="$common:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
    ;;
  thread)
    export TSAN_OPTIONS="$common:suppressions=$here/tsan.supp:print_suppressions=0:second_deadlock_stack=1${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
    ;;
  *)
    echo "run-tests.sh: the sanitizer is address or thread, not \"$sanitizer\"" >&2
    exit 2
    ;;
esac

status=0
ctest --test-dir "$tree" --output-on-failure -j "$jobs" --timeout "$timeout" || status=$?

# A report file holds findings, or only what a process says at its end (print_suppressions=1).
shopt -s nullglob
mapfile -t found < <(grep -l -E '^SUMMARY:|ERROR:|FATAL|CHECK failed' "$reports"/report.* 2>/dev/null || true)
if ((${#found[@]} > 0)); then
  echo
  echo "Sanitizer reports: ${#found[@]} file(s) with findings in $reports"
  for f in "${found[@]}"; do
    echo "  $(basename "$f"): $(grep -m1 -E '^SUMMARY:|ERROR:|FATAL|CHECK failed' "$f")"
  done
  echo "Distinct findings (count, summary):"
  grep -h '^SUMMARY:' "${found[@]}" | sort | uniq -c | sort -rn || true
  ((status != 0)) || status=1
fi
exit "$status"
