#!/bin/sh
# check_data_lookup.sh ROOT: scripts/shared-data and scripts/demo copied into a scratch
# checkout. The shared data is found beside the checkout or through HOLDRIX_SHARED_DATA and
# nowhere else (not in another folder of the machine that happens to hold it); the demo
# stops before it installs or builds anything when record 100 is missing, saying where the
# records come from. The scratch checkout has no bootstrap: a demo that went past the check
# fails there instead of installing.
set -u
root=${1:?usage: check_data_lookup.sh ROOT}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/checkout/scripts"
cp "$root/scripts/shared-data" "$root/scripts/demo" "$scratch/checkout/scripts/"
lookup="$scratch/checkout/scripts/shared-data"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# expect CODE OUTPUT [VAR=VALUE]: a run of shared-data with the environment given.
expect() {
  code=$1 wanted=$2
  shift 2
  got=$(env -u HOLDRIX_SHARED_DATA "$@" "$lookup")
  status=$?
  [ "$status" = "$code" ] || fail "shared-data $* exited $status, not $code"
  [ "$got" = "$wanted" ] || fail "shared-data $* printed '$got', not '$wanted'"
}

expect 1 ""
mkdir -p "$scratch/shared/data/mitdb" "$scratch/elsewhere/mitdb" "$scratch/empty"
expect 0 "$scratch/shared/data"
expect 0 "$scratch/elsewhere" HOLDRIX_SHARED_DATA="$scratch/elsewhere"
# A folder named by the variable is the only one looked at.
expect 1 "" HOLDRIX_SHARED_DATA="$scratch/empty"

# The demo with mitdb/ there but record 100 missing.
err="$scratch/demo.err"
env -u HOLDRIX_SHARED_DATA "$scratch/checkout/scripts/demo" >/dev/null 2>"$err" </dev/null
status=$?
[ "$status" = 1 ] || fail "demo without record 100 exited $status, not 1: $(cat "$err")"
for text in "$scratch/checkout/../shared/data/mitdb/ must hold 100.hea, 100.dat and 100.atr" \
            "MIT-BIH Arrhythmia Database" "PhysioNet" "HOLDRIX_SHARED_DATA"; do
  grep -qF "$text" "$err" || fail "the demo's message does not say \"$text\": $(cat "$err")"
done
[ ! -e "$scratch/checkout/build" ] || fail "the demo made a build folder before its check"

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "shared-data and the demo's check: as expected"
