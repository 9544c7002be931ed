# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Sourced. remove_old_apt_lists deletes the source lists that earlier versions
# of fetch-debian-source.sh added to /etc/apt/sources.list.d
# (vellum-deb-src.list and .sources, known by their first line): next to the
# machine's own lists they could make every apt command fail. Needs root (or
# sudo) only when there is such a file.
remove_old_apt_lists() {
  for old in /etc/apt/sources.list.d/vellum-deb-src.list /etc/apt/sources.list.d/vellum-deb-src.sources; do
    [ -f "$old" ] || continue
    head -n 1 "$old" | grep -q "added by vellumDecoder's build" || continue
    if [ "$(id -u)" -eq 0 ]; then
      sudo=""
    elif command -v sudo >/dev/null 2>&1; then
      sudo=sudo
    else
      echo "$(basename "$0"): $old was left by an earlier version of the build; please delete it (as root)" >&2
      continue
    fi
    echo "$(basename "$0"): removing $old, left by an earlier version of the build" >&2
    $sudo rm -f "$old"
  done
}
