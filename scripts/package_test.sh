#!/usr/bin/env bash
# Install and package test: installs a built tree into a temporary prefix and checks its files,
# validates the desktop entry and the logger's service unit, builds the Debian package with cpack
# and, when run as root, installs it with dpkg, runs a program from it, checks the user and
# folders the logger service gets, and removes and purges it again.
# Usage: bash scripts/package_test.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
work=$(mktemp -d)
installed_here=0
# Set once this test has made sure no user halyard, /etc/halyard or /var/lib/halyard was there
# before it: whatever of them it leaves (a failed check) goes again on the way out.
service_state_ours=0
cleanup() {
  if [ "$installed_here" = 1 ]; then
    dpkg --purge halyard >/dev/null 2>&1 || true
  fi
  if [ "$service_state_ours" = 1 ]; then
    rm -f /etc/systemd/system/multi-user.target.wants/halyard-log@line1.service
    rm -rf /etc/halyard /var/lib/halyard
    if getent passwd halyard >/dev/null; then userdel halyard >/dev/null 2>&1 || true; fi
    if getent group halyard >/dev/null; then groupdel halyard >/dev/null 2>&1 || true; fi
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# systemd-analyze verify, where the tool is: any complaint (an unknown key, a bad value, a
# command that is not there) fails.
verify_unit() {
  if ! command -v systemd-analyze >/dev/null 2>&1; then
    echo "   (systemd-analyze not installed: $1 not verified)"
    return 0
  fi
  local said
  said=$(systemd-analyze verify --man=no "$1" 2>&1) || fail "systemd-analyze verify $1: $said"
  [ -z "$said" ] || fail "systemd-analyze verify $1: $said"
  echo "   systemd-analyze verify $(basename "$1"): no complaints"
}
unit='lib/systemd/system/halyard-log@.service'

# The program the package is tried with: the headless logger when it is built, else the simulator.
probe=kestrel-sim
if [ -x "$build/halyard-log" ]; then
  probe=halyard-log
fi

echo "== install into a temporary prefix"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
p="$work/prefix"
for f in bin/halyard bin/kestrel-sim bin/$probe \
         share/applications/halyard.desktop \
         share/icons/hicolor/scalable/apps/halyard.svg \
         share/man/man1/halyard.1 \
         share/doc/halyard/help/index.html; do
  [ -e "$p/$f" ] || fail "missing after install: $f"
done
desktop-file-validate "$p/share/applications/halyard.desktop" || fail "desktop entry"
python3 -c 'import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); assert r.tag.endswith("svg")' \
  "$p/share/icons/hicolor/scalable/apps/halyard.svg" || fail "icon is no SVG"
"$p/bin/$probe" --help >/dev/null || fail "$probe --help from the prefix"
# The service program and its manual page, when it is built.
service_built=0
if [ -x "$build/halyard-service" ]; then
  service_built=1
  for f in bin/halyard-service share/man/man1/halyard-service.1; do
    [ -e "$p/$f" ] || fail "missing after install: $f"
  done
  "$p/bin/halyard-service" --help >/dev/null || fail "halyard-service --help from the prefix"
fi
# The logger's service: its unit, its user's sysusers file and an example configuration, which
# the logger reads as it is.
for f in "$unit" lib/sysusers.d/halyard.conf share/doc/halyard/examples/halyard-log.conf; do
  [ -e "$p/$f" ] || fail "missing after install: $f"
done
if [ "$probe" = halyard-log ]; then
  mkdir -p "$work/verify"
  sed "s#/usr/bin/halyard-log#$p/bin/halyard-log#" "$p/$unit" >"$work/verify/halyard-log@.service"
  verify_unit "$work/verify/halyard-log@.service"
fi

echo "== Debian package"
rm -f "$build"/halyard_*.deb
(cd "$build" && cpack -G DEB >/dev/null) || fail "cpack"
deb=$(ls "$build"/halyard_*.deb | head -n 1)
[ -f "$deb" ] || fail "no package built"
[ "$(dpkg-deb -f "$deb" Package)" = halyard ] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6serialport6 libqt6printsupport6 libqcustomplot2.1-qt6 qt6-qpa-plugins; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/halyard ./usr/bin/kestrel-sim ./usr/share/applications/halyard.desktop \
         ./usr/share/icons/hicolor/scalable/apps/halyard.svg ./usr/$unit ./usr/lib/sysusers.d/halyard.conf; do
  grep -q " $f\$" <<<"$contents" || fail "package lacks $f"
done
for script in postinst prerm postrm; do
  dpkg-deb -I "$deb" "$script" >/dev/null 2>&1 || fail "package lacks its $script"
done
if [ "$service_built" = 1 ]; then
  grep -q " ./usr/bin/halyard-service\$" <<<"$contents" || fail "package lacks ./usr/bin/halyard-service"
fi
echo "built $(basename "$deb"), Depends: $depends"

if [ "$(id -u)" -ne 0 ]; then
  echo "== not root: dpkg -i skipped"
  exit 0
fi
if dpkg-query -W -f='${Status}' halyard 2>/dev/null | grep -q "install ok installed"; then
  echo "== a halyard package is installed already: dpkg -i skipped, it is left as it is"
  exit 0
fi
# Purging removes the user halyard and /etc/halyard: never those of someone else.
if getent passwd halyard >/dev/null || [ -e /etc/halyard ] || [ -e /var/lib/halyard ]; then
  echo "== a user halyard, /etc/halyard or /var/lib/halyard is there already: dpkg -i skipped"
  exit 0
fi
service_state_ours=1
echo "== dpkg -i"
installed_here=1
dpkg -i "$deb" >/dev/null || fail "dpkg -i $deb"
"/usr/bin/$probe" --help >/dev/null || fail "/usr/bin/$probe --help"
if ldd /usr/bin/halyard | grep -q "not found"; then
  fail "halyard lacks libraries: $(ldd /usr/bin/halyard | grep 'not found')"
fi

echo "== the logger service's unit, user and folders"
verify_unit "/usr/$unit"
getent passwd halyard >/dev/null || fail "no user halyard after dpkg -i"
IFS=: read -r _ _ uid _ _ home shell <<<"$(getent passwd halyard)"
[ "$uid" -lt 1000 ] || fail "halyard is no system user (uid $uid)"
[ "$home" = /var/lib/halyard ] || fail "halyard's home is $home"
[ "$shell" = /usr/sbin/nologin ] || fail "halyard's shell is $shell"
id -nG halyard | grep -qw dialout || fail "halyard is not in dialout: $(id -nG halyard)"
[ -d /etc/halyard ] || fail "no /etc/halyard"
[ "$(stat -c %U /var/lib/halyard)" = halyard ] || fail "/var/lib/halyard is not halyard's"
# An instance enabled and a night logged, as a rig would have them.
mkdir -p /etc/systemd/system/multi-user.target.wants /var/lib/halyard/line1
ln -sf "/usr/$unit" /etc/systemd/system/multi-user.target.wants/halyard-log@line1.service
cp "/usr/share/doc/halyard/examples/halyard-log.conf" /etc/halyard/line1.conf
echo "12:00:00  1.2" >/var/lib/halyard/line1/rig.LOG

dpkg -r halyard >/dev/null || fail "dpkg -r halyard"
[ ! -e /usr/bin/halyard ] || fail "/usr/bin/halyard left after dpkg -r"
getent passwd halyard >/dev/null || fail "dpkg -r removed the user halyard (purge does)"
[ -e /etc/halyard/line1.conf ] || fail "dpkg -r removed the configuration (purge does)"

dpkg --purge halyard >/dev/null 2>&1 || fail "dpkg --purge halyard"
installed_here=0
! getent passwd halyard >/dev/null || fail "user halyard left after purge"
! getent group halyard >/dev/null || fail "group halyard left after purge"
[ ! -e /etc/halyard ] || fail "/etc/halyard left after purge"
[ ! -L /etc/systemd/system/multi-user.target.wants/halyard-log@line1.service ] || fail "the enabled instance's link left after purge"
[ -f /var/lib/halyard/line1/rig.LOG ] || fail "purge removed a log"
rm -rf /var/lib/halyard

echo "== dpkg -i and --purge with no logs"
installed_here=1
dpkg -i "$deb" >/dev/null || fail "dpkg -i $deb (again)"
dpkg --purge halyard >/dev/null || fail "dpkg --purge halyard (again)"
installed_here=0
[ ! -e /var/lib/halyard ] || fail "/var/lib/halyard left after purge, with no logs in it"
! getent passwd halyard >/dev/null || fail "user halyard left after purge"
echo "package test passed"
