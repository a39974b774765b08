#!/usr/bin/env python3
"""Finds upward calls in disguise inside game/: a member function of a class
declared on a lower floor, defined in a folder on a higher floor, and called
from a file on a floor below that definition; and a free function declared
in a lower floor's header and defined in a higher folder, called the same
way. The include check cannot see
these (the lower file includes only its own class's header), yet the call
ties the lower floor's code to the floor above at link time; a lower floor
asks such things through a hook table the floor above fills in.

Usage: upward_calls.py <root> <allowed list> <floor> [<floor> ...]
Each floor is one argument of its folders separated by blanks, bottom first
(the floors of scripts/check_layers, which calls this). Prints each call as
file:line and exits 1 when there is one not in the allowed list.

The scan reads the sources, not the types: it only weighs member names that
a single declaration in the headers of game/ carries, so a name shared by
several classes (load, process, get) is never taken for another's. It can
miss a call; it does not report one that is not there."""
import collections
import os
import re
import sys

root, allowed_list = sys.argv[1], sys.argv[2]
floor_of = {f: i for i, floor in enumerate(sys.argv[3:]) for f in floor.split()}


def folder(path):
    parts = os.path.relpath(path, root).split(os.sep)
    return parts[1] if len(parts) > 2 else None


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


sources = {}
for base, _, names in os.walk(os.path.join(root, "game")):
    for name in names:
        path = os.path.join(base, name)
        if name.endswith((".h", ".cpp", ".inc")) and folder(path) in floor_of:
            with open(path, errors="replace") as f:
                sources[path] = strip_comments(f.read())

# Where each class is declared, and how many declarations carry each name.
class_folder = {}
declarations = collections.Counter()
for path, text in sources.items():
    if path.endswith(".h"):
        for m in re.finditer(r"^(?:class|struct)\s+(\w+)(?:\s+final)?\s*(?::[^{;]*)?\{", text, re.M):
            class_folder.setdefault(m.group(1), folder(path))
        for m in re.finditer(r"[\w>&*]\s+[*&]?(\w+)\s*\(", text):
            declarations[m.group(1)] += 1

# Members defined on a floor above their class's, by name: the lowest floor
# that defines the name.
defined_above = {}
for path, text in sources.items():
    if not path.endswith(".cpp"):
        continue
    here = floor_of[folder(path)]
    for m in re.finditer(r"^[A-Za-z_][\w:<>,*& ]*?\b(\w+)::(\w+)\s*\(", text, re.M):
        cls, name = m.group(1), m.group(2)
        if cls not in class_folder or floor_of[class_folder[cls]] >= here or declarations[name] != 1:
            continue
        if name not in defined_above or here < defined_above[name][1]:
            defined_above[name] = (cls, here, folder(path))

# Free functions the same way: one declared in a lower floor's header and
# defined in a higher folder is the same call up. A definition starts a line
# (the tree's format puts nothing at column 0 inside a body) outside an
# unnamed namespace, and its name is carried by a single declaration.
free_declared = {}
for path, text in sources.items():
    if path.endswith(".h"):
        for m in re.finditer(r"^(?:inline\s+)?[A-Za-z_][\w:<>,*& ]*?[\s*&]([a-z_]\w*)\s*\(", text, re.M):
            if not m.group(0).startswith(("return", "else", "using", "typedef")):
                free_declared.setdefault(m.group(1), folder(path))
for path, text in sources.items():
    if not path.endswith(".cpp"):
        continue
    here = floor_of[folder(path)]
    # The namespaces open at each depth: a name in an unnamed one is the
    # file's own. Braces in strings are rare enough to ignore here.
    depth, spaces = 0, []
    for line in re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text).split("\n"):
        at_scope = depth == len(spaces)
        opened = re.match(r"^namespace\s*(\w*)\s*\{", line)
        depth += line.count("{") - line.count("}")
        if opened:
            spaces.append(opened.group(1) == "")
            continue
        while spaces and depth < len(spaces):
            spaces.pop()
        if not at_scope or any(spaces):
            continue
        m = re.match(r"^(?!static\b|return\b|else\b)[A-Za-z_][\w<>,*& ]*?[\s*&]([a-z_]\w*)\s*\(", line)
        if not m or declarations[m.group(1)] != 1 or m.group(1) not in free_declared:
            continue
        name = m.group(1)
        if floor_of[free_declared[name]] >= here:
            continue
        if name not in defined_above or here < defined_above[name][1]:
            defined_above[name] = ("", here, folder(path))

# A declaration line names the member without calling it (a type, then the
# name: a bare call statement has no type before it); a call through a
# hook table (xxx_hooks.name(...)) is the way up, not a call past it.
declaration_line = re.compile(
    r"^(?!.*\b(?:return|else|case|delete|throw)\b)\s*(?:virtual\s+|static\s+|friend\s+)*[\w:<>,*&][\w:<>,*& ]*[\s*&]\w+\s*\([^;{]*\)"
    r"\s*(?:const)?\s*(?:override)?\s*(?:=\s*0\s*)?;\s*$"
)
call = re.compile(r"(?<!hooks\.)(?<![\w])(\w+)\s*\(")

allowed = set()
if os.path.exists(allowed_list):
    with open(allowed_list) as f:
        for line in f:
            words = line.split()
            if len(words) >= 2 and not words[0].startswith("#"):
                allowed.add((words[0], words[1]))

hits, seen = [], set()
for path in sorted(sources):
    here = floor_of[folder(path)]
    rel = os.path.relpath(path, root)
    for number, line in enumerate(sources[path].split("\n"), 1):
        if declaration_line.match(line):
            continue
        for m in call.finditer(line):
            found = defined_above.get(m.group(1))
            if not found or here >= found[1]:
                continue
            member = f"{found[0]}::{m.group(1)}" if found[0] else m.group(1)
            seen.add((rel, member))
            if (rel, member) not in allowed:
                hits.append(f"{rel}:{number}: calls {member}, defined on a floor above in game/{found[2]}/")
for rel, member in sorted(allowed - seen):
    print(f"layer check: note: {allowed_list} lists a call that is gone: {rel} {member}", file=sys.stderr)
if hits:
    print("\n".join(hits))
    sys.exit(1)
