#!/bin/sh
# Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
# Makes, uses and removes a minimal Debian 12 root (debootstrap, variant
# minbase) holding a clone of this repository in /root/src, to run the
# README's commands as on a fresh machine. Needs root and debootstrap.
#
#   fresh-root.sh create DIR [--apt-style deb822|oneline|duplicated] [--rev REV]
#       debootstrap into DIR from the first Debian mirror of this machine's
#       apt lists, write the root's apt lists in the chosen style, and clone
#       the repository at REV (default HEAD, committed work only) into
#       DIR/root/src.
#         deb822      /etc/apt/sources.list.d/debian.sources only (default;
#                     as container images have it)
#         oneline     a one-line /etc/apt/sources.list with deb-src lines (as
#                     an installed system has it)
#         duplicated  both, the same mirror twice: sources.list without
#                     signed-by and debian.sources with Signed-By (apt
#                     accepts it with a warning)
#   fresh-root.sh run DIR CMD...
#       run CMD in DIR/root/src inside the root, with /proc, /sys, /dev,
#       /dev/pts and /dev/shm mounted for the run and unmounted after it,
#       a clean environment (http_proxy and https_proxy kept), JOBS set and
#       the processors limited; a second run in the same root waits for the
#       first.
#   fresh-root.sh destroy DIR
#       end the processes still running in the root, unmount whatever is
#       still mounted below DIR and delete it.
#
# Environment: FRESH_ROOT_CPUS (default 0,1) the processors of `run`, and
# JOBS (default: their number); FRESH_ROOT_CACHE a directory where
# debootstrap keeps the base system's packages between roots (default: none,
# every root downloads them).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
marker=.vellum-fresh-root
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

usage() {
  sed -n '7,32s/^# \{0,1\}//p' "$0" >&2
  exit 64
}

die() {
  echo "fresh-root.sh: $*" >&2
  exit 1
}

# The first enabled Debian mirror of this machine's lists (deb822 or
# one-line), without a trailing slash.
machine_mirror() {
  {
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      awk '
        /^[ \t]*#/ { next }
        /^[ \t]*$/ { if (deb && uri != "" && enabled != "no") print uri; deb = 0; uri = enabled = ""; next }
        tolower($1) == "types:" && / deb( |$)/ { deb = 1 }
        tolower($1) == "uris:" { uri = $2 }
        tolower($1) == "enabled:" { enabled = $2 }
        END { if (deb && uri != "" && enabled != "no") print uri }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      sed -n -E 's/^[[:space:]]*deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([^[:space:]]+).*/\2/p' "$f"
    done
  } | grep -E '/debian/?$' | sed 's:/$::' | head -n 1
}

# Writes the root's apt lists for STYLE, from MIRROR (its security archive
# taken beside it, as deb.debian.org has it).
write_lists() {
  root=$1 style=$2 mirror=$3
  security="${mirror%/debian}/debian-security"
  apt="$root/etc/apt"
  rm -f "$apt/sources.list" "$apt/sources.list.d/"*
  oneline() {
    types=$1
    for t in $types; do
      echo "$t $mirror bookworm main"
      echo "$t $mirror bookworm-updates main"
      echo "$t $security bookworm-security main"
    done > "$apt/sources.list"
  }
  deb822() {
    cat > "$apt/sources.list.d/debian.sources" <<EOT
Types: deb
URIs: $mirror
Suites: bookworm bookworm-updates
Components: main
Signed-By: $keyring

Types: deb
URIs: $security
Suites: bookworm-security
Components: main
Signed-By: $keyring
EOT
  }
  case "$style" in
    deb822) deb822 ;;
    oneline) oneline "deb deb-src" ;;
    duplicated) oneline deb; deb822 ;;
    *) die "unknown apt style '$style' (deb822, oneline or duplicated)" ;;
  esac
}

check_root_dir() {
  [ -f "$1/$marker" ] || die "$1 is not a root made by fresh-root.sh create"
}

# Ends the processes still running inside the root DIR (a wineserver left
# behind, a command whose run was killed): those whose root directory is it.
end_processes_in() {
  dir=$(realpath -m "$1")
  for signal in TERM KILL; do
    pids=""
    for p in /proc/[0-9]*; do
      [ "$(readlink "$p/root" 2>/dev/null)" = "$dir" ] && pids="$pids ${p#/proc/}"
    done
    [ -n "$pids" ] || return 0
    # shellcheck disable=SC2086
    kill -s "$signal" $pids 2>/dev/null || true
    sleep 1
  done
}

# Unmounts every mount point at or below DIR, deepest first.
unmount_below() {
  dir=$(realpath -m "$1")
  awk -v d="$dir" '$2 == d || index($2, d "/") == 1 { print $2 }' /proc/self/mounts |
    sort -r | while read -r m; do
      umount "$m" 2>/dev/null || umount -l "$m"
    done
}

cmd=${1:-}
[ $# -ge 2 ] || usage
dir=$2
shift 2
[ "$(id -u)" -eq 0 ] || die "needs root (debootstrap, chroot and mount)"

case "$cmd" in
  create)
    style=deb822 rev=HEAD
    while [ $# -gt 0 ]; do
      case "$1" in
        --apt-style) style=${2:?}; shift 2 ;;
        --rev) rev=${2:?}; shift 2 ;;
        *) usage ;;
      esac
    done
    case "$style" in deb822|oneline|duplicated) ;; *) usage ;; esac
    command -v debootstrap >/dev/null || die "debootstrap is not installed (apt-get install debootstrap)"
    [ ! -e "$dir" ] || [ -z "$(ls -A "$dir")" ] || die "$dir exists and is not empty"
    mirror=$(machine_mirror)
    [ -n "$mirror" ] || die "no Debian mirror in this machine's apt lists"
    commit=$(git -C "$here" rev-parse --verify "$rev^{commit}")
    mkdir -p "$dir"
    touch "$dir/$marker"
    set --
    if [ -n "${FRESH_ROOT_CACHE:-}" ]; then
      mkdir -p "$FRESH_ROOT_CACHE"
      set -- --cache-dir="$(realpath "$FRESH_ROOT_CACHE")"
    fi
    echo "fresh-root.sh: debootstrap bookworm from $mirror into $dir" >&2
    debootstrap --variant=minbase "$@" bookworm "$dir" "$mirror" >"$dir.debootstrap.log" 2>&1 ||
      { tail -n 20 "$dir.debootstrap.log" >&2; die "debootstrap failed (log: $dir.debootstrap.log)"; }
    rm -f "$dir.debootstrap.log"
    write_lists "$dir" "$style" "$mirror"
    git clone -q --no-hardlinks "$here" "$dir/root/src"
    git -C "$dir/root/src" checkout -q --detach "$commit"
    echo "fresh-root.sh: $dir ready ($style apt lists, /root/src at $(git -C "$here" rev-parse --short "$commit"))" >&2
    ;;
  run)
    check_root_dir "$dir"
    [ $# -gt 0 ] || usage
    cpus=${FRESH_ROOT_CPUS:-0,1}
    jobs=${JOBS:-$(taskset -c "$cpus" nproc)}
    # One run at a time: the mounts are the run's own, and a second run
    # would unmount them under the first.
    exec 8<"$dir/$marker"
    if ! flock -n 8; then
      echo "fresh-root.sh: another run is using $dir; waiting for it" >&2
      flock 8
    fi
    trap 'unmount_below "$dir"' EXIT
    trap 'exit 130' INT TERM
    mount -t proc proc "$dir/proc"
    mount -t sysfs sysfs "$dir/sys"
    # Private binds, so that nothing mounted below them reaches the
    # machine's own /dev.
    mount --bind /dev "$dir/dev"
    mount --make-private "$dir/dev"
    mount --bind /dev/pts "$dir/dev/pts"
    mount --make-private "$dir/dev/pts"
    if [ -d /dev/shm ]; then
      mount -t tmpfs tmpfs "$dir/dev/shm"
    fi
    cp -L /etc/resolv.conf "$dir/etc/resolv.conf"
    status=0
    taskset -c "$cpus" chroot "$dir" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" \
      LANG=C.UTF-8 PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      JOBS="$jobs" ${http_proxy:+http_proxy="$http_proxy"} ${https_proxy:+https_proxy="$https_proxy"} \
      /bin/sh -c 'cd /root/src && exec "$@"' sh "$@" || status=$?
    exit $status
    ;;
  destroy)
    [ -e "$dir" ] || exit 0
    check_root_dir "$dir"
    end_processes_in "$dir"
    unmount_below "$dir"
    if awk -v d="$(realpath -m "$dir")" 'index($2, d) == 1 { found = 1 } END { exit !found }' /proc/self/mounts; then
      die "$dir still has mounts; not deleting it"
    fi
    rm -rf --one-file-system "$dir"
    ;;
  *) usage ;;
esac
