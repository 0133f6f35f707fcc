#!/usr/bin/env bash
# Builds the Debian package and checks it: the files it must hold, its dependencies on the
# Qt, libxml2, ICU and libcsv libraries, a valid desktop entry, icons of the sizes their folders
# name, and the programs running from a copy unpacked into a temporary folder.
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

desktop="$prefix/usr/share/applications/org.example.tavimor.desktop"
# Hints and warnings are shown; only errors (a non-zero exit) fail the check.
if ! report="$(desktop-file-validate "$desktop" 2>&1)"; then
  fail "desktop-file-validate: ${report//"$prefix"/}"
elif [[ -n $report ]]; then
  echo "check_package: desktop-file-validate: ${report//"$prefix"/}"
fi

# A PNG's width and height are the big-endian words at bytes 16 and 20 of its header.
for png in "$prefix"/usr/share/icons/hicolor/*/apps/tavimor.png; do
  folder="$(basename "$(dirname "$(dirname "$png")")")"
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [[ "${width}x${height}" == "$folder" ]] || fail "$folder/apps/tavimor.png is ${width}x${height}"
done

gzip -t "$prefix/usr/share/man/man1/tavimor-cli.1.gz" || fail "the manual page is not a valid gzip file"

for program in tavimor tavimor-cli; do
  if missing="$(ldd "$prefix/usr/bin/$program" | grep 'not found')"; then
    fail "$program needs libraries that are not installed: $missing"
  fi
done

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
echo "check_package: $deb holds the programs, desktop entry, icons and manual page; tavimor-cli $shown runs unpacked"
