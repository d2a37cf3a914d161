#!/usr/bin/python3
"""Holds every #include of every library to the layer table of the top CMakeLists.txt.

A library's code may include its own headers and those of the libraries the table lists for
it, and of theirs, down to the foundation; an outside library the table names (Draco) only
where it is listed. Only tests include test helpers: their own library's and those below.
Inside vantolin-core every module (a folder or top-level file of a group) lies in one of the
groups of CORE_GROUPS, includes only its own group and those listed for it, and the modules
must not include in a circle. Inside vantolin-ui every source stands on one of the floors of
UI_FLOORS, includes only its own floor and those below, and the modules must not include in a
circle either. A quoted include is read as the compiler reads it, beside the including file
first, then from the repo root, so a relative path is held to the same rules. Prints each fault
and exits 1; `--graph` prints the module graph of vantolin-core and of vantolin-ui.
"""
import os
import re
import sys

SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.c', '.in')
QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
ANGLED = re.compile(r'^\s*#\s*include\s+<([^>/]+)/')
# First folder of an angled include -> the outside library it belongs to.
OUTSIDE = {'draco': 'Draco'}
ACYCLIC = ('vantolin-core', 'vantolin-ui')
GRAPHED = ('vantolin-core', 'vantolin-ui')

# vantolin-ui stands on floors, lowest first; a file includes only its own floor and those below,
# and its modules (a folder, a workspace's ui/ or seam, a top-level file) include in no circle.
# The App (app/lib.h) holds every workspace's state, so it stands above them; the views and the
# commands work on it (the command families on the registry: parsing, the queue, the shared
# arguments), and the shell runs the frame and wires the workspaces in through their
# seams (a seam names its views and the App's hooks, so it is the shell's, not its folder's).
UI_FLOORS = ('plumbing', 'shared widgets', 'workspace state', 'the App', 'workspace views',
             'command registry', 'commands', 'shell')
# A folder with a seam or a ui/ folder has a workspace's shape: its own files are workspace state,
# ui/ its views and the seam the shell's. Found in the tree, so a new workspace is its folder only.
UI_SHAPED = set()
UI_FLOOR_OF = {
    'plumbing': {'batch', 'host', 'input', 'recipe', 'records', 'text', 'textures', 'workers'},
    'shared widgets': {'draw', 'uv', 'view3d', 'widgets'},
    'workspace state': {'image_users'},
    'the App': {'app'},
    'workspace views': {'menu', 'panels', 'top_bar'},
    'command registry': {'commands/registry'},
    'commands': {'commands/animations', 'commands/envmaps', 'commands/images', 'commands/models',
                 'commands/scenes', 'commands/sdf', 'commands/sheets', 'commands/shell', 'commands/viewers'},
    'shell': {'dialog_routing', 'shell'},
}
# Not the library's code: its tests, fuzzers and the build-time logo drawer.
UI_OFF_FLOORS = ('tests', 'fuzz', 'tools')


def ui_shaped_folders(root):
    """The vantolin-ui folders with a workspace's shape."""
    top = os.path.join(root, 'vantolin-ui')
    if not os.path.isdir(top):
        return set()
    return {d for d in os.listdir(top) if d not in UI_OFF_FLOORS and os.path.isdir(os.path.join(top, d)) and
            any(os.path.exists(os.path.join(top, d, f)) for f in ('seam.cpp', 'seam.h', 'ui'))}


def ui_module(rel):
    """The module of a vantolin-ui file: a folder's ui/ or seam, a folder under commands/, the rest of
    the folder, or a top-level file. None off the floors."""
    parts = rel.split('/')
    if parts[1] in UI_OFF_FLOORS:
        return None
    if len(parts) > 3 and parts[1] == 'commands':
        return 'commands/' + parts[2]
    if len(parts) == 2:
        return os.path.splitext(parts[1])[0]
    if len(parts) > 3 and parts[2] == 'ui':
        return parts[1] + '/ui'
    if len(parts) == 3 and os.path.splitext(parts[2])[0] == 'seam':
        return parts[1] + '/seam'
    return parts[1]


def ui_floor(module):
    """The floor of a vantolin-ui module, or None when no rule places it."""
    if module is None:
        return None
    for floor, modules in UI_FLOOR_OF.items():
        if module in modules:
            return floor
    folder, _, part = module.partition('/')
    if part:
        return {'ui': 'workspace views', 'seam': 'shell'}.get(part)
    return 'workspace state' if folder in UI_SHAPED else None


def ui_floor_fault(rel, target, written=None):
    """Why the vantolin-ui file may not include the target, or None."""
    src, dst = ui_floor(ui_module(rel)), ui_floor(ui_module(target))
    if src and dst and UI_FLOORS.index(dst) > UI_FLOORS.index(src):
        return f'{src} may not include {shown(written or target, target)}, which is {dst}'
    return None


def resolve_quoted(root, rel, written):
    """The repo path a quoted include names, found as the compiler finds it: beside the including
    file first, then from the repo root (the one include path of our own); None for an outside or
    generated header."""
    beside = os.path.normpath(os.path.join(os.path.dirname(rel), written))
    if not beside.startswith('..') and os.path.isfile(os.path.join(root, beside)):
        return beside.replace(os.sep, '/')
    # From the root even when missing, so a misnamed header is still named by its folder.
    path = os.path.normpath(written)
    if not path.startswith('..') and os.path.isdir(os.path.join(root, path.split(os.sep)[0])) and os.sep in path:
        return path.replace(os.sep, '/')
    return None


def shown(written, target):
    """An include as written, quoted, with the file it reaches when the two differ."""
    return f'"{written}"' if written == target else f'"{written}" (that is "{target}")'



def ui_unplaced(root):
    """Every vantolin-ui source whose module stands on no floor."""
    faults = []
    if not os.path.isdir(os.path.join(root, 'vantolin-ui')):
        return faults
    for rel, _ in sources(root, 'vantolin-ui'):
        module = ui_module(rel)
        if module and not ui_floor(module):
            faults.append(f'{rel}: its module {module} stands on none of the floors of vantolin-ui '
                          f'({", ".join(UI_FLOORS)})')
    return faults


def read_table(root):
    text = open(os.path.join(root, 'CMakeLists.txt'), encoding='utf-8').read()
    block = re.search(r'set\(VANTOLIN_LAYERS\s(.*?)\n\)', text, re.S)
    if not block:
        sys.exit('check-includes: no set(VANTOLIN_LAYERS ...) in the top CMakeLists.txt')
    table = {}
    for entry in re.findall(r'"([^"]*)"', block.group(1)):
        name, _, below = entry.partition(':')
        table[name.strip()] = below.split()
    return table


def closure(table, name):
    seen, todo = set(), list(table.get(name, []))
    while todo:
        lib = todo.pop()
        if lib in seen or lib not in table:
            continue
        seen.add(lib)
        todo.extend(table[lib])
    return seen


def sources(root, lib):
    for folder, dirs, files in os.walk(os.path.join(root, lib)):
        dirs.sort()
        for f in sorted(files):
            if f.endswith(SOURCE_SUFFIXES):
                path = os.path.join(folder, f)
                yield os.path.relpath(path, root), path


def module_of(rel):
    parts = rel.split('/')
    if parts[0] == 'vantolin-ui':
        return ui_module(rel)
    if parts[1] in ('tests', 'fuzz'):
        return None
    if parts[0] == 'vantolin-core' and parts[1] in CORE_GROUPS and len(parts) > 2:
        parts = [parts[0], parts[1] + '/' + parts[2]] + parts[3:]
    return parts[1] if len(parts) > 2 else os.path.splitext(parts[1])[0]


# vantolin-core in three groups, each followed by the groups its code may include besides its
# own. The image side and the model side both stand on common/ (the JSON value, the notation,
# settings, recipes, JavaScript math, zip, the log). A model carries its textures as images: the
# material atlas packs regions with the sprite-sheet packer and resamples them through the image
# pipeline, and exported textures are PNGs; so model may include image. Nothing on the image side
# needs a model (the AO bake takes plain triangles), so image never includes model: the arrows
# run model -> image -> common, and model -> common.
CORE_GROUPS = {
    'common': [],
    'image': ['common'],
    'model': ['image', 'common'],
}
# Folders of vantolin-core outside the groups: their code may include any group.
CORE_UNGROUPED = ('tests', 'fuzz')


def core_group_faults(root):
    """Every source of vantolin-core in a group, and every include between groups allowed."""
    faults = []
    groups = ', '.join(f'{g}/' for g in CORE_GROUPS)
    if not os.path.isdir(os.path.join(root, 'vantolin-core')):
        return faults
    for rel, path in sources(root, 'vantolin-core'):
        group = rel.split('/')[1]
        if group in CORE_UNGROUPED:
            group = None
        elif group not in CORE_GROUPS or rel.count('/') < 2:
            faults.append(f'{rel}: lies in none of the groups of vantolin-core ({groups})')
            continue
        for number, line in enumerate(open(path, encoding='utf-8', errors='replace'), 1):
            m = QUOTED.match(line)
            target = m and resolve_quoted(root, rel, m.group(1))
            if not target or not target.startswith('vantolin-core/'):
                continue
            to = target.split('/')[1]
            if to in CORE_UNGROUPED:
                continue
            if to not in CORE_GROUPS or target.count('/') < 2:
                faults.append(f'{rel}:{number}: {shown(m.group(1), target)} lies in none of the groups of '
                              f'vantolin-core ({groups})')
            elif group and to != group and to not in CORE_GROUPS[group]:
                faults.append(f'{rel}:{number}: vantolin-core/{group}/ may not include {shown(m.group(1), target)} '
                              f'({to}/ is not below it)')
    return faults


def find_cycle(graph):
    state, stack = {}, []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main():
    args = [a for a in sys.argv[1:] if not a.startswith('--')]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), '..'))
    table = read_table(root)
    UI_SHAPED.update(ui_shaped_folders(root))
    folders = {d for d in os.listdir(root) if os.path.isdir(os.path.join(root, d))}
    faults, graphs, edge_where = [], {lib: {} for lib in GRAPHED}, {}
    for lib in table:
        if lib not in folders:
            continue
        below = closure(table, lib)
        for rel, path in sources(root, lib):
            in_tests = rel.split('/')[1] == 'tests'
            for number, line in enumerate(open(path, encoding='utf-8', errors='replace'), 1):
                where = f'{rel}:{number}'
                m = QUOTED.match(line)
                if m:
                    written = m.group(1)
                    target = resolve_quoted(root, rel, written)
                    if target is None:
                        continue  # an outside header
                    top = target.split('/')[0]
                    if top not in folders:
                        continue  # a header of the build, or of a folder that is no library
                    if top not in table:
                        faults.append(f'{where}: "{written}" is in {top}/, which is no library of the table')
                        continue
                    if top != lib and top not in below:
                        faults.append(f'{where}: {lib} may not include {shown(written, target)} ({top} is not below it)')
                    elif target.split('/')[1:2] == ['tests'] and not in_tests:
                        faults.append(f'{where}: only tests include the test helper {shown(written, target)}')
                    elif lib == 'vantolin-ui' and top == lib and ui_floor_fault(rel, target, written):
                        faults.append(f'{where}: {ui_floor_fault(rel, target, written)}')
                    if lib in graphs and top == lib:
                        src, dst = module_of(rel), module_of(target)
                        if src and dst:
                            graphs[lib].setdefault(src, set())
                            graphs[lib].setdefault(dst, set())
                            if src != dst:
                                graphs[lib][src].add(dst)
                                edge_where.setdefault((src, dst), where)
                    continue
                m = ANGLED.match(line)
                if m and m.group(1) in OUTSIDE and OUTSIDE[m.group(1)] not in table[lib]:
                    faults.append(f'{where}: only a library the table lists {OUTSIDE[m.group(1)]} for includes <{m.group(1)}/...>')
    faults.extend(core_group_faults(root))
    faults.extend(ui_unplaced(root))
    for lib, graph in graphs.items():
        cycle = find_cycle(graph) if lib in ACYCLIC else None
        if cycle:
            steps = [f'{a} -> {b} ({edge_where[(a, b)]})' for a, b in zip(cycle, cycle[1:])]
            faults.append(f'{lib}: its modules include in a circle: ' + ' -> '.join(cycle) + '\n  ' +
                          '\n  '.join(steps))
        if '--graph' in sys.argv:
            for module in sorted(graph):
                print(f'{lib}/{module} -> ' + (', '.join(sorted(graph[module])) or '(no other module)'))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
