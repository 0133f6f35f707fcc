#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds and runs the batch benchmark of tavimor-cli generate.
#   scripts/bench_batch.sh [RECORDS (10000)] [PARENT_FOLDER (temp folder)] [ROUNDS (10)]
# Prints files/second of generate and of a plain create-write-fsync-rename
# loop (no fsync on a RAM disk), generate's CPU per record, and its peak
# memory for 1,000 and RECORDS; the last line is the ratio of the rates.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build"
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" --target bench_batch tavimor-cli
"$build_dir/bench/bench_batch" "$@"
