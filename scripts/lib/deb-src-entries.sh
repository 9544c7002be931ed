#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Prints one-line deb-src entries for the Debian mirrors in the machine's apt
# lists, deb822 (*.sources) and one-line (sources.list, *.list) alike: each
# enabled binary entry's mirror, suites and components, once each, with
# signed-by the keyring the entry names or, when it names none (or holds the
# key inline), the machine's Debian archive keyring.
# Usage: scripts/lib/deb-src-entries.sh [APT_ETC]   (default /etc/apt)
set -eu
etc=${1:-/etc/apt}
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

{
  for f in "$etc"/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # One "URI SUITE COMPONENT KEYRING" line per combination of a stanza.
    awk '
      function flush(   u, s, c, nu, ns, nc, U, S, C) {
        if (types ~ /(^|[ \t])deb([ \t]|$)/ && tolower(enabled) != "no") {
          nu = split(uris, U, /[ \t]+/); ns = split(suites, S, /[ \t]+/); nc = split(comps, C, /[ \t]+/)
          for (u = 1; u <= nu; u++) for (s = 1; s <= ns; s++) for (c = 1; c <= nc; c++)
            if (U[u] != "" && S[s] != "" && C[c] != "") print U[u], S[s], C[c], (signed ~ /^\// ? signed : "-")
        }
        types = uris = suites = comps = signed = enabled = ""; key = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ { next }   # continuation lines (an inline key)
      {
        key = tolower($1); sub(/:$/, "", key); val = $0; sub(/^[^:]*:[ \t]*/, "", val)
        sub(/[ \t]+$/, "", val)
        if (key == "types") types = val
        else if (key == "uris") uris = val
        else if (key == "suites") suites = val
        else if (key == "components") comps = val
        else if (key == "signed-by") signed = val
        else if (key == "enabled") enabled = val
      }
      END { flush() }' "$f"
  done
  for f in "$etc"/sources.list "$etc"/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '
      /^[ \t]*deb[ \t]/ {
        signed = "-"; i = 2
        if ($2 ~ /^\[/) {
          opts = ""
          for (; i <= NF; i++) { opts = opts " " $i; if ($i ~ /\]$/) { i++; break } }
          if (match(opts, /signed-by=[^ \]]+/)) signed = substr(opts, RSTART + 10, RLENGTH - 10)
        }
        uri = $i; suite = $(i + 1)
        for (c = i + 2; c <= NF && $c !~ /^#/; c++) print uri, suite, $c, (signed ~ /^\// ? signed : "-")
      }' "$f"
  done
} | awk -v keyring="$keyring" '
  $1 ~ /\/debian(-security)?(\/[0-9]+T[0-9]+Z)?\/?$/ {
    uri = $1; sub(/\/$/, "", uri)
    key = uri " " $2
    if (!(key in comps)) { order[++n] = key; signer[key] = ($4 == "-" ? keyring : $4) }
    if (index(" " comps[key] " ", " " $3 " ") == 0) comps[key] = comps[key] " " $3
  }
  END {
    for (i = 1; i <= n; i++) {
      split(order[i], k, " ")
      printf "deb-src [signed-by=%s] %s %s%s\n", signer[order[i]], k[1], k[2], comps[order[i]]
    }
  }'
