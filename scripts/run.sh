#!/usr/bin/env bash
# Builds Tavimor and does its main job: fills the bundled example record.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh" "$root/build"
out="$root/build/worked_example.xml"
"$root/build/cli/tavimor-cli" fill "$root/examples/worked_example.json" -o "$out"
echo "Wrote $out"
