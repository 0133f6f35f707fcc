#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Reads the field that has the keyboard focus in a running form, as a screen
reader does: through the accessibility bridge (AT-SPI).

  focused_field.py wait-app APP SECONDS
      waits until APP shows on the accessibility bus with a focused object.
  focused_field.py expect APP ROLE TEXT SECONDS
      waits until the focused object of APP has the role ROLE and holds TEXT
      (a text field's text, a list's current entry); on time-out prints what
      it holds instead and exits 1.
  focused_field.py show APP
      prints the focused object's role and what it holds.
  focused_field.py showing APP ROLE NAME
      exits 0 when an object of APP with the role ROLE called NAME is
      showing, else 1.
  focused_field.py expect-named APP ROLE NAME FILE SECONDS
      waits until the showing ROLE of APP called NAME holds the text of
      FILE (a text's whole text; a list's entries, one line each); on
      time-out writes what it holds to FILE.held and exits 1.
"""
import sys
import time

import pyatspi


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == name:
            return app
    return None


def focused_nodes(node, found):
    """Appends the focused objects under node, among showing ones, outermost
    first. The bridge also marks the current page tab and a closed list's
    current entry as focused, whatever has the keyboard; those are skipped."""
    try:
        states = node.getState()
        role = node.getRole()
    except Exception:
        return
    if role == pyatspi.ROLE_PAGE_TAB:
        return
    if role != pyatspi.ROLE_APPLICATION and not states.contains(pyatspi.STATE_SHOWING):
        return
    if states.contains(pyatspi.STATE_FOCUSED):
        found.append(node)
    if role == pyatspi.ROLE_COMBO_BOX:
        return
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            focused_nodes(child, found)


def focused(app):
    """The field with the keyboard focus. A container (the tab widget around
    its tab bar) and a text box's inner viewport are marked focused with it;
    the outermost focused object that is not a bare container is the field."""
    found = []
    focused_nodes(app, found)
    for node in found:
        if node.getRole() != pyatspi.ROLE_FILLER:
            return node
    return found[0] if found else None


def held(node):
    """What a field holds: its text where it has one, else its name."""
    try:
        text = node.queryText()
        return text.getText(0, -1)
    except NotImplementedError:
        return node.name
    except Exception:
        return node.name


def named(node, role_name, name):
    """The first showing object with the role role_name called name under
    node, or None."""
    try:
        states = node.getState()
        role = node.getRole()
        if role != pyatspi.ROLE_APPLICATION and not states.contains(pyatspi.STATE_SHOWING):
            return None
        if node.name == name and node.getRoleName() == role_name:
            return node
        children = [node.getChildAtIndex(index) for index in range(node.childCount)]
    except Exception:
        return None
    for child in children:
        if child is not None:
            found = named(child, role_name, name)
            if found is not None:
                return found
    return None


def whole(node):
    """All a text holds; for a list, its entries' names, one line each."""
    if node.getRole() == pyatspi.ROLE_LIST:
        names = [node.getChildAtIndex(index).name for index in range(node.childCount)]
        return "".join(f"{entry}\n" for entry in names)
    return held(node)


def look(app_name):
    app = application(app_name)
    if app is None:
        return None, None
    node = focused(app)
    if node is None:
        return None, None
    return node.getRoleName(), held(node)


def main(argv):
    command = argv[1]
    app_name = argv[2]
    if command == "show":
        role, text = look(app_name)
        print(f"{role}\t{text!r}")
        return 0
    if command == "showing":
        app = application(app_name)
        return 0 if app is not None and named(app, argv[3], argv[4]) is not None else 1
    if command == "expect-named":
        return expect_named(app_name, argv[3], argv[4], argv[5], float(argv[6]))
    if command == "wait-app":
        seconds = float(argv[3])
        what = f"{app_name} on the accessibility bus with a focused object"
        role = None
    elif command == "expect":
        want_role, want_text, seconds = argv[3], argv[4], float(argv[5])
        what = f"the focused {want_role} to hold {want_text!r}"
    else:
        print(f"focused_field.py: unknown command {command!r}", file=sys.stderr)
        return 2
    deadline = time.monotonic() + seconds
    while True:
        try:
            role, text = look(app_name)
        except Exception as error:  # the bus may drop an object that just went away
            role, text = None, f"(unreadable: {error})"
        if command == "wait-app" and role is not None:
            return 0
        if command == "expect" and role == want_role and text == want_text:
            return 0
        if time.monotonic() >= deadline:
            print(f"waited {seconds:g} s for {what}; the focus is on a {role} holding {text!r}", file=sys.stderr)
            return 1
        time.sleep(0.05)


def expect_named(app_name, role_name, name, path, seconds):
    with open(path, encoding="utf-8", newline="") as file:
        want = file.read()
    deadline = time.monotonic() + seconds
    while True:
        try:
            app = application(app_name)
            node = named(app, role_name, name) if app is not None else None
            text = whole(node) if node is not None else None
        except Exception as error:  # the bus may drop an object that just went away
            text = f"(unreadable: {error})"
        if text == want:
            return 0
        if time.monotonic() >= deadline:
            with open(f"{path}.held", "w", encoding="utf-8", newline="") as file:
                file.write(text if text is not None else "")
            state = "nothing showing" if text is None else f"what it holds is in {path}.held"
            print(f"waited {seconds:g} s for {name!r} to hold {path}; {state}", file=sys.stderr)
            return 1
        time.sleep(0.1)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
