#!/usr/bin/python3
"""Prints what a screen reader reads of the first table of a running program, found by its process
identifier: the column headings, then each row, cells separated by tabs."""
import sys
import time

import pyatspi


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def first_table(node):
    if node is None:
        return None
    if node.getRole() in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE):
        return node
    for child in node:
        found = first_table(child)
        if found is not None:
            return found
    return None


def main():
    pid = int(sys.argv[1])
    deadline = time.monotonic() + 30
    table = None
    while table is None and time.monotonic() < deadline:
        table = first_table(application(pid))
        if table is None:
            time.sleep(0.2)
    if table is None:
        print("no table", file=sys.stderr)
        return 1
    cells = table.queryTable()
    print("\t".join(cells.getColumnHeader(c).name for c in range(cells.nColumns)))
    for r in range(cells.nRows):
        print("\t".join(cells.getAccessibleAt(r, c).name for c in range(cells.nColumns)))
    return 0


sys.exit(main())
