#!/usr/bin/python3
"""The layer rules of src/, and where the profile layer may be linked.

src/ is built in layers, one folder each, floor to roof (docs/architecture.md);
src/settings/ is itself built in floors (FLOORS below). A file may include its
own folder and the folders below it, never one above, and within a folder of
floors its own floor and those below; nothing outside src/plugin/ includes
src/plugin/; and no two files of src/ include each other round a circle
(foo.h and foo.cpp count as one unit). Calls keep the same order, where an
include cannot show them: no header declares a function that is defined in
a unit above the header's own, and no unit calls a function defined above it
(whatever declaration the call goes through).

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

# The floors inside a folder, floor first: a unit (a file's name without
# .h or .cpp) stands on the floor of the longest name here that begins it,
# so the files of one concept split per platform (settings_file_posix.cpp)
# stand with it. A unit of such a folder on no floor is a breach.
FLOORS = {
    "settings": [
        ["trade_options", "always_trade_list", "option_table"],
        ["settings_lock", "settings_clock"],
        ["settings_file"],
        ["settings_section"],
        ["settings_work"],
        ["load_settings"],
        ["settings_session"],
        ["trade_list_operations"],
    ],
}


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


def floor_of(unit):
    """The floor of a unit ("settings/load_settings") in its folder: 0 in a
    folder without floors, None when its folder has floors but it stands on
    none."""
    folder, _, name = unit.partition("/")
    floors = FLOORS.get(folder)
    if floors is None:
        return 0
    best, floor = -1, None
    for number, names in enumerate(floors, 1):
        for prefix in names:
            if name.startswith(prefix) and len(prefix) > best:
                best, floor = len(prefix), number
    return floor


def rank_of(unit):
    """(folder rank, floor): a unit may depend only on units of a rank not
    above its own."""
    return (RANK[unit.split("/")[0]], floor_of(unit) or 0)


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
        if floor_of(unit) is None and unit not in edges:
            breaches.append("%s: on no floor of %s/ in FLOORS of scripts/check_layers.py" % (rel, folder))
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
            if (target_folder == folder and floor_of(target_unit) is not None and floor_of(unit) is not None
                    and floor_of(target_unit) > floor_of(unit)):
                breaches.append(where + " (floor %d of %s/ is above floor %d)"
                                % (floor_of(target_unit), folder, floor_of(unit)))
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


# ---- Declarations and calls -------------------------------------------

TOKEN = re.compile(r"""[A-Za-z_]\w*|""|''|::|->|\S""")
NOT_CALLS = {
    "if", "for", "while", "switch", "return", "sizeof", "alignof", "decltype", "defined", "static_assert",
    "static_cast", "const_cast", "reinterpret_cast", "dynamic_cast", "catch", "noexcept", "alignas", "typeid",
    "__attribute__", "__declspec", "operator",
}


def strip_source(text):
    """The text with comments, literals and preprocessor lines blanked,
    the line breaks kept so that lines still count."""
    out = []
    i, n = 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c == "#":
            # A preprocessor line, with its continuations.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append("\n")
                    i += 2
                    continue
                i += 1
            continue
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("\n" * text.count("\n", i, end))
            i = end
            continue
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
            continue
        if c == "\n":
            at_line_start = True
        elif not c.isspace():
            at_line_start = False
        out.append(c)
        i += 1
    return "".join(out)


def tokens_of(path):
    """(line, token) pairs of a source file, comments and literals gone."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = strip_source(f.read())
    result = []
    for number, line in enumerate(text.split("\n"), 1):
        for m in TOKEN.finditer(line):
            result.append((number, m.group(0)))
    return result


def without_attributes(statement):
    """The statement's tokens without __attribute__((...)) groups."""
    out = []
    i = 0
    while i < len(statement):
        if statement[i][1] in ("__attribute__", "__declspec") and i + 1 < len(statement) and statement[i + 1][1] == "(":
            depth = 0
            i += 1
            while i < len(statement):
                depth += {"(": 1, ")": -1}.get(statement[i][1], 0)
                i += 1
                if depth == 0:
                    break
            continue
        out.append(statement[i])
        i += 1
    return out


def function_named(statement):
    """(line, name, is_static) when the statement at file level names a
    function (its declaration, or a definition's head), else None."""
    statement = without_attributes(statement)
    words = [t for _, t in statement]
    if not words or words[0] in ("typedef", "using", "struct", "enum", "union", "class", "namespace", "template"):
        return None
    for i, word in enumerate(words):
        if word == "=":
            return None
        if word == "(":
            if i == 0 or not re.match(r"[A-Za-z_]\w*$", words[i - 1]) or words[i - 1] in NOT_CALLS:
                return None
            return statement[i - 1][0], words[i - 1], "static" in words[:i]
    return None


def scan_unit_file(path):
    """What one file declares at file level, defines, and calls:
    (declarations, definitions, calls), each a list of (line, name[, static])."""
    toks = tokens_of(path)
    declarations, definitions, calls = [], [], []
    depth = 0          # braces of function bodies and records
    open_blocks = []   # for each '{': whether it counts in depth
    statement = []
    in_function = False  # the body being walked is a function's
    for k, (line, tok) in enumerate(toks):
        if depth > 0:
            if tok == "{":
                depth += 1
                open_blocks.append(True)
            elif tok == "}":
                if open_blocks.pop():
                    depth -= 1
            elif (tok not in NOT_CALLS and re.match(r"[A-Za-z_]\w*$", tok) and k + 1 < len(toks)
                  and toks[k + 1][1] == "(" and (k == 0 or toks[k - 1][1] not in (".", "->", "::"))):
                if in_function:
                    calls.append((line, tok))
            continue
        if tok == "{":
            words = [t for _, t in statement]
            transparent = (words[:1] == ["namespace"] or words == ["extern", '""'])
            named = None if transparent else function_named(statement)
            if transparent:
                open_blocks.append(False)
            else:
                open_blocks.append(True)
                depth += 1
                in_function = named is not None and ")" in words
                if in_function:
                    definitions.append(named)
            statement = []
        elif tok == "}":
            if open_blocks:
                open_blocks.pop()
            statement = []
        elif tok == ";":
            named = function_named(statement)
            if named:
                declarations.append(named)
            statement = []
        else:
            statement.append((line, tok))
    return declarations, definitions, calls


def check_calls(root):
    """Every declaration in a header of a function defined above it, and
    every call of a function defined above the caller."""
    src = os.path.join(root, "src")
    scanned = {}
    defined_in = {}  # name -> units defining it (not static)
    for path in src_files(src):
        rel = os.path.relpath(path, src).replace(os.sep, "/")
        if "/" not in rel or rel.split("/")[0] not in RANK:
            continue
        unit = os.path.splitext(rel)[0]
        scanned[rel] = (unit,) + scan_unit_file(path)
        for _, name, static in scanned[rel][2]:
            if not static:
                defined_in.setdefault(name, set()).add(unit)
    breaches = []
    for rel, (unit, declarations, definitions, calls) in sorted(scanned.items()):
        own = set(name for _, name, _ in definitions)
        if rel.endswith(".h"):
            for line, name, _ in declarations:
                for definer in sorted(defined_in.get(name, ())):
                    if definer != unit and rank_of(definer) > rank_of(unit):
                        breaches.append("src/%s:%d: declares %s, defined in %s above it" % (rel, line, name, definer))
        for line, name in calls:
            if name in own:
                continue
            for definer in sorted(defined_in.get(name, ())):
                if definer != unit and rank_of(definer) > rank_of(unit):
                    breaches.append("src/%s:%d: calls %s, defined in %s above it" % (rel, line, name, definer))
    return breaches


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
    breaches.extend(check_calls(args.root))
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
    print("layers hold: %d folders, floor to roof %s; includes, declarations and calls only downward"
          % (len(LAYERS), " < ".join(LAYERS)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
