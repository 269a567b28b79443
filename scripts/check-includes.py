#!/usr/bin/env python3
"""Checks the #include lines of the product's folders.

- No include runs upward: the layers, lowest first, are platform resources
  foundation dataframework datafiles records shell views editors exchange,
  then app; a folder's ui/ part sits above its plain part (a plain library
  includes no ui header, of its own layer or a lower one).
- No two files include each other.
- With --units: no two units (a header and its source of the same name)
  include each other, whichever of their files does the including.

Includes are resolved by file name, as the build's include folders find them;
system and Qt headers are not looked at. Prints one line per problem and
exits with 1 when there is any.

    python3 scripts/check-includes.py [--units] [SOURCE_FOLDER]
"""

import os
import re
import sys
from collections import defaultdict

LAYERS = ["platform", "resources", "foundation", "dataframework", "datafiles", "records", "shell", "views",
          "editors", "exchange", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def level(path):
    parts = path.split("/")
    ui = parts[0] == "app" or (len(parts) > 2 and parts[1] == "ui")
    return LAYERS.index(parts[0]), ui


def main(argv):
    units = "--units" in argv
    args = [a for a in argv if not a.startswith("--")]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    files = []
    for layer in LAYERS:
        for folder, _, names in os.walk(os.path.join(root, layer)):
            files += [os.path.relpath(os.path.join(folder, n), root) for n in names if n.endswith((".h", ".cpp"))]
    known = set(files)
    headers = defaultdict(list)
    for f in files:
        if f.endswith(".h"):
            headers[os.path.basename(f)].append(f)

    problems = []
    edges = set()
    for f in sorted(files):
        with open(os.path.join(root, f), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                name = match.group(1)
                beside = os.path.normpath(os.path.join(os.path.dirname(f), name))
                targets = [beside] if beside in known else headers.get(os.path.basename(name), [])
                if not targets:
                    continue
                if len(targets) > 1:
                    problems.append(f"{f}:{number}: \"{name}\" names several headers: {', '.join(targets)}")
                target = targets[0]
                edges.add((f, target))
                (from_layer, from_ui), (to_layer, to_ui) = level(f), level(target)
                if to_layer > from_layer or (to_ui and not from_ui):
                    problems.append(f"{f}:{number}: includes {target} from above")

    for a, b in sorted(edges):
        if a < b and (b, a) in edges:
            problems.append(f"{a} and {b} include each other")

    if units:
        unit = lambda path: os.path.splitext(path)[0]
        uses = defaultdict(set)
        for a, b in edges:
            if unit(a) != unit(b):
                uses[unit(a)].add(unit(b))
        for a in sorted(uses):
            for b in sorted(uses[a]):
                if a < b and a in uses.get(b, ()):
                    problems.append(f"units {a} and {b} include each other")

    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
