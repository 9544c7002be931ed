#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Runs every `vellum encode` line of the tool page's (docs/tool.md) "make
# your own file" section, on inputs of the names it uses (copies of the encode test
# inputs), and checks that each writes a file the tool can decode.
# Usage: readme_recipes_test.sh VELLUM PAGE INPUTS_DIR
set -eu
vellum=$(realpath "$1") readme=$2 inputs=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$inputs/photo.jpg" "$work/photo.jpg"
cp "$inputs/alpha.png" "$work/logo.png"
cp "$inputs/anim.gif" "$work/clip.gif"
cp "$inputs/synthetic.png" "$work/drawing.png"
cp "$inputs/clip.y4m" "$work/video.y4m"
for k in 1 2 3; do cp "$inputs/synthetic.png" "$work/f$k.png"; done

sed -n '/<!-- make-your-own/,/<!-- end make-your-own/p' "$readme" |
  grep '^vellum encode ' | sed 's/  *#.*$//' >"$work/recipes"
count=$(wc -l <"$work/recipes")
if [ "$count" -lt 6 ]; then
  echo "readme_recipes_test.sh: found $count recipes in $readme, expected 6" >&2
  exit 1
fi
cd "$work"
while read -r line; do
  out=$(echo "$line" | sed 's/.* -o \([^ ]*\).*/\1/')
  echo "+ $line"
  # shellcheck disable=SC2086 # the recipe's words are the arguments
  "$vellum" ${line#vellum } </dev/null
  "$vellum" decode "$out" --all -o "$out.png" >/dev/null
done <"$work/recipes"
