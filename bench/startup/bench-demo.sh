# The demo as scripts/run.sh sets it up, with the demo user's logon
# remembered: its embedded database, a share holding this version's history,
# the site configuration and the settings file. Sourced by the start-up
# benchmarks: make_demo ROOT DEMO_FOLDER
make_demo() {
  local root=$1 demo=$2 version
  mkdir -p "$demo/share" "$demo/config/QuorvelMS"
  bash "$root/scripts/demo-database.sh" "$demo/quorvel-demo.fdb" >/dev/null
  version=$(sed -n 's/^project(Quorvel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<QuorvelVersionHistory format="1">\n<Version><VersionText>%s</VersionText><ReleaseType>production</ReleaseType></Version>\n</QuorvelVersionHistory>\n' \
    "$version" >"$demo/share/quorvelversions.xml"
  printf '[Database]\nServer = embedded\nDatabase = %s\nUser = QUORVEL\n\n[Share]\nLocation = %s\n\n[Institute]\nName = Demo\nCode = ZAL\n' \
    "$demo/quorvel-demo.fdb" "$demo/share" >"$demo/site.ini"
  printf '[Quorvel]\nFirstStart=FALSE\nRemUser=TRUE\nStoredUserName=Brandt\nStoredUserID=ABR\nDBServerName=embedded\nDBName=%s\n' \
    "$demo/quorvel-demo.fdb" >"$demo/config/QuorvelMS/Quorvel.ini"
}
