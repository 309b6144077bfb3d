#!/usr/bin/python3
"""Prints what a screen reader meets in a running program's viewer window, found by the
program's process identifier: each button, edit and table with its name and whether the keyboard
reaches it, and each table's headings and rows, cells separated by tabs (a check box's cell
reads as its state). What is not on the screen is left out."""
import os
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../support/atspi"))
from atspi_app import application  # noqa: E402

KINDS = {
    pyatspi.ROLE_PUSH_BUTTON: "button",
    pyatspi.ROLE_TEXT: "edit",
    pyatspi.ROLE_ENTRY: "edit",
    pyatspi.ROLE_TABLE: "table",
    pyatspi.ROLE_TREE_TABLE: "table",
}


def walk(node, out):
    if node is None:
        return
    kind = KINDS.get(node.getRole())
    if kind is not None:
        if not node.getState().contains(pyatspi.STATE_SHOWING):
            return
        focusable = node.getState().contains(pyatspi.STATE_FOCUSABLE)
        out.append("%s\t%s\t%s" % (kind, node.name, "keyboard" if focusable else "no keyboard"))
        if kind == "table":
            cells = node.queryTable()
            out.append("\t".join(heading(cells, c) for c in range(cells.nColumns)))
            for r in range(cells.nRows):
                out.append("\t".join(cell(cells.getAccessibleAt(r, c))
                                     for c in range(cells.nColumns)))
            return
    for child in node:
        walk(child, out)


def cell(node):
    """A cell's text, or for a check box's cell its state."""
    if node.name:
        return node.name
    # A toggle's cell has no text, only its state.
    return "checked" if node.getState().contains(pyatspi.STATE_CHECKED) else "unchecked"


def heading(cells, column):
    header = cells.getColumnHeader(column)
    return "" if header is None else header.name


def main():
    pid = int(sys.argv[1])
    deadline = time.monotonic() + 30
    out = []
    while time.monotonic() < deadline:
        out = []
        walk(application(pid), out)
        if any(line.startswith("table\tCursor") for line in out):
            break
        time.sleep(0.2)
    print("\n".join(out))
    return 0


sys.exit(main())
