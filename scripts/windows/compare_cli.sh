#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Tavimor developers
#
# Runs tavimor-cli.exe under Wine and the Linux tavimor-cli on the same cases and compares
# what each wrote: standard output, every file written, and the exit code. Prints one row a
# case (case, same bytes?, same exit code?) and ends with "N passed, N failed"; exits
# non-zero when a case differs.
#   compare_cli.sh LINUX_TAVIMOR_CLI WINDOWS_TAVIMOR_CLI_EXE
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
linux_cli=$(realpath "$1")
windows_cli=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/tavimor-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The inputs every case may use: the examples and the awkward records below.
inputs="$work/inputs"
mkdir -p "$inputs"
cp "$root"/examples/*.json "$root"/examples/*.jsonl "$root"/examples/worked_example.xml "$inputs/"
record() {  # file, then name, technique and acronym of an otherwise valid record
  python3 - "$inputs/$1" "$2" "$3" "$4" <<'PY'
import json, os, sys
path, name, technique, acronym = sys.argv[1:]
record = json.load(open(os.path.join(os.path.dirname(path), 'minimal.json'), encoding='utf-8'))
record.update(name=name, technique=technique, lab_current_acronym=acronym)
open(path, 'w', encoding='utf-8', newline='').write(json.dumps(record, ensure_ascii=False))
PY
}
record colon.json 'Spectro: A|B' 'Raman?' 'LAB*'
record cyrillic.json 'Прибор спектральный' 'transmission' 'ЛАБ'
record dots.json 'Model 7.' 'transmission' 'LAB.'
record marks.json 'a<b>"c"' 'd/e\f' "g'h"
record long.json "$(printf 'x%.0s' {1..300})" 'transmission' 'LAB'
printf '{"name": "cr\\r\\nlf", "technique": "t\\tab", "lab_current_acronym": "L", "instrument_type": "x"}' >"$inputs/crlf.json"
printf '{"name": ' >"$inputs/broken.json"
printf '\xef\xbb\xbf{"name": "bom"}' >"$inputs/bom.json"
printf 'name,technique,lab_current_acronym\r\n"a,b",Raman,L1\r\nc;d,IR,L2\r\n' >"$inputs/table.csv"
cp "$inputs/cyrillic.json" "$inputs/Прибор.json"
mkdir "$inputs/out"

# Each case: a name, then the arguments (relative paths: both tools run in a copy of the
# inputs). Standard input is empty.
cases=(
  "version|--version"
  "fill worked example|fill worked_example.json"
  "fill minimal, to a file|fill minimal.json -o out.xml"
  "fill a non-ASCII file name|fill Прибор.json"
  "fill an absolute path|fill @ABS@/minimal.json"
  "fill an input that is not JSON|fill broken.json"
  "fill a missing file|fill missing.json"
  "fill a record with CR LF and tab|fill crlf.json"
  "fill with a byte order mark|fill bom.json"
  "validate worked example|validate worked_example.json"
  "validate incomplete|validate incomplete.json"
  "sample|sample"
  "generate the examples|generate worked_example.json minimal.json sample_record.json --out-dir out"
  "generate a batch|generate batch.jsonl --out-dir out"
  "generate, one input twice|generate minimal.json minimal.json --out-dir out"
  "generate, names Windows refuses|generate colon.json dots.json marks.json --out-dir out"
  "generate, non-ASCII names|generate cyrillic.json --out-dir out"
  "generate, a 300-letter name|generate long.json --out-dir out"
  "generate a CSV table|generate table.csv --out-dir out"
  "generate into a missing folder|generate minimal.json --out-dir no/such/folder"
  "read a document to JSON|read worked_example.xml"
  "read a document to CSV|read worked_example.xml --format csv"
  "template as JSON|template"
  "template as CSV|template --format csv"
  "unknown option|fill --no-such-option minimal.json"
)

passed=0
failed=0
printf '%-40s %-12s %s\n' "case" "same bytes" "same exit code"
for entry in "${cases[@]}"; do
  title=${entry%%|*}
  read -r -a args <<<"${entry#*|}"
  for side in linux windows; do
    dir="$work/$side/${title// /_}"
    mkdir -p "$dir"
    cp -r "$inputs/." "$dir/"
    side_args=("${args[@]//@ABS@/$dir}")
    if [[ $side == linux ]]; then
      (cd "$dir" && "$linux_cli" "${side_args[@]}" </dev/null >"$dir/.stdout" 2>"$dir/.stderr"; echo $? >"$dir/.code") || true
    else
      (cd "$dir" && "$here/wine_run.sh" "$windows_cli" "${side_args[@]}" </dev/null >"$dir/.stdout" 2>"$dir/.stderr"; echo $? >"$dir/.code") || true
    fi
    # The inputs themselves are not compared; messages on standard error name paths as
    # each system writes them.
    (cd "$dir" && for f in $(find . -type f ! -name .stderr ! -name .code | sort); do
       [[ -f $inputs/${f#./} ]] && cmp -s "$f" "$inputs/${f#./}" && continue
       printf '%s %s\n' "$(sha256sum <"$f" | cut -c1-16)" "$f"
     done) >"$dir/.written"
  done
  linux_dir="$work/linux/${title// /_}"
  windows_dir="$work/windows/${title// /_}"
  same_bytes=no
  same_code=no
  cmp -s "$linux_dir/.written" "$windows_dir/.written" && same_bytes=yes
  cmp -s "$linux_dir/.code" "$windows_dir/.code" && same_code=yes
  printf '%-40s %-12s %s (%s)\n' "$title" "$same_bytes" "$same_code" "$(cat "$linux_dir/.code")"
  if [[ $same_bytes == yes && $same_code == yes ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    diff "$linux_dir/.written" "$windows_dir/.written" | sed 's/^/    /' || true
    sed 's/^/    windows stderr: /' "$windows_dir/.stderr" | head -5
  fi
done
echo "compare_cli: $passed passed, $failed failed"
((failed == 0))
