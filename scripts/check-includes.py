#!/usr/bin/python3
"""Holds every #include of every library to the layer table of the top CMakeLists.txt.

A library's code may include its own headers and those of the libraries the table lists for
it, and of theirs, down to the foundation; an outside library the table names (Draco) only
where it is listed. Only tests include test helpers: their own library's and those below.
Inside vantolin-core every module (a folder or top-level file of a group) lies in one of the
groups of CORE_GROUPS, includes only its own group and those listed for it, and the modules
must not include in a circle. Inside vantolin-ui the layers hold: the plumbing (workers, remotes,
the byte form, the host, textures, request ids) includes only plumbing, and the state of a
workspace includes no view and not the application; the App's header reaches no folder whose code
works on the App, and the folder edges cut to end the views/commands <-> App loop stay cut. Prints each fault and exits 1; `--graph`
prints the module graph of vantolin-core and of vantolin-ui.
"""
import os
import re
import sys

SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.c', '.in')
QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
ANGLED = re.compile(r'^\s*#\s*include\s+<([^>/]+)/')
# First folder of an angled include -> the outside library it belongs to.
OUTSIDE = {'draco': 'Draco'}
ACYCLIC = ('vantolin-core',)
GRAPHED = ('vantolin-core', 'vantolin-ui')

# vantolin-ui's layers, lowest first: plumbing, workspace state, views, the application. The
# plumbing are top-level files; the state is a workspace's folder but for its seam (which fills
# in the application's hooks with views) and its panels (a view); views are their folders and a
# few top-level files. app_state/ holds the records the App keeps for its commands, dialogs and
# batch runs: plumbing, so that the App's header needs no folder whose code takes the App.
UI_PLUMBING_FOLDERS = {'app_state'}
UI_PLUMBING = {'worker', 'remote', 'byte_form', 'channel', 'job_runner', 'job_key', 'job_slot', 'kept_back', 'requests',
               'textures', 'texture_slot', 'host', 'dialog', 'file_system', 'zip_host', 'bundle_files'}
UI_STATE_FOLDERS = {'images', 'scenes', 'models', 'animations', 'sheets', 'envmaps', 'sdf'}
UI_VIEW_FOLDERS = {'panels', 'stage', 'assets', 'top_bar', 'menu', 'inspector'}
UI_VIEW_FILES = {'console', 'layout', 'fonts', 'drawn_text', 'imgui_internals', 'about', 'cursor', 'row_flow', 'viewer_controls'}
UI_APP_FILES = {'lib', 'app_update', 'dialog_routing', 'openers', 'open_paths', 'idle', 'workspaces', 'models_screen'}

# The folders whose code works on the App itself (command handlers, batch runs, the bars and
# menus, panels over the whole App): the App's header, lib.h, may reach none of their headers,
# directly or through another, or they and the App include each other in a loop.
UI_TAKES_APP = ('commands', 'batch', 'recipe', 'menu', 'top_bar', 'panels')
UI_APP_HEADER = 'vantolin-ui/lib.h'
# Module edges cut apart to end that loop; none may come back.
UI_CUT_EDGES = {
    ('lib', 'commands'),
    ('lib', 'batch'),
    ('console_model', 'commands'),
    ('panels', 'lib'),
    ('panels', 'top_bar'),
}


def ui_layer(rel):
    """The layer of a vantolin-ui file (path from the root), or None where no rule applies."""
    parts = rel.split('/')
    if parts[0] != 'vantolin-ui' or parts[1] in ('tests', 'fuzz', 'tools'):
        return None
    if parts[1] in UI_PLUMBING_FOLDERS:
        return 'plumbing'
    if len(parts) == 2:
        stem = os.path.splitext(parts[1])[0]
        if stem in UI_PLUMBING:
            return 'plumbing'
        if stem in UI_VIEW_FILES:
            return 'view'
        if stem in UI_APP_FILES:
            return 'application'
        return None
    if parts[1] in UI_STATE_FOLDERS:
        stem = os.path.splitext(parts[-1])[0]
        if stem == 'seam':
            return None
        # A workspace's own panels (a file, or its ui folder) draw it: a view kept beside its state.
        if (stem == 'panels' and len(parts) == 3) or (len(parts) > 3 and parts[2] == 'ui'):
            return 'view'
        return 'state'
    if parts[1] in UI_VIEW_FOLDERS:
        return 'view'
    return None


def ui_layer_fault(rel, target):
    """Why the vantolin-ui file may not include the target, or None."""
    src, dst = ui_layer(rel), ui_layer(target)
    if src == 'plumbing' and dst != 'plumbing':
        return f'the plumbing includes only plumbing, not "{target}"'
    if src == 'state' and dst in ('view', 'application'):
        return f'workspace state may not include the {dst} "{target}"'
    return None


def app_header_faults(root):
    """Every vantolin-ui header the App's header reaches, none of them in a folder that takes the App."""
    path = os.path.join(root, UI_APP_HEADER)
    if not os.path.isfile(path):
        return []
    faults, came_from, todo = [], {UI_APP_HEADER: None}, [UI_APP_HEADER]
    while todo:
        header = todo.pop()
        for line in open(os.path.join(root, header), encoding='utf-8', errors='replace'):
            m = QUOTED.match(line)
            if not m or not m.group(1).startswith('vantolin-ui/') or m.group(1) in came_from:
                continue
            target = m.group(1)
            came_from[target] = header
            if not os.path.isfile(os.path.join(root, target)):
                continue
            if target.split('/')[1] in UI_TAKES_APP:
                chain, at = [], target
                while at:
                    chain.append(at)
                    at = came_from[at]
                faults.append(f'{UI_APP_HEADER}: reaches "{target}", whose folder takes the App '
                              f'(' + ' <- '.join(chain) + ')')
            else:
                todo.append(target)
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
            if not m or not m.group(1).startswith('vantolin-core/'):
                continue
            target = m.group(1)
            to = target.split('/')[1]
            if to in CORE_UNGROUPED:
                continue
            if to not in CORE_GROUPS or target.count('/') < 2:
                faults.append(f'{rel}:{number}: "{target}" lies in none of the groups of vantolin-core ({groups})')
            elif group and to != group and to not in CORE_GROUPS[group]:
                faults.append(f'{rel}:{number}: vantolin-core/{group}/ may not include "{target}" '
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
    folders = {d for d in os.listdir(root) if os.path.isdir(os.path.join(root, d))}
    faults, graphs = [], {lib: {} for lib in GRAPHED}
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
                    target = m.group(1)
                    top = target.split('/')[0]
                    if '/' not in target or top not in folders:
                        continue  # a header beside the file, or an outside one
                    if top not in table:
                        faults.append(f'{where}: "{target}" is in {top}/, which is no library of the table')
                        continue
                    if top != lib and top not in below:
                        faults.append(f'{where}: {lib} may not include "{target}" ({top} is not below it)')
                    elif target.split('/')[1:2] == ['tests'] and not in_tests:
                        faults.append(f'{where}: only tests include the test helper "{target}"')
                    elif lib == 'vantolin-ui' and top == lib and ui_layer_fault(rel, target):
                        faults.append(f'{where}: {ui_layer_fault(rel, target)}')
                    elif lib == 'vantolin-ui' and top == lib and (module_of(rel), module_of(target)) in UI_CUT_EDGES:
                        faults.append(f'{where}: {module_of(rel)} may not include "{target}": the edge '
                                      f'{module_of(rel)} -> {module_of(target)} was cut to end the App include loop')
                    if lib in graphs and top == lib:
                        src, dst = module_of(rel), module_of(target)
                        if src and dst:
                            graphs[lib].setdefault(src, set())
                            graphs[lib].setdefault(dst, set())
                            if src != dst:
                                graphs[lib][src].add(dst)
                    continue
                m = ANGLED.match(line)
                if m and m.group(1) in OUTSIDE and OUTSIDE[m.group(1)] not in table[lib]:
                    faults.append(f'{where}: only a library the table lists {OUTSIDE[m.group(1)]} for includes <{m.group(1)}/...>')
    faults.extend(core_group_faults(root))
    faults.extend(app_header_faults(root))
    for lib, graph in graphs.items():
        cycle = find_cycle(graph) if lib in ACYCLIC else None
        if cycle:
            faults.append(f'{lib}: its modules include in a circle: ' + ' -> '.join(cycle))
        if '--graph' in sys.argv:
            for module in sorted(graph):
                print(f'{lib}/{module} -> ' + (', '.join(sorted(graph[module])) or '(no other module)'))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
