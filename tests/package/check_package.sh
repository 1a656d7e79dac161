#!/usr/bin/env bash
# Builds the Debian package from the build tree, unpacks it into a scratch
# root and runs the installed programs from there, the way a workstation
# would after installing it; then lets the Debian tools judge the package.
#   check_package.sh BUILD_DIR SOURCE_DIR VERSION DESKTOP_ID
set -euo pipefail

build=$1 source=$2 version=$3 id=$4

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

# The scratch root lies outside the checkout: run by root, the program runs as
# an ordinary user, who may not be able to enter the checkout's folders.
scratch=$(mktemp -d /tmp/quorvel-package.XXXXXX)
chmod 755 "$scratch"
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root

step "building the package"
SECONDS=0
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" > "$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack"; }
deb=$scratch/out/quorvel_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { ls "$scratch/out"; fail "no $(basename "$deb")"; }
echo "$(basename "$deb"): $(du -k "$deb" | cut -f1) KiB in $SECONDS s"

step "contents and control data"
dpkg-deb -x "$deb" "$root"
dpkg-deb -e "$deb" "$scratch/control"
for f in usr/bin/quorvel usr/bin/quorvel-cli usr/libexec/quorvel/quorvel-codereader \
         usr/share/quorvel/ELEMENTE.csv usr/share/quorvel/ISOTOPE.csv \
         usr/share/quorvel/QuorvelMS_MS.fr3 usr/share/quorvel/QuorvelMS_CHN.fr3 usr/share/quorvel/QuorvelMS_XPS.fr3 \
         usr/share/quorvel/QuorvelMS.s3db etc/quorvel/site.ini.example \
         "usr/share/applications/$id.desktop" "usr/share/applications/$id.Intake.desktop" \
         "usr/share/metainfo/$id.metainfo.xml" \
         "usr/share/icons/hicolor/scalable/apps/$id.svg" \
         usr/share/man/man1/quorvel.1.gz usr/share/man/man1/quorvel-cli.1.gz \
         usr/share/doc/quorvel/copyright usr/share/doc/quorvel/changelog.gz \
         usr/share/doc/quorvel/README.md usr/share/doc/quorvel/docs/cli.md \
         usr/share/quorvel/db/schema.sql usr/share/quorvel/db/member-numbers.sql usr/share/quorvel/db/catalogue.sql \
         usr/share/quorvel/db/counter-rows.sql usr/share/quorvel/db/counters.sql usr/share/quorvel/db/grants.sql \
         usr/share/quorvel/db/seed.sql usr/share/quorvel/db/refuse-password-change.sql \
         usr/share/doc/quorvel/docs/deployment.md; do
  [ -f "$root/$f" ] || fail "the package lacks /$f"
done
# Nothing lies beside the programs: they must find their data in share/.
[ "$(ls "$root/usr/bin")" = "$(printf 'quorvel\nquorvel-cli')" ] || fail "usr/bin holds $(ls "$root/usr/bin")"
grep -qx /etc/quorvel/site.ini.example "$scratch/control/conffiles" || fail "site.ini.example is no conffile"
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6core6 libqt6widgets6 libqt6sql6-ibase libqt6sql6-sqlite libc6; do
  [[ $depends == *"$d"* ]] || fail "Depends lacks $d: $depends"
done

step "icons"
/usr/bin/python3 - "$root/usr/share/icons/hicolor" "$id" <<'PY'
import pathlib, sys
from PIL import Image
theme, name = pathlib.Path(sys.argv[1]), sys.argv[2]
pngs = sorted(theme.glob(f"*/apps/{name}.png"))
sizes = {int(p.parent.parent.name.split("x")[0]) for p in pngs}
if not {16, 32, 48, 256} <= sizes:
    sys.exit(f"icon sizes {sorted(sizes)}")
for p in pngs:
    size = int(p.parent.parent.name.split("x")[0])
    image = Image.open(p).convert("RGBA")
    if image.size != (size, size):
        sys.exit(f"{p}: {image.size}")
    # drawn: opaque in the middle, transparent in the corner
    if image.getpixel((size // 2, size // 2))[3] != 255 or image.getpixel((0, 0))[3] != 0:
        sys.exit(f"{p}: not the drawn icon")
PY

step "the installed programs"
home=$scratch/home
mkdir -p "$home/.config" "$home/Schreibtisch/QuorvelVersions" "$scratch/tmp" "$scratch/runtime"
chmod 700 "$scratch/runtime"
# The desktop is where the XDG user folders say, not ~/Desktop.
echo 'XDG_DESKTOP_DIR="$HOME/Schreibtisch"' > "$home/.config/user-dirs.dirs"
: > "$scratch/site.ini" # no share: external use
# The programs of a sanitizer build keep the test run's sanitizer settings
# (among them the suppressions for libraries that are not ours).
sanitizer_env=()
for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
  if [[ -n ${!name:-} ]]; then sanitizer_env+=("$name=${!name}"); fi
done
# A user's session of its own; env runs the program in its own process id.
run=(env -i "${sanitizer_env[@]}" PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$scratch/runtime"
     TMPDIR="$scratch/tmp" TEMP="$scratch/tmp" LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
     QUORVEL_SITE_CONFIG="$scratch/site.ini" QUORVEL_MESSAGE_LOG="$home/messages.log")
cli=$root/usr/bin/quorvel-cli

out=$("${run[@]}" "$cli" formula --json C6H12O6) || fail "quorvel-cli formula: $out"
[[ $out == *'"monoMassIUPAC":180.06338'* && $out == *'"ok":true'* ]] || fail "quorvel-cli formula: $out"

for kind in ms chn xps; do
  request=$source/tests/report/fixtures/request_$kind.json
  "${run[@]}" "$cli" form --data "$request" --out "$scratch/form_$kind.pdf" --no-fields > "$scratch/form_$kind.log" 2>&1 ||
    { cat "$scratch/form_$kind.log"; fail "quorvel-cli form ($kind)"; }
  sample=$(/usr/bin/python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(d[d["kind"]]["sampleName"])' "$request")
  pdftotext "$scratch/form_$kind.pdf" - | grep -qF -- "$sample" || fail "the $kind form does not show $sample"
  # Read back by the installed code reader.
  out=$("${run[@]}" "$cli" intake --json "$scratch/form_$kind.pdf" 2>&1) || fail "quorvel-cli intake ($kind): $out"
  [[ $out == *"\"$sample\""* ]] || fail "quorvel-cli intake ($kind) does not give $sample: $out"
done

# Without the installed tables the program names the missing one; this shows
# the tables above came from the unpacked share folder.
if [ ! -e /usr/share/quorvel ]; then
  mv "$root/usr/share/quorvel/ISOTOPE.csv" "$scratch/ISOTOPE.csv"
  # (an orderly stop: the message, exit code 0 as in the program)
  out=$("${run[@]}" "$cli" formula C6H12O6 2>&1) || true
  [[ $out == *"missing 'ISOTOPE.csv'"* && $out != *180.06* ]] || fail "quorvel-cli formula without ISOTOPE.csv: $out"
  mv "$scratch/ISOTOPE.csv" "$root/usr/share/quorvel/ISOTOPE.csv"
else
  echo "note: /usr/share/quorvel exists on this machine; the missing-table check is left out"
fi

"${run[@]}" "$cli" userfile --name Keller --first-name Mara --name-id MKE --email m.keller@uni.example --phone 4711 \
  --group EXT --group-long "Institute of Catalysis" --out "$home/Schreibtisch/QuorvelVersions/UserData.ini" ||
  fail "quorvel-cli userfile"

# The program itself: start window, external use with the installed local
# database and the user file on the XDG desktop, then the main window. Run by
# root, it runs as an ordinary user, to whom the installed files are read-only.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R 65534:65534 "$home" "$scratch/tmp" "$scratch/runtime"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
"${as_user[@]}" "${run[@]}" "$root/usr/bin/quorvel" > "$scratch/quorvel.log" 2>&1 &
pid=$!
# The settings file appears during the start; the main window follows the
# start window two seconds after the version check.
for _ in $(seq 120); do
  [ -f "$home/.config/QuorvelMS/Quorvel.ini" ] || ! kill -0 "$pid" 2>/dev/null && break
  sleep 0.5
done
sleep 5
if ! kill -0 "$pid" 2>/dev/null; then
  cat "$scratch/quorvel.log" "$home/messages.log" 2>/dev/null || true
  fail "quorvel ended early"
fi
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "quorvel ended with $status"
if [ -s "$home/messages.log" ]; then cat "$home/messages.log"; fail "quorvel showed messages"; fi
[ -f "$home/.config/QuorvelMS/Quorvel.ini" ] || fail "no settings file in \$XDG_CONFIG_HOME/QuorvelMS"

step "the institute database from the package alone"
# As an institute's administrator would: create the database on the Firebird
# server with the installed SQL files, check it, and log on with the
# workstations' site configuration it wrote. Accounts of this run only.
fixture=${QUORVEL_FIREBIRD_FIXTURE:-}
[ -r "$fixture" ] || fail "no Firebird fixture (QUORVEL_FIREBIRD_FIXTURE)"
server=$(sed -n 's/^Server = //p' "$fixture")
folder=$(sed -n 's/^CopyFolder = //p' "$fixture")
suffix=$(head -c 4 /dev/urandom | od -An -tx1 | tr -d ' \n' | tr a-f A-F)
reader=QPR_$suffix editor=QPE_$suffix
database=$folder/package-$suffix.fdb
admin=$scratch/admin
mkdir -m 700 "$admin"
drop_accounts() {
  # shellcheck disable=SC1091
  (. /etc/firebird/3.0/SYSDBA.password
   printf "CONNECT '%s' USER '%s' PASSWORD '%s';\nDROP USER %s;\nDROP USER %s;\nCOMMIT;\nDROP DATABASE;\n" \
     "$server:$database" "$ISC_USER" "$ISC_PASSWORD" "$reader" "$editor" | isql-fb -q >/dev/null 2>&1) || true
}
trap 'drop_accounts; rm -rf "$scratch"' EXIT
dbrun=(env -i "${sanitizer_env[@]}" PATH=/usr/bin:/bin HOME="$admin" LC_ALL=C.UTF-8 QUORVEL_SITE_CONFIG=/dev/null/none)
(cd "$admin" && "${dbrun[@]}" QUORVEL_SITE_CONFIG="$scratch/site.ini" "$cli" institute-db create "$server:$database" \
   --credentials /etc/firebird/3.0/SYSDBA.password --reader "$reader" --editor "$editor" > "$scratch/create.log" 2>&1) ||
  { cat "$scratch/create.log"; fail "institute-db create"; }
[ "$(stat -c %a "$admin/quorvel-site.ini")" = 640 ] || fail "the workstations' site configuration is not 0640"
[ "$(stat -c %a "$admin/quorvel-site-admin.ini")" = 600 ] || fail "the administrators' site configuration is not 0600"
"${dbrun[@]}" QUORVEL_SITE_CONFIG="$admin/quorvel-site-admin.ini" "$cli" institute-db check "$server:$database" \
  --credentials /etc/firebird/3.0/SYSDBA.password > "$scratch/check.log" 2>&1 ||
  { cat "$scratch/check.log"; fail "institute-db check"; }
grep -q "matches this release" "$scratch/check.log" || { cat "$scratch/check.log"; fail "institute-db check"; }
# The upgrade reads the installed scripts too; a database just made needs none.
"${dbrun[@]}" QUORVEL_SITE_CONFIG="$admin/quorvel-site-admin.ini" "$cli" institute-db upgrade "$server:$database" \
  --credentials /etc/firebird/3.0/SYSDBA.password > "$scratch/upgrade.log" 2>&1 ||
  { cat "$scratch/upgrade.log"; fail "institute-db upgrade"; }
grep -q "is up to date; nothing changed" "$scratch/upgrade.log" || { cat "$scratch/upgrade.log"; fail "institute-db upgrade"; }
out=$("${dbrun[@]}" QUORVEL_SITE_CONFIG="$admin/quorvel-site.ini" "$cli" catalogues 2>&1) ||
  fail "quorvel-cli catalogues with the written site configuration: $out"
[[ $out == *"acutely toxic"* ]] || fail "quorvel-cli catalogues: $out"
drop_accounts

step "desktop entry, AppStream metadata, manual pages"
desktop=$root/usr/share/applications/$id.desktop
desktop-file-validate "$desktop" "$root/usr/share/applications/$id.Intake.desktop" || fail "desktop-file-validate"
grep -qx 'Exec=quorvel intake' "$root/usr/share/applications/$id.Intake.desktop" || fail "the intake entry does not start the intake"
grep -qx 'Categories=Science;Chemistry;' "$desktop" || fail "not in the Science/Chemistry menu"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"
for page in quorvel quorvel-cli; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man page $page: $warnings"
done
zcat "$root/usr/share/man/man1/quorvel-cli.1.gz" | grep -q '^\.B "formula' || fail "quorvel-cli(1) lacks the commands"

step "lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian"

echo "package check passed: $(basename "$deb")"
