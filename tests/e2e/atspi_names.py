#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Reads the running form through the accessibility bridge (AT-SPI), as a
screen reader does: every field of every page (text, text box, list, year
box, Other field) must have a non-empty name, no two alike, and a
description saying whether it is mandatory, recommended or optional. A label
that names a field (its "labelled by" relation, which screen readers speak
in place of the field's own name) must say that same name, and no name or
description on the bus may hold markup.

    atspi_names.py            (the form must be running with the bridge on)
Exit code 0 when every field is named; the faults are printed otherwise."""
import re
import sys
import time

import pyatspi

FIELD_ROLES = {
    pyatspi.ROLE_TEXT,
    pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_SPIN_BUTTON,
}
NEEDS = {"mandatory", "recommended", "optional"}
EXPECTED_FIELDS = 52  # 41 values and 11 Other fields
MARKUP = re.compile(r"<(html|p|b|br|body|head)\b", re.IGNORECASE)


def find_form():
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name and "tavimor" in app.name.lower():
                return app
        time.sleep(0.2)
    return None


def fields_under(node, page, found):
    """Each child of the tab widget (a layered pane) is one page, numbered from 1."""
    for index, child in enumerate(node):
        if child is None:
            continue
        role = child.getRole()
        here = f"page {index + 1}" if node.getRole() == pyatspi.ROLE_LAYERED_PANE else page
        if role in FIELD_ROLES and here is not None:
            found.append((here, child.name, child.description, labels_of(child)))
            continue
        fields_under(child, here, found)


def labels_of(node):
    """The names of the labels that name the node, as a screen reader finds them."""
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for index in range(relation.getNTargets()):
                names.append(relation.getTarget(index).name)
    return names


def markup_in(node, faults, depth=0):
    """Every name and description under node, as plain text."""
    for text in (node.name, node.description):
        if text and MARKUP.search(text):
            faults.append(f"markup read out: '{text[:60]}'")
    if depth < 40:
        for child in node:
            if child is not None:
                markup_in(child, faults, depth + 1)


def main():
    form = find_form()
    if form is None:
        print("atspi_names: the form is not on the accessibility bus")
        return 1
    # The bridge announces the window at once and its fields as it walks them.
    for _ in range(50):
        found = []
        fields_under(form, None, found)
        if len(found) >= EXPECTED_FIELDS:
            break
        time.sleep(0.2)
    faults = []
    names = {}
    for page, name, description, labels in found:
        if not name:
            faults.append(f"{page}: a field without a name")
        elif name in names:
            faults.append(f"{page}: '{name}' also names a field of {names[name]}")
        names.setdefault(name, page)
        if description not in NEEDS:
            faults.append(f"{page}: '{name}' is described as '{description}'")
        for label in labels:
            if label != name:
                faults.append(f"{page}: '{name}' is labelled '{label}'")
    markup_in(form, faults)
    if len(found) != EXPECTED_FIELDS:
        faults.append(f"{len(found)} fields on the bus, {EXPECTED_FIELDS} expected")
    for fault in faults:
        print("atspi_names:", fault)
    if not faults:
        print(f"atspi_names: {len(found)} fields on {len({found_at[0] for found_at in found})} pages, each named once")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
