#!/usr/bin/python3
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


if __name__ == "__main__":
    sys.exit(main(sys.argv))
