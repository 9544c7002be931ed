#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# The processor identification through the real registry of a scratch wine
# prefix: each case writes the processor description key with `wine reg`, runs
# processor_probe and compares what it reports. The key is volatile (wine
# rebuilds it when its server starts), so the prefix's server is kept running
# for the whole test and stopped at the end.
# Usage: registry_test.sh WINE_RUN WINEPREFIX PROBE
set -eu
wine_run=$1 prefix=$2 probe=$3
key='HKLM\HARDWARE\DESCRIPTION\System\CentralProcessor\0'
export WINEARCH="${VELLUM_WINEARCH:-win32}" WINEDEBUG=-all WINEPREFIX="$prefix"

# Creates the prefix on first use; then a server of this prefix that stays up
# between the cases (and 30 s after the last one, should the test be killed
# before it stops the server), whose first program sets the session up.
"$wine_run" "$prefix" cmd /c exit 0 >/dev/null 2>&1 || true
wineserver -k 2>/dev/null || true
wineserver -w
wineserver -p30
trap 'wineserver -k 2>/dev/null || true' EXIT
"$wine_run" "$prefix" cmd /c exit 0 >/dev/null 2>&1

reg() { "$wine_run" "$prefix" reg "$@" >/dev/null 2>&1; }
# describe CLOCK NAME: sets both values of the key; "-" deletes that value.
# The key itself is wine's: it is volatile, and reg cannot create a volatile
# key, so the case without it comes last.
describe() {
  if [ "$1" = - ]; then
    reg delete "$key" /v '~MHz' /f
  else
    reg add "$key" /v '~MHz' /t REG_DWORD /d "$1" /f
  fi
  if [ "$2" = - ]; then
    reg delete "$key" /v ProcessorNameString /f
  else
    reg add "$key" /v ProcessorNameString /t REG_SZ /d "$2" /f
  fi
}
probe() { "$wine_run" "$prefix" "$probe" | tr -d '\r'; }
# field LINE NAME: the value of NAME; the name, last on the line, may hold blanks.
field() {
  if [ "$2" = name ]; then
    printf '%s\n' "$1" | sed -n 's/.* name=//p'
  else
    printf '%s\n' "$1" | sed 's/ name=.*//' | tr ' ' '\n' | sed -n "s/^$2=//p"
  fi
}

failures=0
# expect LABEL LINE FIELD=VALUE...
expect() {
  label=$1 line=$2
  shift 2
  for pair in "$@"; do
    name=${pair%%=*} want=${pair#*=}
    got=$(field "$line" "$name")
    if [ "$got" != "$want" ]; then
      echo "$label: $name is '$got', expected '$want' ($line)"
      failures=$((failures + 1))
    fi
  done
}

letters() { printf 'abcdefghijklmnopqrstuvwxyz%.0s' $(seq 1 6) | cut -c "1-$1"; }
i7='Intel(R) Core(TM) i7-4770 CPU'
count=$(getconf _NPROCESSORS_ONLN)

for clock in 0:1500 5001:1500 5000:5000 1:1 974:974; do
  describe "${clock%%:*}" "$i7"
  expect "clock ${clock%%:*}" "$(probe)" cpuid=1 clock="${clock#*:}" name="$i7" guard=1
done

# A clock value wider than 4 bytes cannot be read into 4: the default clock.
describe - "$i7"
reg add "$key" /v '~MHz' /t REG_QWORD /d 3000 /f
expect "8-byte clock" "$(probe)" clock=1500

describe 2400 -
expect "no name value" "$(probe)" clock=2400 units=0

describe 2400 "$(letters 127)"
expect "127-unit name" "$(probe)" units=127 name="$(letters 127)"
describe 2400 "$(letters 130)"
expect "130-unit name" "$(probe)" units=127 name="$(letters 127)"

# Performance classes: below 975 MHz no clock points, the weakest class and
# level 4 whatever the count; at 3675 MHz an i7-4 rates 140 x 30 points x the
# count factor (2 or more processors: at least 60 points, class 5000).
describe 974 "$i7"
expect "974 MHz" "$(probe)" rating=140 class=100 level=4
describe 3675 "$i7"
if [ "$count" -ge 2 ]; then
  expect "3675 MHz" "$(probe)" rating=140 class=5000 level=6
else
  expect "3675 MHz" "$(probe)" rating=140 class=1000 level=6
fi
# The name goes through the ANSI code page before it is rated.
describe 3000 'Intel(R) Pentium(R) Dual CPU E2180'
expect "pentium dual" "$(probe)" rating=90

reg delete "$key" /f
expect "no key" "$(probe)" cpuid=1 clock=1500 units=0 name= count="$count"

if [ "$failures" -ne 0 ]; then
  echo "registry_test: $failures checks failed"
  exit 1
fi
echo "registry_test: all cases passed ($count logical processors)"
