#!/usr/bin/env bash
# Test fixture: a small file system that the tests can fill up.
#   tmpfs-fixture.sh setup DIR SIZE    mount an empty tmpfs of SIZE (e.g. 4m) on DIR
#   tmpfs-fixture.sh cleanup DIR       unmount it and remove DIR
# Runs as root (mount needs it). Touches nothing outside DIR.
set -euo pipefail
action=${1:?usage: tmpfs-fixture.sh setup DIR SIZE | cleanup DIR}
dir=${2:?usage: tmpfs-fixture.sh setup DIR SIZE | cleanup DIR}

case $action in
  setup)
    size=${3:?usage: tmpfs-fixture.sh setup DIR SIZE}
    [[ $(id -u) == 0 ]] || { echo "tmpfs-fixture: mounting needs root" >&2; exit 1; }
    mkdir -p "$dir"
    if mountpoint -q "$dir"; then umount "$dir"; fi
    mount -t tmpfs -o "size=$size,mode=0755" quorvel-full-disk "$dir"
    ;;
  cleanup)
    if mountpoint -q "$dir"; then umount "$dir"; fi
    rmdir "$dir" 2>/dev/null || true
    ;;
  *)
    echo "usage: tmpfs-fixture.sh setup DIR SIZE | cleanup DIR" >&2
    exit 2
    ;;
esac
