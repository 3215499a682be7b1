#!/usr/bin/env python3
"""Fails when a folder includes a folder on a higher level, when two folders include each
other, when cli/ includes window code, or when source files of the shell (app/) include each
other in a circle. Prints every offending include."""
import os
import re
import sys

# Longest prefix wins: editors/track_list/ is a panel (6), editors/ itself the drawing base (5).
LEVELS = {
    "platform/ui": 0, "platform/midi": 0, "platform/session": 0, "resources": 0,
    "driver/state": 1,
    "song": 2, "files": 2,
    "driver": 3,
    "transport": 4, "program": 4, "jack_transport": 4,
    "dialogs": 5, "editors": 5,
    "editors/*": 6, "mixer": 6, "functions": 6, "functions/*": 6, "transport/setup": 6,
    "app": 7,
    "cli": 6,
}
WINDOW_FOLDERS = ("platform/ui", "dialogs", "editors", "mixer", "app", "transport/setup")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    """The layered folder a source path belongs to, or None for tests, bench and the like."""
    parts = path.split("/")[:-1]
    best = None
    for key in LEVELS:
        key_parts = key.split("/")
        if len(key_parts) > len(parts):
            continue
        if all(k == "*" or k == p for k, p in zip(key_parts, parts)):
            if best is None or len(key_parts) > len(best[0].split("/")):
                name = "/".join(parts[: len(key_parts)])
                best = (key, name)
    return best


def sources(root):
    for top, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith(".") and not d.startswith("build")]
        for f in files:
            if f.endswith((".h", ".cpp")):
                yield os.path.relpath(os.path.join(top, f), root)


def main(root):
    problems = []
    folder_edges = {}
    module_edges = {}
    for path in sorted(sources(root)):
        here = folder_of(path)
        if here is None:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(1)
                there = folder_of(target)
                if there is None or not os.path.exists(os.path.join(root, target)):
                    continue
                where = f"{path}:{number}: #include \"{target}\""
                if LEVELS[there[0]] > LEVELS[here[0]]:
                    problems.append(f"{where}  ({here[1]} on level {LEVELS[here[0]]} includes "
                                    f"{there[1]} on level {LEVELS[there[0]]})")
                if here[1] == "cli" and there[1].startswith(WINDOW_FOLDERS):
                    problems.append(f"{where}  (tavelo-cli includes window code)")
                if there[1] != here[1]:
                    folder_edges.setdefault((here[1], there[1]), where)
                elif here[1] == "app":
                    source = os.path.splitext(path)[0]
                    module = os.path.splitext(target)[0]
                    if module != source:
                        module_edges.setdefault(source, {}).setdefault(module, where)
    for (a, b), where in sorted(folder_edges.items()):
        if a < b and (b, a) in folder_edges:
            problems.append(f"{where}\n{folder_edges[(b, a)]}  ({a} and {b} include each other)")
    problems += module_cycles(module_edges)
    for p in problems:
        print(p)
    if problems:
        print(f"check_layers: {len(problems)} include(s) break the layering", file=sys.stderr)
        return 1
    return 0


def module_cycles(edges):
    """Circles of files (a header with its source) including each other, by Tarjan's method."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in edges.get(v, {}):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                lines = [edges[a][b] for a in sorted(group) for b in edges.get(a, {}) if b in group]
                found.append("\n".join(lines) + f"  (files in a circle: {', '.join(sorted(group))})")

    sys.setrecursionlimit(10000)
    for v in sorted(edges):
        if v not in index:
            visit(v)
    return found


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
