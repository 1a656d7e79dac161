#!/usr/bin/env bash
# Starts a private smbd on loopback for the update share tests.
#
#   samba-start.sh WORKDIR [FIRST_PORT]
#
# WORKDIR keeps what only smbd (root) reads: the configuration, passdb,
# lock/state/cache folders and the pid file. The shared folders are entered as
# the guest and the update account, which may not be able to pass through the
# folders above WORKDIR (a checkout under a 0700 home folder), so they live in
# a folder of their own under /tmp, made here and removed by samba-stop.sh;
# its path is written to WORKDIR/share-root. The shares:
#   QuorvelMS    SHARE_ROOT/share, readable by guests and by the update
#                account, holds the version history the tests put there
#   QuorvelEmpty SHARE_ROOT/empty, the same without any files
#   QuorvelDenied a share the update account may not use
# The port is the first free one from FIRST_PORT (4450) on; it is written to
# WORKDIR/port, the update account's password to WORKDIR/password. Running
# the script again while the server is up reuses it. Runs as root.
set -euo pipefail

work=${1:?usage: samba-start.sh WORKDIR [FIRST_PORT]}
first_port=${2:-4450}
account=updateuser

mkdir -p "$work"
work=$(cd "$work" && pwd)
conf=$work/smb.conf

if [ "$(id -u)" != 0 ]; then
  echo "samba-start: must run as root (smbd serves the shares as other accounts)" >&2
  exit 1
fi

if [ -f "$work/smbd.pid" ] && [ "$(ps -o comm= -p "$(cat "$work/smbd.pid")" 2>/dev/null)" = smbd ] &&
   [ -d "$(cat "$work/share-root" 2>/dev/null)" ]; then
  echo "samba-start: smbd already running on port $(cat "$work/port")"
  exit 0
fi
# Whatever an earlier run left behind (a server, a share folder) goes first.
bash "$(dirname "$0")/samba-stop.sh" "$work"

port_free() {
  ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}
port=$first_port
while ! port_free "$port"; do
  port=$((port + 1))
  if [ "$port" -gt $((first_port + 200)) ]; then
    echo "samba-start: no free port from $first_port on" >&2
    exit 1
  fi
done

share_root=$(mktemp -d /tmp/quorvel-samba-XXXXXXXX)
echo "$share_root" > "$work/share-root"
mkdir -p "$work"/{private,lock,state,cache,pid,log,ncalrpc} "$share_root"/{share,empty}
chmod 755 "$share_root" "$share_root/share" "$share_root/empty"

cat > "$conf" <<CONF
[global]
  workgroup = QUORVELTEST
  netbios name = QUORVELTEST
  server role = standalone server
  smb ports = $port
  interfaces = lo
  bind interfaces only = yes
  disable netbios = yes
  private dir = $work/private
  lock directory = $work/lock
  state directory = $work/state
  cache directory = $work/cache
  pid directory = $work/pid
  ncalrpc dir = $work/ncalrpc
  log file = $work/log/smbd.log
  log level = 1
  passdb backend = tdbsam:$work/private/passdb.tdb
  map to guest = Bad User
  guest account = nobody
  load printers = no
  printing = bsd
  printcap name = /dev/null
  disable spoolss = yes
  server min protocol = SMB2_02

[QuorvelMS]
  path = $share_root/share
  read only = yes
  guest ok = yes
  browseable = yes

[QuorvelEmpty]
  path = $share_root/empty
  read only = yes
  guest ok = yes
  browseable = yes

[QuorvelDenied]
  path = $share_root/empty
  read only = yes
  guest ok = no
  valid users = nobody
CONF

# Another fixture run may create the account at the same moment.
id "$account" >/dev/null 2>&1 || useradd -M -s /usr/sbin/nologin "$account" 2>/dev/null || id "$account" >/dev/null

# Thirteen characters like the institute's: eleven letters, a digit, a mark.
letters=$(head -c 4096 /dev/urandom | LC_ALL=C tr -dc 'a-z')
password=${letters:0:11}7!
printf '%s\n%s\n' "$password" "$password" | smbpasswd -c "$conf" -s -a "$account" >/dev/null
printf '%s' "$password" > "$work/password"
chmod 600 "$work/password"
echo "$port" > "$work/port"

for who in nobody "$account"; do
  if ! runuser -u "$who" -- test -r "$share_root/share" -a -x "$share_root/share"; then
    echo "samba-start: $who cannot enter $share_root/share" >&2
    exit 1
  fi
done

smbd -s "$conf" -D
for _ in $(seq 1 100); do
  if ! port_free "$port"; then
    cp "$work/pid/smbd.pid" "$work/smbd.pid" 2>/dev/null || true
    echo "samba-start: smbd listening on 127.0.0.1:$port"
    exit 0
  fi
  sleep 0.1
done
echo "samba-start: smbd did not come up; log follows" >&2
cat "$work/log/smbd.log" >&2 || true
exit 1
