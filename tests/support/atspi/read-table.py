#!/usr/bin/python3
"""Prints what a screen reader reads of a table of a running program, found by its process
identifier and the table's place in the windows' tree (the first unless a second argument gives
another, from 0): the column headings, then each row, cells separated by tabs."""
import sys
import time

import pyatspi

from atspi_app import application


def tables(node, found):
    if node is None:
        return found
    if node.getRole() in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE):
        found.append(node)
        return found
    for child in node:
        tables(child, found)
    return found


def heading(cells, column):
    header = cells.getColumnHeader(column)
    return "" if header is None else header.name


def main():
    pid = int(sys.argv[1])
    index = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    deadline = time.monotonic() + 30
    table = None
    while table is None and time.monotonic() < deadline:
        found = tables(application(pid), [])
        table = found[index] if index < len(found) else None
        if table is None:
            time.sleep(0.2)
    if table is None:
        print("no table", file=sys.stderr)
        return 1
    cells = table.queryTable()
    print("\t".join(heading(cells, c) for c in range(cells.nColumns)))
    for r in range(cells.nRows):
        print("\t".join(cells.getAccessibleAt(r, c).name for c in range(cells.nColumns)))
    return 0


sys.exit(main())
