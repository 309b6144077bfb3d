#!/usr/bin/python3
"""Prints what a screen reader meets of a running program's check boxes, found by the program's
process identifier: one line per check box on the screen, in the order of the windows' tree, with
its name, its state and whether the keyboard reaches it. Waits until the number of check boxes
given as the second argument are there."""
import os
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../support/atspi"))
from atspi_app import application  # noqa: E402


def walk(node, out):
    if node is None:
        return
    if node.getRole() == pyatspi.ROLE_CHECK_BOX:
        state = node.getState()
        if state.contains(pyatspi.STATE_SHOWING):
            out.append("%s\t%s\t%s" % (
                node.name,
                "checked" if state.contains(pyatspi.STATE_CHECKED) else "unchecked",
                "keyboard" if state.contains(pyatspi.STATE_FOCUSABLE) else "no keyboard"))
        return
    for child in node:
        walk(child, out)


def main():
    pid = int(sys.argv[1])
    wanted = int(sys.argv[2])
    deadline = time.monotonic() + 30
    out = []
    while time.monotonic() < deadline:
        out = []
        walk(application(pid), out)
        if len(out) >= wanted:
            break
        time.sleep(0.2)
    print("\n".join(out))
    return 0


sys.exit(main())
