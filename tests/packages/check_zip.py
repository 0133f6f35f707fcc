#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks an import package as an unpacker sees it.

check_zip.py ZIP DOCUMENT_NAME DOCUMENT_FILE [NAME FILE]...

The zip must hold exactly the document under DOCUMENT_NAME, deflated, with
the bytes of DOCUMENT_FILE, then each NAME, stored, with the bytes of its
FILE, in this order; every name not ASCII flagged UTF-8; every CRC right
(zipfile's testzip and `unzip -t`). Prints each fault and exits 1.
"""
import subprocess
import sys
import zipfile


def main(argv):
    if len(argv) < 4 or len(argv) % 2:
        print(__doc__, file=sys.stderr)
        return 2
    path = argv[1]
    expected = [(argv[i], argv[i + 1]) for i in range(2, len(argv), 2)]
    faults = []
    with zipfile.ZipFile(path) as package:
        infos = package.infolist()
        names = [info.filename for info in infos]
        if names != [name for name, _ in expected]:
            faults.append(f"names {names!r}, expected {[name for name, _ in expected]!r}")
        for index, (info, (name, file)) in enumerate(zip(infos, expected)):
            with open(file, "rb") as f:
                wanted = f.read()
            if package.read(info) != wanted:
                faults.append(f"{name}: bytes differ from {file}")
            method = zipfile.ZIP_DEFLATED if index == 0 else zipfile.ZIP_STORED
            if info.compress_type != method:
                faults.append(f"{name}: compression {info.compress_type}, expected {method}")
            if not name.isascii() and not info.flag_bits & 0x800:
                faults.append(f"{name}: name not flagged UTF-8")
        bad = package.testzip()
        if bad is not None:
            faults.append(f"{bad}: CRC or header wrong")
    tested = subprocess.run(["unzip", "-t", "-qq", path], capture_output=True, text=True)
    if tested.returncode != 0:
        faults.append(f"unzip -t: exit {tested.returncode}: {tested.stdout}{tested.stderr}")
    for fault in faults:
        print(f"{path}: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
