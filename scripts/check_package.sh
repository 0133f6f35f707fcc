#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package and checks it: the files it must hold, its dependencies on the
# Qt, libxml2, ICU and libcsv libraries, lintian, the desktop entry and AppStream metainfo
# as their validators see them, icons of the sizes their folders name, the file types it
# claims as a desktop sees them, and the programs running from a copy unpacked into a
# temporary folder.
#   scripts/check_package.sh [BUILD_DIR]     build into BUILD_DIR (default build-deb/), check
#   scripts/check_package.sh FILE.deb        check a package built before
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [[ ${1:-} == *.deb ]]; then
  deb="$1"
else
  deb="$(bash "$root/scripts/build_deb.sh" "$@" | tail -n 1)"
fi
version="$(sed -n 's/^project(tavimor VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
failures=0
fail() { echo "check_package: $*" >&2; failures=$((failures + 1)); }

# Paths the package must hold.
required_files=(
  /usr/bin/tavimor
  /usr/bin/tavimor-cli
  /usr/share/applications/org.example.tavimor.desktop
  /usr/share/icons/hicolor/scalable/apps/tavimor.svg
  /usr/share/icons/hicolor/16x16/apps/tavimor.png
  /usr/share/icons/hicolor/32x32/apps/tavimor.png
  /usr/share/icons/hicolor/48x48/apps/tavimor.png
  /usr/share/icons/hicolor/64x64/apps/tavimor.png
  /usr/share/icons/hicolor/128x128/apps/tavimor.png
  /usr/share/icons/hicolor/256x256/apps/tavimor.png
  /usr/share/man/man1/tavimor-cli.1.gz
  /usr/share/man/man1/tavimor.1.gz
  /usr/share/doc/tavimor/copyright
  /usr/share/doc/tavimor/changelog.gz
  /usr/share/metainfo/org.example.tavimor.metainfo.xml
  /usr/share/mime/packages/org.example.tavimor.xml
)
# Control fields, each as "Field=extended regular expression for its whole value".
required_fields=(
  "Package=tavimor"
  "Version=${version//./\\.}"
  "Section=science"
  "Maintainer=.+ <.+@.+>"
  "Depends=(.*, )?libqt5core5a .*"
  "Depends=(.*, )?libqt5gui5 .*"
  "Depends=(.*, )?libqt5widgets5 .*"
  "Depends=(.*, )?libxml2 .*"
  "Depends=(.*, )?libicu[0-9]+ .*"
  "Depends=(.*, )?libcsv[0-9]+ .*"
  "Description=.*CSV.*"
)

contents="$(dpkg-deb -c "$deb" | awk '{print substr($6, 2)}')"
for path in "${required_files[@]}"; do
  grep -qxF "$path" <<<"$contents" || fail "$deb lacks $path"
done
for rule in "${required_fields[@]}"; do
  field="${rule%%=*}"
  value="$(dpkg-deb -f "$deb" "$field")"
  [[ $value =~ ^(${rule#*=})$ ]] || fail "$field is '$value', expected /${rule#*=}/"
done
echo "check_package: Depends: $(dpkg-deb -f "$deb" Depends)"

prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
dpkg-deb -x "$deb" "$prefix"

# lintian: any error or warning about the package itself fails; informational and
# pedantic tags are shown (none are expected). As root it only adds a note, left out here.
report="$(lintian -I --pedantic --tag-display-limit 0 "$deb" 2>&1 |
          grep -v 'running with root privileges is not recommended' || true)"
if grep -q '^[EW]: ' <<<"$report"; then
  fail "lintian: $report"
elif [[ -n $report ]]; then
  echo "check_package: lintian: $report"
fi

# The desktop entry and the metainfo pass their validators with nothing to say at all.
desktop="$prefix/usr/share/applications/org.example.tavimor.desktop"
if ! report="$(desktop-file-validate "$desktop" 2>&1)" || [[ -n $report ]]; then
  fail "desktop-file-validate: ${report//"$prefix"/}"
fi
metainfo="$prefix/usr/share/metainfo/org.example.tavimor.metainfo.xml"
if ! report="$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1)"; then
  fail "appstreamcli validate: ${report//"$prefix"/}"
fi

# A PNG's width and height are the big-endian words at bytes 16 and 20 of its header.
for png in "$prefix"/usr/share/icons/hicolor/*/apps/tavimor.png; do
  folder="$(basename "$(dirname "$(dirname "$png")")")"
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [[ "${width}x${height}" == "$folder" ]] || fail "$folder/apps/tavimor.png is ${width}x${height}"
done

for gz in usr/share/man/man1/tavimor-cli.1.gz usr/share/man/man1/tavimor.1.gz usr/share/doc/tavimor/changelog.gz; do
  gzip -t "$prefix/$gz" || fail "/$gz is not a valid gzip file"
done

for program in tavimor tavimor-cli; do
  if missing="$(ldd "$prefix/usr/bin/$program" | grep 'not found')"; then
    fail "$program needs libraries that are not installed: $missing"
  fi
done

# File types as a desktop with no other program installed sees them: a home of its own,
# the system's MIME database and the package's, and no desktop entry but Tavimor's. Drafts
# named *.tavimor.json are Tavimor's own type and open with it; every other type keeps
# whatever default it had, here none.
desktop_home="$prefix/home"
mkdir -p "$desktop_home/data" "$desktop_home/config" "$desktop_home/system"
ln -s /usr/share/mime "$desktop_home/system/mime"
update-mime-database "$prefix/usr/share/mime" 2>/dev/null
update-desktop-database "$prefix/usr/share/applications"
printf '{}\n' >"$desktop_home/draft.tavimor.json"
printf '{}\n' >"$desktop_home/plain.json"
in_desktop() {
  env -i PATH="$prefix/usr/bin:/usr/bin:/bin" LANG=C.UTF-8 HOME="$desktop_home" \
    XDG_DATA_HOME="$desktop_home/data" XDG_CONFIG_HOME="$desktop_home/config" \
    XDG_DATA_DIRS="$prefix/usr/share:$desktop_home/system" "$@"
}
default_of() { in_desktop gio mime "$1" 2>&1 | sed -n 1p; }
type_of() { in_desktop gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'; }
[[ $(type_of "$desktop_home/draft.tavimor.json") == application/x-tavimor-draft ]] ||
  fail "draft.tavimor.json is of type '$(type_of "$desktop_home/draft.tavimor.json")'"
[[ $(type_of "$desktop_home/plain.json") == application/json ]] ||
  fail "plain.json is of type '$(type_of "$desktop_home/plain.json")'"
[[ $(default_of application/x-tavimor-draft) == *org.example.tavimor.desktop* ]] ||
  fail "drafts do not open with Tavimor: $(default_of application/x-tavimor-draft)"
[[ $(in_desktop xdg-mime query default application/x-tavimor-draft) == org.example.tavimor.desktop ]] ||
  fail "xdg-mime gives '$(in_desktop xdg-mime query default application/x-tavimor-draft)' for drafts"
for type in image/svg+xml application/xhtml+xml application/rss+xml application/geo+json \
            application/schema+json application/json application/xml; do
  shown="$(default_of "$type")"
  [[ $shown != *org.example.tavimor* ]] || fail "installing Tavimor made it the default for $type: $shown"
  [[ $(in_desktop xdg-mime query default "$type") != *org.example.tavimor* ]] ||
    fail "xdg-mime names Tavimor the default for $type"
done

# The unpacked form answers --version without a display.
shown="$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/usr/bin/tavimor" --version)" || fail "tavimor --version failed"
[[ $shown == "tavimor $version" ]] || fail "tavimor --version printed '$shown', expected 'tavimor $version'"

# The unpacked command-line tool runs and builds a document.
shown="$("$prefix/usr/bin/tavimor-cli" --version)" || fail "tavimor-cli --version failed"
[[ $shown == "tavimor-cli $version" ]] || fail "tavimor-cli --version printed '$shown', expected 'tavimor-cli $version'"
mkdir "$prefix/out"
"$prefix/usr/bin/tavimor-cli" sample --dir "$prefix/out" || fail "tavimor-cli sample failed"
compgen -G "$prefix/out/instrument_*.xml" >/dev/null || fail "tavimor-cli sample wrote no document"

if ((failures)); then
  echo "check_package: $failures problem(s) in $deb" >&2
  exit 1
fi
echo "check_package: $deb holds the programs, desktop entry, metainfo, drafts' file type, icons, manual pages, changelog and copyright; lintian, appstreamcli and desktop-file-validate pass; $shown runs unpacked"
