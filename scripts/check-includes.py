#!/usr/bin/env python3
"""Checks the #include lines of the product's folders.

- No include runs upward: the layers, lowest first, are platform resources
  foundation dataframework datafiles records shell views editors exchange,
  then app; a folder's ui/ part sits above its plain part (a plain library
  includes no ui header, of its own layer or a lower one).
- No cycle of includes among files, of any length.
- With --units: no cycle among units (a header and its source of the same
  name), of any length; a unit uses another when either of its files includes
  the other's header.

Includes are resolved by file name, as the build's include folders find them;
system and Qt headers are not looked at. Prints one line per problem (a cycle
once per group of files or units that reach each other, with a shortest cycle
through the group) and exits with 1 when there is any.

    python3 scripts/check-includes.py [--units] [SOURCE_FOLDER]
"""

import os
import re
import sys
from collections import defaultdict, deque

LAYERS = ["platform", "resources", "foundation", "dataframework", "datafiles", "records", "shell", "views",
          "editors", "exchange", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def level(path):
    parts = path.split("/")
    ui = parts[0] == "app" or (len(parts) > 2 and parts[1] == "ui")
    return LAYERS.index(parts[0]), ui


def cyclic_groups(graph):
    """The strongly connected groups of more than one node, each sorted, in order."""
    index, low, on_stack, stack, groups = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        # Tarjan's algorithm without recursion: (node, its successors still to visit).
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for succ in successors:
                if succ not in index:
                    index[succ] = low[succ] = counter
                    counter += 1
                    stack.append(succ)
                    on_stack.add(succ)
                    work.append((succ, iter(sorted(graph.get(succ, ())))))
                    advanced = True
                    break
                if succ in on_stack:
                    low[node] = min(low[node], index[succ])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    groups.append(sorted(group))
    return sorted(groups)


def shortest_cycle(graph, group):
    """A shortest cycle inside the group, as a list of nodes starting at its first."""
    members = set(group)
    best = None
    for start in group:
        previous = {start: None}
        queue = deque([start])
        found = None
        while queue and found is None:
            node = queue.popleft()
            for succ in sorted(graph.get(node, ())):
                if succ not in members:
                    continue
                if succ == start:
                    found = node
                    break
                if succ not in previous:
                    previous[succ] = node
                    queue.append(succ)
        if found is None:
            continue
        path = [found]
        while previous[path[-1]] is not None:
            path.append(previous[path[-1]])
        path.reverse()
        if best is None or len(path) < len(best):
            best = path
    return best


def describe_cycles(graph, what):
    problems = []
    for group in cyclic_groups(graph):
        cycle = shortest_cycle(graph, group)
        problems.append(f"{len(group)} {what} include each other in a cycle: " + " -> ".join(cycle + cycle[:1]) +
                        (f" (the group: {', '.join(group)})" if len(group) > len(cycle) else ""))
    return problems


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

    includes = defaultdict(set)
    for a, b in edges:
        if a != b:
            includes[a].add(b)
    problems += describe_cycles(includes, "files")

    if units:
        unit = lambda path: os.path.splitext(path)[0]
        uses = defaultdict(set)
        for a, b in edges:
            if unit(a) != unit(b):
                uses[unit(a)].add(unit(b))
        problems += describe_cycles(uses, "units")

    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
