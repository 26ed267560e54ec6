#!/usr/bin/python3
"""Checks the layout of the tree; exits 1 when a check fails.

Include directions: every include of a project file names a file of the same folder or of a folder
that scripts/layers.txt lets the including folder reach. A file belongs to the deepest folder that
layers.txt names above it; a file under no named folder is an error too, so that a new folder gets
its place. The allowed pairs must leave no cycle, and every exception must still match an include.

Source lists: every C++ source file under src/, legacy/ and tests/ is named in the sources.cmake of
its folder (cmake/sources.cmake), so that none is left out of the build.

    scripts/check_layout.py          both checks, one line per fault
"""

import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LAYERS = os.path.join("scripts", "layers.txt")
# Where a quoted or angled include is looked for, after the including file's own folder: the
# include directories that the CMake targets give.
SEARCH = ["include", "src", ".", "tests", "python"]
SOURCE_SUFFIXES = (".cpp", ".cc", ".c")
HEADER_SUFFIXES = (".h", ".hpp")
LISTED_ROOTS = ("src/", "legacy/", "tests/")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def tracked_files():
    out = subprocess.check_output(["git", "ls-files", "-z"], cwd=ROOT, text=True)
    files = [f for f in out.split("\0") if f]
    # Files not yet added are checked too: the check runs before a commit as well.
    out = subprocess.check_output(["git", "ls-files", "-z", "--others", "--exclude-standard"], cwd=ROOT, text=True)
    files += [f for f in out.split("\0") if f]
    return sorted(f for f in set(files) if os.path.exists(os.path.join(ROOT, f)))


def read_layers():
    """Returns ({folder: set(folders)}, {file: set(folders)}, {(file, folder): line}) from layers.txt."""
    allowed, exceptions, where = {}, {}, {}
    with open(os.path.join(ROOT, LAYERS), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            left, _, right = line.partition(":")
            left, targets = left.strip(), right.split()
            if os.path.splitext(left)[1]:
                exceptions.setdefault(left, set()).update(targets)
                for target in targets:
                    where[(left, target)] = number
            else:
                allowed.setdefault(left, set()).update(targets)
    for targets in list(allowed.values()) + list(exceptions.values()):
        for target in targets:
            allowed.setdefault(target, set())
    return allowed, exceptions, where


def folder_of(path, folders):
    best = None
    for folder in folders:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def resolve(including, name, files):
    for base in [os.path.dirname(including)] + SEARCH:
        candidate = os.path.normpath(os.path.join(base, name))
        if candidate in files:
            return candidate
    return None


def find_cycle(allowed):
    state = {}

    def visit(node, path):
        state[node] = 1
        for nxt in sorted(allowed.get(node, ())):
            if state.get(nxt) == 1:
                return path[path.index(nxt):] + [nxt] if nxt in path else path + [nxt]
            if nxt not in state:
                cycle = visit(nxt, path + [nxt])
                if cycle:
                    return cycle
        state[node] = 2
        return None

    for node in sorted(allowed):
        if node not in state:
            cycle = visit(node, [node])
            if cycle:
                return cycle
    return None


def check_includes(files, faults):
    allowed, exceptions, where = read_layers()
    cycle = find_cycle(allowed)
    if cycle:
        faults.append(f"{LAYERS}: the allowed pairs run in a circle: {' -> '.join(cycle)}")
    used = set()
    code = [f for f in files if f.endswith(SOURCE_SUFFIXES + HEADER_SUFFIXES)]
    fileset = set(files)
    for path in code:
        if not path.startswith(tuple(folder + "/" for folder in allowed)):
            continue
        own = folder_of(path, allowed)
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(path, match.group(1), fileset)
                if target is None:
                    continue  # a system or third-party header
                theirs = folder_of(target, allowed)
                if theirs is None:
                    faults.append(f"{path}:{number}: includes {target}, which lies in no folder of {LAYERS}")
                    continue
                if theirs == own or theirs in allowed[own]:
                    continue
                if theirs in exceptions.get(path, ()):
                    used.add((path, theirs))
                    continue
                faults.append(f"{path}:{number}: {own} includes {theirs} ({target}), which {LAYERS} does not allow")
    for path in code:
        if folder_of(path, allowed) is None and path.startswith(LISTED_ROOTS + ("include/",)):
            faults.append(f"{path}: lies in no folder of {LAYERS}")
    for (path, target), number in sorted(where.items()):
        if (path, target) not in used:
            faults.append(f"{LAYERS}:{number}: the exception {path} -> {target} matches no include: remove it")


def check_source_lists(files, faults):
    listed = {}
    for path in files:
        if os.path.basename(path) == "sources.cmake":
            with open(os.path.join(ROOT, path), encoding="utf-8") as f:
                text = re.sub(r"#.*", "", f.read())
            listed[os.path.dirname(path)] = set(re.findall(r"[\w./-]+\.(?:cpp|cc|c)\b", text))
    for path in files:
        if not path.startswith(LISTED_ROOTS) or not path.endswith(SOURCE_SUFFIXES):
            continue
        folder, name = os.path.split(path)
        if folder not in listed:
            faults.append(f"{path}: {folder}/ has no sources.cmake listing it")
        elif name not in listed[folder]:
            faults.append(f"{path}: missing from {folder}/sources.cmake")
    for folder, names in sorted(listed.items()):
        for name in sorted(names):
            if os.path.join(folder, name) not in files:
                faults.append(f"{folder}/sources.cmake: lists {name}, which does not exist")


def main():
    files = tracked_files()
    faults = []
    check_includes(files, faults)
    check_source_lists(files, faults)
    for fault in faults:
        print(fault)
    if faults:
        print(f"check_layout: {len(faults)} faults", file=sys.stderr)
        return 1
    print("check_layout: include directions and source lists are in order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
