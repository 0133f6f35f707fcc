# SPDX-License-Identifier: MIT
"""Checks the example records against examples/record.schema.json.

Every *.json record and every line of every *.jsonl file in the examples
folder must be valid, and records that tavimor-cli refuses must be refused
by the schema too. The table of years (a TSV of the year tavimor-cli reads,
or "refused", and a record) must be judged by the schema as by tavimor-cli.
Usage: check_examples_schema.py EXAMPLES_DIR YEARS_TABLE
"""
import json
import pathlib
import sys

import jsonschema

folder = pathlib.Path(sys.argv[1])
schema = json.loads((folder / "record.schema.json").read_text(encoding="utf-8"))
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)

records = []
for path in sorted(folder.glob("*.json")):
    if path.name != "record.schema.json":
        records.append((path.name, json.loads(path.read_text(encoding="utf-8"))))
for path in sorted(folder.glob("*.jsonl")):
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if line.strip():
            records.append((f"{path.name}:{number}", json.loads(line)))

failures = [f"{where}: {error.message}" for where, record in records for error in validator.iter_errors(record)]

refused = [{"nmae": "x"}, {"name": 1}, {"name": None}, {"pub_year_1": 2000.5}, {"pub_year_2": [2000]}, []]
failures += [f"schema accepts {json.dumps(r)}" for r in refused if validator.is_valid(r)]

years = [line.split("\t", 1) for line in pathlib.Path(sys.argv[2]).read_text(encoding="utf-8").splitlines()
         if line.strip() and not line.startswith("#")]
for read, text in years:
    if validator.is_valid(json.loads(text)) != (read != "refused"):
        failures.append(f"schema {'accepts' if read == 'refused' else 'refuses'} {text}, tavimor-cli reads it as {read}")
if len(years) < 10:
    failures.append(f"only {len(years)} years found in {sys.argv[2]}")

if len(records) < 4:
    failures.append(f"only {len(records)} example records found in {folder}")
for line in failures:
    print(line)
print(f"{len(records)} example records checked, {len(failures)} problems")
sys.exit(1 if failures else 0)
