#!/usr/bin/env python3
"""Checks that every folder of src/ includes only its own and lower layers.

Usage: check_layers.py [--root DIR] [--widgets-dir DIR]

Prints one line per include against the order and exits 1 when there is one.
The order, lowest first, is the one README's folder table shows.
"""
import argparse
import os
import re
import sys

# Lowest first. Folders on one line form one layer: they may not include each other.
LAYERS = [
    ["fb", "formats", "mail"],
    ["data"],
    ["ui", "report"],
    ["runtime"],
    ["report/preview"],
    ["report/designer"],  # shows the preview of the layout it edits
    ["masterdata"],
    ["printing"],
    ["documents"],
    ["followup"],
    ["app"],
]

# src/formats is an include folder of its own: "sheet/Sheet.h" is src/formats/sheet/Sheet.h.
FORMATS_PARTS = {"ini", "rtf", "sheet", "tcmb", "words", "xlsx"}

# Folders without widgets: the data layers and the report model.
NO_WIDGETS = {"fb", "formats", "mail", "data", "report"}

RANK = {folder: rank for rank, layer in enumerate(LAYERS) for folder in layer}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of(rel):
    """The layer folder of a path below src/ ('report/preview/X.h' -> 'report/preview')."""
    parts = rel.split("/")
    if len(parts) >= 3 and "/".join(parts[:2]) in RANK:
        return "/".join(parts[:2])
    if parts[0] in FORMATS_PARTS:
        return "formats"
    return parts[0] if parts[0] in RANK else None


def check(root, widget_headers):
    src = os.path.join(root, "src")
    problems = []
    for dirpath, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            here = folder_of(rel)
            if here is None:
                problems.append(f"src/{rel}: folder missing from the layer order")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    kind, target = m.groups()
                    where = f"src/{rel}:{number}"
                    if kind == "<":
                        if here in NO_WIDGETS and (target.startswith("QtWidgets/") or target in widget_headers):
                            problems.append(f"{where}: {here} uses no widgets, but includes <{target}>")
                        continue
                    if "/" not in target:
                        continue  # beside the file
                    there = folder_of(target)
                    if there is None or there == here:
                        continue
                    if RANK[there] > RANK[here]:
                        problems.append(f'{where}: {here} includes "{target}" of the higher layer {there}')
                    elif RANK[there] == RANK[here]:
                        problems.append(f'{where}: {here} includes "{target}" of {there}, a folder of its own layer')
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--widgets-dir", action="append", default=[],
                        help="Qt's QtWidgets include folder (repeatable; other folders are ignored)")
    args = parser.parse_args()
    widget_headers = set()
    for d in args.widgets_dir:
        if os.path.basename(os.path.normpath(d)) == "QtWidgets" and os.path.isdir(d):
            widget_headers.update(os.listdir(d))
    problems = check(args.root, widget_headers)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) against the layer order", file=sys.stderr)
        return 1
    print("layer order kept")
    return 0


if __name__ == "__main__":
    sys.exit(main())
