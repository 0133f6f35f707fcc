#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Tavimor developers
#
# The bash completion offers what tavimor-cli's own help lists: a table of
# command lines being typed and the words completion must offer for the last.
#   check_completion.sh COMPLETION_FILE TAVIMOR_CLI
set -uo pipefail
source "${1:?usage: check_completion.sh COMPLETION_FILE TAVIMOR_CLI}"
cli=${2:?usage: check_completion.sh COMPLETION_FILE TAVIMOR_CLI}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" && touch record.json records.jsonl

failed=0
# Each case: what is offered (sorted, space-separated) | the words typed, the last being completed.
while IFS='|' read -r expected typed; do
    [[ -z $typed ]] && continue
    read -ra COMP_WORDS <<<"$cli $typed"
    [[ $typed == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _tavimor_cli
    offered=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
    offered=${offered% }
    if [[ $offered != "$expected" ]]; then
        echo "FAIL: 'tavimor-cli $typed': offered '$offered', expected '$expected'"
        failed=1
    fi
done <<'CASES'
fill generate package read sample template validate| 
generate| gen
--help --version| --
--files --force --format| generate --f
--files --force| package --f
csv json jsonl tsv xlsx| generate --format 
, ; tab| read --separator 
tab| read --separator t
record.json records.jsonl| validate rec
record.json records.jsonl| generate --format csv rec
--dir| sample --d
CASES
exit $failed
