#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# The WIC codec under wine: regsvr32 registers it and its registry entries are
# there; wic_host decodes every sample, renamed without extension, through WIC
# alone and compares it with the library's own decode; truncated and hostile
# files fail with an HRESULT; regsvr32 /u removes every entry, and WIC then
# finds no decoder.
# Usage: wic_test.sh WINE_RUN WINEPREFIX BITS VELLUMWIC_DLL WIC_HOST SAMPLES WORKDIR
#   BITS: 32 or 64, the DLL's registry view (a 32-bit DLL's classes go to the
#   32-bit view of a 64-bit system).
set -eu
wine_run=$1 prefix=$2 bits=$3 dll=$4 host=$5 samples=$6 work=$7
run() { "$wine_run" "$prefix" "$@"; }
status=0
fail() {
  echo "FAILED: $*"
  status=1
}

decoder='HKCR\CLSID\{F31CB16A-8AC2-4FD0-AFFA-FCB313E0FE62}'
instance='HKCR\CLSID\{7ED96837-96F0-4812-B211-F13C24117ED3}\Instance\{F31CB16A-8AC2-4FD0-AFFA-FCB313E0FE62}'
kindmap='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\KindMap'
thumbnails='HKCR\.vlm\ShellEx\{E357FCCD-A995-4576-B01F-234630154E96}'
# Each entry: KEY|VALUE (empty: the default value)|EXPECTED DATA.
entries="$instance|CLSID|{F31CB16A-8AC2-4FD0-AFFA-FCB313E0FE62}
$decoder|ContainerFormat|{63C499BF-045E-43F6-868A-EBA85B72CAD0}
$decoder|FileExtensions|.vlm
$decoder|MimeTypes|image/x-vellum
$decoder\\InprocServer32|ThreadingModel|Both
$decoder\\InprocServer32||vellumWic.dll
$decoder\\Formats\\{6FDDC324-4E03-4BFE-B185-3D77768DC90F}||
$decoder\\Patterns\\0|Pattern|56454C4C554D
$decoder\\Patterns\\0|Mask|FFFFFFFFFFFF
$decoder\\Patterns\\0|Length|0x6
HKCR\\.vlm|PerceivedType|image
HKCR\\.vlm|Content Type|image/x-vellum
$thumbnails||{C7657C4A-9F68-40FA-A4DF-96BC08EB3551}
$kindmap|.vlm|picture"

# query KEY VALUE: the value's line of `reg query`, empty when absent.
query() {
  if [ -z "$2" ]; then
    run reg query "$1" /ve "/reg:$bits" 2>/dev/null | tr -d '\r' | grep REG_ || true
  else
    run reg query "$1" /v "$2" "/reg:$bits" 2>/dev/null | tr -d '\r' | grep REG_ || true
  fi
}

rm -rf "$work/files"
mkdir -p "$work/files"
dllpath=$(run winepath -w "$dll" | tr -d '\r')
run regsvr32 /s "$dllpath" || fail "regsvr32 $dllpath exited with $?"

printf '%s\n' "$entries" | while IFS='|' read -r key value data; do
  line=$(query "$key" "$value")
  case "$line" in
    *REG_*"$data"*) ;;
    *)
      printf 'FAILED: after regsvr32, %s [%s] is "%s", not "%s"\n' "$key" "$value" "$line" "$data"
      echo x >> "$work/files/failed" ;;
  esac
done
[ -f "$work/files/failed" ] && status=1

for sample in "$samples"/*.vlm; do
  copy="$work/files/$(basename "$sample" .vlm)"
  cp "$sample" "$copy"
  run "$host" decode "$sample" "$copy" || fail "WIC decode of $(basename "$copy")"
done

# Samples cut inside their header or frames (animation.vlm ends with an info
# record, so its last byte is not a frame's), and files that only start like
# one.
hostile=""
for sample in "$samples"/animation.vlm "$samples"/alpha.vlm "$samples"/photo.vlm; do
  size=$(wc -c < "$sample")
  for keep in 6 21 40 $((size / 2)) $((size * 3 / 4)); do
    cut="$work/files/$(basename "$sample" .vlm)-$keep"
    head -c "$keep" "$sample" > "$cut"
    hostile="$hostile $cut"
  done
done
head -c $(($(wc -c < "$samples/photo.vlm") - 1)) "$samples/photo.vlm" > "$work/files/photo-short"
printf 'VELLUM' > "$work/files/magic-only"
{ printf 'VELLUM'; head -c 4096 /dev/zero | tr '\0' '\377'; } > "$work/files/magic-ff"
{ head -c 40 "$samples/photo.vlm"; head -c 4096 /dev/zero; } > "$work/files/header-zeros"
hostile="$hostile $work/files/photo-short $work/files/magic-only $work/files/magic-ff $work/files/header-zeros"
# shellcheck disable=SC2086
run "$host" fail $hostile || fail "a truncated or hostile file decoded without a failure"

run regsvr32 /u /s "$dllpath" || fail "regsvr32 /u exited with $?"
printf '%s\n' "$entries" | while IFS='|' read -r key value data; do
  line=$(query "$key" "$value")
  if [ -n "$line" ]; then
    printf 'FAILED: after regsvr32 /u, %s [%s] remains: %s\n' "$key" "$value" "$line"
    echo x >> "$work/files/left"
  fi
done
[ -f "$work/files/left" ] && status=1
[ -n "$(query "$decoder" ContainerFormat)$(query 'HKCR\.vlm' '')" ] && fail "keys remain"
run "$host" absent "$work/files/photo" || fail "WIC still finds a decoder after regsvr32 /u"

[ "$status" -eq 0 ] && echo "WIC codec: registered, decoded as the library decodes, unregistered"
exit "$status"
