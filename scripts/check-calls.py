#!/usr/bin/python3
"""Holds the calls inside vantolin-ui to its floors, as check-includes.py holds its includes.

An include check alone lets a floor call upward: a header low down declares a function, a file on
a higher floor defines it, and the lower floor calls it without including anything above. This
check reads the library's compiled objects instead: each object stands on the floor of its source
(check-includes.py's `ui_module` and `ui_floor`), and a symbol an object uses but does not define
must have a definition on its own floor or below. Only strong definitions count: an inline
function or a template is emitted weak in every object that uses it, so it is defined where it
is called.

Usage: check-calls.py ROOT OBJECTS, where OBJECTS is a file naming the objects of the vantolin-ui
library one a line (the build writes it). Prints each fault and exits 1.
"""
import importlib.util
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
LIBRARY_DIR = 'vantolin-ui.dir'
# nm's letters for a strong definition: code, data, read-only data, zeroed data, small data.
STRONG = set('TDRBGS')


def load_include_check():
    spec = importlib.util.spec_from_file_location('check_includes', os.path.join(HERE, 'check-includes.py'))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def source_of(obj):
    """The vantolin-ui source an object was compiled from, or None for one of no source of the
    tree (a file the build generates)."""
    parts = obj.replace(os.sep, '/').split('/')
    if LIBRARY_DIR not in parts:
        return None
    rest = parts[parts.index(LIBRARY_DIR) + 1:]
    if not rest or not rest[-1].endswith('.o'):
        return None
    rest[-1] = rest[-1][:-2]
    return 'vantolin-ui/' + '/'.join(rest)


def nm_lines(args, objects):
    """nm's lines for these objects, each with its object first (-A)."""
    lines = []
    for start in range(0, len(objects), 200):
        out = subprocess.run(['nm', '-A', *args, *objects[start:start + 200]], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True, check=True).stdout
        lines.extend(out.splitlines())
    return lines


def split_nm(line):
    """(object, letter, symbol) of an `nm -A` line."""
    obj, _, rest = line.partition('.o:')
    obj += '.o'
    fields = rest.split()
    if len(fields) == 3:
        return obj, fields[1], fields[2]
    if len(fields) == 2:
        return obj, fields[0], fields[1]
    return obj, None, None


def demangled(symbols):
    if not symbols:
        return {}
    out = subprocess.run(['c++filt'], input='\n'.join(symbols), stdout=subprocess.PIPE, text=True,
                         check=True).stdout.splitlines()
    return dict(zip(symbols, out))


def call_faults(root, objects):
    check = load_include_check()
    check.UI_SHAPED.update(check.ui_shaped_folders(root))
    floor_of = {}
    for obj in objects:
        source = source_of(obj)
        if source and os.path.isfile(os.path.join(root, source)):
            floor = check.ui_floor(check.ui_module(source))
            if floor:
                floor_of[obj] = (source, floor)
    placed = sorted(floor_of)
    definers = {}
    for line in nm_lines(['--defined-only'], placed):
        obj, letter, symbol = split_nm(line)
        if letter in STRONG:
            definers.setdefault(symbol, set()).add(obj)
    rank = {floor: i for i, floor in enumerate(check.UI_FLOORS)}
    found = []
    for line in nm_lines(['-u'], placed):
        obj, letter, symbol = split_nm(line)
        if letter != 'U' or symbol not in definers:
            continue
        source, floor = floor_of[obj]
        lowest = min(definers[symbol], key=lambda o: rank[floor_of[o][1]])
        if rank[floor_of[lowest][1]] > rank[floor]:
            found.append((source, floor, symbol, floor_of[lowest]))
    names = demangled(sorted({symbol for _, _, symbol, _ in found}))
    return sorted(f'{source} ({floor}) calls {names[symbol]}, defined only in {where} ({above}), above it'
                  for source, floor, symbol, (where, above) in found)


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: check-calls.py ROOT OBJECTS')
    root = os.path.abspath(sys.argv[1])
    with open(sys.argv[2], encoding='utf-8') as listing:
        objects = [line.strip() for line in listing if line.strip()]
    if not objects:
        sys.exit(f'check-calls: {sys.argv[2]} names no object')
    missing = [obj for obj in objects if not os.path.isfile(obj)]
    if missing:
        sys.exit(f'check-calls: {len(missing)} objects are not built, the first {missing[0]}')
    faults = call_faults(root, objects)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
