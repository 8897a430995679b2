#!/usr/bin/env python3
"""The circles of the program's files: strongly connected components of the
include graph, each .h/.cpp pair one unit (a unit depends on another when
either of its files includes a file of the other). A circle of more than one
unit is a knot that no file of it can be read, built or changed without the
others.

    scripts/include_cycles.py [--all] [ROOT]

prints each circle with the includes that tie it, or "no circles". By default
the program's folders; with --all the tests and benchmarks too.
"""
import os
import re
import sys

PROGRAM = ["engine", "results", "graph", "ui", "app", "report", "res", "support"]
EVERYTHING = PROGRAM + ["tests", "bench"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def sources(root, folders):
    for folder in folders:
        for directory, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if name.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(directory, name), root)


def unit(path):
    return os.path.splitext(path)[0]


def include_graph(root, folders):
    files = set(sources(root, folders))
    edges = {}  # unit -> {unit: [(file, included)]}
    for path in files:
        edges.setdefault(unit(path), {})
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            text = source.read()
        for included in INCLUDE.findall(text):
            # As the compiler looks: beside the file, then from the root.
            beside = os.path.normpath(os.path.join(os.path.dirname(path), included))
            target = beside if beside in files else included if included in files else None
            if target is None or unit(target) == unit(path):
                continue
            edges[unit(path)].setdefault(unit(target), []).append((path, target))
    return edges


def strongly_connected(edges):
    """Tarjan's algorithm, without recursion."""
    index, low, on_stack, stack, components = {}, {}, set(), [], []
    counter = 0
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges.get(child, {})))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                components.append(sorted(component))
    return components


def main(arguments):
    folders = PROGRAM
    if arguments and arguments[0] == "--all":
        folders = EVERYTHING
        arguments = arguments[1:]
    root = arguments[0] if arguments else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    edges = include_graph(root, folders)
    circles = [c for c in strongly_connected(edges) if len(c) > 1]
    print(f"{len(edges)} units (a .h/.cpp pair is one), {sum(len(t) for t in edges.values())} arrows between them")
    if not circles:
        print("no circles")
        return 0
    for number, circle in enumerate(sorted(circles, key=lambda c: (-len(c), c)), 1):
        print(f"circle {number}: {len(circle)} units: {', '.join(circle)}")
        members = set(circle)
        for source in circle:
            for target in sorted(edges[source]):
                if target in members:
                    ties = sorted({f"{f} includes {t}" for f, t in edges[source][target]})
                    print(f"  {source} -> {target}: {'; '.join(ties)}")
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
