#!/usr/bin/env python3
"""Fails when a folder includes a folder on a higher level, when folders include each other in
a circle of any length (top-level folders as well as leaf folders), when files of one folder include each other in a circle, when a folder
sits inside a folder of a higher level, or when cli/ includes window code. Prints every
offending include, and each circle's members."""
import os
import re
import sys

# Longest prefix wins: editors/track_list/ is a panel, functions/remix/ a function.
LEVELS = {
    "platform/ui": 0, "platform/midi": 0, "platform/session": 0, "resources": 0,
    "state": 1,
    "song": 2, "files": 2, "history": 2,
    "driver": 3,
    "transport": 4, "program": 4, "jack_transport": 4,
    "dialogs": 5, "drawing": 5,
    "editors": 6, "editors/*": 6, "mixer": 6, "autosave": 6, "functions": 6, "functions/*": 6, "setup": 6,
    "app": 7,
    "cli": 6,
}
WINDOW_FOLDERS = ("platform/ui", "dialogs", "drawing", "editors", "mixer", "autosave", "app", "setup")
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
    # Folder to folder and, inside one folder, file to file (a header with its source is one
    # file here); each edge keeps the first include that makes it.
    folder_edges = {}
    file_edges = {}
    paths = sorted(sources(root))
    problems += nested_higher(paths)
    for path in paths:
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
                source_folder, target_folder = os.path.dirname(path), os.path.dirname(target)
                if source_folder != target_folder:
                    folder_edges.setdefault(source_folder, {}).setdefault(target_folder, where)
                else:
                    source = os.path.splitext(path)[0]
                    module = os.path.splitext(target)[0]
                    if module != source:
                        file_edges.setdefault(source, {}).setdefault(module, where)
    problems += [f"{lines}  (folders in a circle: {', '.join(group)})"
                 for group, lines in folder_circles(folder_edges)]
    problems += [f"{lines}  (files in a circle: {', '.join(group)})"
                 for group, lines in circles(file_edges)]
    for p in problems:
        print(p)
    if problems:
        print(f"check_layers: {len(problems)} include(s) or circle(s) break the layering",
              file=sys.stderr)
        return 1
    return 0


def level_of(folder):
    found = folder_of(folder + "/")
    return None if found is None else LEVELS[found[0]]


def nested_higher(paths):
    """Folders of sources that sit inside a folder of a higher level: the tree must read as the
    levels."""
    found = []
    folders = sorted({os.path.dirname(p) for p in paths})
    for folder in folders:
        inner = level_of(folder)
        parent = os.path.dirname(folder)
        while parent and inner is not None:
            outer = level_of(parent)
            if outer is not None and outer > inner:
                found.append(f"{folder}/ on level {inner} sits inside {parent}/ on level {outer}")
                break
            parent = os.path.dirname(parent)
    return found


def folder_circles(edges):
    """Circles between folders seen at every depth: each folder cut to its first d parts, so
    that editors/home and functions/a tie editors and functions although neither leaf folder
    reaches back to the other. Each group is reported once."""
    deepest = max((len(f.split("/")) for f in edges), default=0)
    found, seen = [], set()
    for depth in range(1, deepest + 1):
        cut = {}
        for source, targets in edges.items():
            a = "/".join(source.split("/")[:depth])
            for target, where in targets.items():
                b = "/".join(target.split("/")[:depth])
                if a != b:
                    cut.setdefault(a, {}).setdefault(b, where)
        for group, lines in circles(cut):
            if tuple(group) not in seen:
                seen.add(tuple(group))
                found.append((group, lines))
    return found


def circles(edges):
    """Each group of nodes that reach one another (a circle of any length), by Tarjan's method,
    with the includes that tie the group."""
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
                group.sort()
                lines = [edges[a][b] for a in group for b in sorted(edges.get(a, {})) if b in group]
                found.append((group, "\n".join(lines)))

    sys.setrecursionlimit(10000)
    for v in sorted(edges):
        if v not in index:
            visit(v)
    return found


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
