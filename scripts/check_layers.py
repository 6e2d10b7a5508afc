#!/usr/bin/python3
"""The include rules of src/, and where the profile layer may be linked.

src/ is built in layers, one folder each, floor to roof (docs/architecture.md).
A file may include its own folder and the folders below it, never one above;
nothing outside src/plugin/ includes src/plugin/; and no two files of src/
include each other round a circle (foo.h and foo.cpp count as one unit).

  check_layers.py --root DIR
      the include rules over DIR/src (exit 1 with one line per breach)
  check_layers.py --root DIR --core-sources SRC...
      also: no source of the plug-in's core library lies in src/profile/
  check_layers.py --root DIR --link-map MAP
      also: the module whose linker map MAP is took no object of the
      profile layer (the Windows DLL)
  check_layers.py --root DIR --nm NM --module SO --profile-lib LIB
      also: the module SO holds the profile layer (natively): every object
      of LIB gives SO at least one of its symbols
"""
import argparse
import os
import re
import subprocess
import sys

# Floor first. A folder may include only folders of its own rank or lower.
LAYERS = ["text", "identity", "profile", "settings", "trade", "command", "plugin"]
RANK = {name: i for i, name in enumerate(LAYERS)}
ROOF = "plugin"
PROFILE = "profile"

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def src_files(src):
    for folder, _, names in sorted(os.walk(src)):
        for name in sorted(names):
            if name.endswith((".h", ".cpp")):
                yield os.path.join(folder, name)


def includes_of(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1)


def check_includes(root):
    """Every breach of the include rules, as printable lines."""
    src = os.path.join(root, "src")
    breaches = []
    edges = {}  # unit -> set of units it includes
    for path in src_files(src):
        rel = os.path.relpath(path, src).replace(os.sep, "/")
        folder = rel.split("/")[0]
        if "/" not in rel or folder not in RANK:
            breaches.append("%s: folder not in the layer table of scripts/check_layers.py" % rel)
            continue
        unit = os.path.splitext(rel)[0]
        edges.setdefault(unit, set())
        for number, target in includes_of(path):
            target_folder = target.split("/")[0]
            if "/" not in target or target_folder not in RANK:
                continue  # include/host/ and the system's headers
            where = "src/%s:%d: includes %s" % (rel, number, target)
            if target_folder == ROOF and folder != ROOF:
                breaches.append(where + " (only src/plugin/ may include src/plugin/)")
            elif RANK[target_folder] > RANK[folder]:
                breaches.append(where + " (%s/ is above %s/)" % (target_folder, folder))
            target_unit = os.path.splitext(target)[0]
            if target_unit != unit:
                edges[unit].add(target_unit)
    breaches.extend(find_circles(edges))
    return breaches


def find_circles(edges):
    """One line per include circle between units, each circle once."""
    found = []
    seen = set()
    state = {}  # unit -> 1 on the current path, 2 done
    path = []

    def visit(unit):
        state[unit] = 1
        path.append(unit)
        for target in sorted(edges.get(unit, ())):
            if state.get(target) == 1:
                circle = path[path.index(target):]
                key = frozenset(circle)
                if key not in seen:
                    seen.add(key)
                    found.append("include circle: " + " -> ".join(circle + [target]))
            elif target not in state:
                visit(target)
        path.pop()
        state[unit] = 2

    for unit in sorted(edges):
        if unit not in state:
            visit(unit)
    return found


def profile_object_names(root):
    """The object names the profile layer's sources compile to."""
    folder = os.path.join(root, "src", PROFILE)
    return sorted(n for n in os.listdir(folder) if n.endswith(".cpp"))


def check_core_sources(sources):
    marker = "src/%s/" % PROFILE
    return ["the core library builds %s, a file of the profile layer" % s
            for s in sources if marker in s.replace(os.sep, "/")]


def check_link_map(root, map_path):
    """The profile layer's objects, or its library, named in a linker map."""
    with open(map_path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    breaches = []
    if "libkestrin_ini.a" in text:
        breaches.append("%s: the module was linked with libkestrin_ini.a" % map_path)
    for name in profile_object_names(root):
        if re.search(r"[(/\\]" + re.escape(name) + r"\.(obj|o)\b", text):
            breaches.append("%s: the module took %s of the profile layer" % (map_path, name))
    return breaches


def defined_symbols(nm, path):
    """{object: set of its defined global symbols} of an archive, or
    {path: set} of a module (its whole symbol table, local ones too)."""
    out = subprocess.run([nm, "--defined-only", path], check=True, capture_output=True, text=True).stdout
    result = {}
    current = path
    for line in out.splitlines():
        if line.endswith(":") and " " not in line:
            current = line[:-1]
            continue
        parts = line.split()
        if len(parts) == 3:
            result.setdefault(current, set()).add((parts[1], parts[2]))
    return result


def check_module_holds_profile(nm, module, profile_lib):
    in_module = set(name for _, name in next(iter(defined_symbols(nm, module).values()), set()))
    breaches = []
    objects = defined_symbols(nm, profile_lib)
    if not objects:
        breaches.append("%s: no symbols found" % profile_lib)
    for obj, symbols in sorted(objects.items()):
        own = set(name for kind, name in symbols if kind in "TDBR")
        if own and not own & in_module:
            breaches.append("%s: none of the symbols of %s in it" % (module, obj))
    return breaches


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--core-sources", nargs="*", default=None)
    parser.add_argument("--link-map")
    parser.add_argument("--nm")
    parser.add_argument("--module")
    parser.add_argument("--profile-lib")
    args = parser.parse_args()

    breaches = check_includes(args.root)
    if args.core_sources is not None:
        if not args.core_sources:
            breaches.append("no core sources given")
        breaches.extend(check_core_sources(args.core_sources))
    if args.link_map:
        breaches.extend(check_link_map(args.root, args.link_map))
    if args.module:
        breaches.extend(check_module_holds_profile(args.nm, args.module, args.profile_lib))
    for line in breaches:
        print(line)
    if breaches:
        return 1
    print("layers hold: %d folders, floor to roof %s" % (len(LAYERS), " < ".join(LAYERS)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
