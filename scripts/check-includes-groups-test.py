#!/usr/bin/python3
"""The include check holds vantolin-core's groups and vantolin-ui's floors: run on small trees made
here, one fault each."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'check-includes.py')
TABLE = 'set(VANTOLIN_LAYERS\n  "foundation:"\n  "vantolin-core: foundation"\n)\n'
HEADERS = ('common/json/json.h', 'image/io/png.h', 'model/gltf/document/document.h')

# (file under vantolin-core, what it includes, a part of the fault printed, or None when allowed)
CASES = [
    ('image/io/reader.cpp', 'vantolin-core/common/json/json.h', None),
    ('model/gltf/read/read.cpp', 'vantolin-core/image/io/png.h', None),
    ('model/gltf/read/read.cpp', 'vantolin-core/common/json/json.h', None),
    ('image/log.cpp', 'vantolin-core/image/io/png.h', None),
    ('tests/png_test.cpp', 'vantolin-core/model/gltf/document/document.h', None),
    ('fuzz/glb_fuzz.cpp', 'vantolin-core/image/io/png.h', None),
    ('image/io/reader.cpp', 'vantolin-core/model/gltf/document/document.h',
     'vantolin-core/image/ may not include "vantolin-core/model/gltf/document/document.h"'),
    ('common/json/reader.cpp', 'vantolin-core/image/io/png.h',
     'vantolin-core/common/ may not include "vantolin-core/image/io/png.h"'),
    ('common/log.cpp', 'vantolin-core/model/gltf/document/document.h', 'vantolin-core/common/ may not include'),
    ('io/reader.cpp', 'vantolin-core/common/json/json.h',
     'vantolin-core/io/reader.cpp: lies in none of the groups'),
    ('loose.h', 'vantolin-core/common/json/json.h', 'vantolin-core/loose.h: lies in none of the groups'),
    ('image/io/reader.cpp', 'vantolin-core/gltf/read.h', '"vantolin-core/gltf/read.h" lies in none of the groups'),
    # Found as the compiler finds it: beside the including file first.
    ('image/io/reader.cpp', 'png.h', None),
    ('image/io/reader.cpp', '../../model/gltf/document/document.h',
     'may not include "../../model/gltf/document/document.h" (that is "vantolin-core/model/gltf/document/document.h")'),
]


def write(root, rel, text):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as out:
        out.write(text)


def tree(root, files):
    write(root, 'CMakeLists.txt', TABLE)
    os.makedirs(os.path.join(root, 'foundation'))
    for rel, text in files:
        write(root, os.path.join('vantolin-core', rel), text)


def run_check(root):
    return subprocess.run([sys.executable, CHECK, root], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True)


def assert_one_fault(test, result, fault):
    """A clean pass when no fault is expected, else exit 1 and exactly that fault (its indented
    detail lines aside)."""
    if fault is None:
        test.assertEqual((result.returncode, result.stdout), (0, ''))
        return
    test.assertEqual(result.returncode, 1, result.stdout)
    test.assertIn(fault, result.stdout)
    test.assertEqual(len([line for line in result.stdout.splitlines() if not line.startswith('  ')]), 1,
                     result.stdout)


class CoreGroups(unittest.TestCase):
    def test_each_include_between_groups(self):
        for where, target, fault in CASES:
            with self.subTest(where=where, target=target), tempfile.TemporaryDirectory() as root:
                tree(root, [(rel, '#pragma once\n') for rel in HEADERS] + [(where, f'#include "{target}"\n')])
                assert_one_fault(self, run_check(root), fault)

    def test_graph_names_modules_by_group(self):
        with tempfile.TemporaryDirectory() as root:
            tree(root, [('image/io/png.h', '#include "vantolin-core/common/json/json.h"\n'),
                        ('common/json/json.h', '#pragma once\n'),
                        ('model/gltf/read/read.cpp', '#include "vantolin-core/image/io/png.h"\n')])
            result = subprocess.run([sys.executable, CHECK, root, '--graph'], stdout=subprocess.PIPE, text=True)
            self.assertEqual(result.stdout.splitlines(), [
                'vantolin-core/common/json -> (no other module)',
                'vantolin-core/image/io -> common/json',
                'vantolin-core/model/gltf -> image/io',
            ])


UI_TABLE = 'set(VANTOLIN_LAYERS\n  "foundation:"\n  "vantolin-core: foundation"\n  "vantolin-ui: vantolin-core"\n)\n'
UI_HEADERS = ('app/lib.h', 'host/host.h', 'images/workspace.h', 'images/ui/stage.h', 'commands/registry/queue.h',
              'view3d/camera.h', 'uv/store.h', 'commands/images/image_commands.h')

# (files under vantolin-ui with what each includes, a part of the fault printed, or None when allowed)
UI_CASES = [
    ([('images/workspace.cpp', 'host/host.h')], None),
    ([('images/ui/stage.cpp', 'app/lib.h')], None),
    # A seam wires its workspace's views into the App: it stands on the shell.
    ([('images/seam.cpp', 'images/ui/stage.h'), ('images/seam.cpp', 'app/lib.h')], None),
    ([('images/workspace.cpp', 'app/lib.h')],
     'vantolin-ui/images/workspace.cpp:1: workspace state may not include "vantolin-ui/app/lib.h", which is the App'),
    ([('host/host.cpp', 'images/workspace.h')], 'plumbing may not include "vantolin-ui/images/workspace.h"'),
    ([('images/ui/stage.cpp', 'commands/registry/queue.h')],
     'workspace views may not include "vantolin-ui/commands/registry/queue.h"'),
    ([('gadgets/knob.cpp', 'host/host.h')],
     'vantolin-ui/gadgets/knob.cpp: its module gadgets stands on none of the floors'),
    # A new workspace is its folder alone: a seam gives it the workspace's shape.
    ([('gizmo/seam.cpp', 'app/lib.h'), ('gizmo/state.cpp', 'host/host.h')], None),
    ([('gizmo/seam.cpp', 'app/lib.h'), ('gizmo/state.cpp', 'app/lib.h')],
     'workspace state may not include "vantolin-ui/app/lib.h"'),
    # Two modules of one floor that include each other.
    ([('view3d/camera.cpp', 'uv/store.h'), ('uv/store.cpp', 'view3d/camera.h')],
     'vantolin-ui: its modules include in a circle: uv -> view3d -> uv'),
    # The command families stand on the registry, never the other way round.
    ([('commands/images/image_commands.cpp', 'commands/registry/queue.h')], None),
    ([('commands/registry/queue.cpp', 'commands/images/image_commands.h')],
     'command registry may not include "vantolin-ui/commands/images/image_commands.h", which is commands'),
    ([('commands/extras/knob.cpp', 'app/lib.h')],
     'vantolin-ui/commands/extras/knob.cpp: its module commands/extras stands on none of the floors'),
    # Written relative to the including file, as the compiler reads it.
    ([('images/ui/stage.cpp', '../workspace.h')], None),
    ([('host/host.h', '../app/lib.h')],
     'plumbing may not include "../app/lib.h" (that is "vantolin-ui/app/lib.h"), which is the App'),
    ([('images/workspace.cpp', './ui/stage.h')], 'workspace state may not include "./ui/stage.h"'),
    ([('view3d/camera.cpp', '../uv/store.h'), ('uv/store.cpp', '../view3d/camera.h')],
     'vantolin-ui: its modules include in a circle: uv -> view3d -> uv'),
]


class UiFloors(unittest.TestCase):
    def test_each_include_between_floors(self):
        for files, fault in UI_CASES:
            with self.subTest(files=files), tempfile.TemporaryDirectory() as root:
                write(root, 'CMakeLists.txt', UI_TABLE)
                os.makedirs(os.path.join(root, 'foundation'))
                os.makedirs(os.path.join(root, 'vantolin-core'))
                for rel in UI_HEADERS:
                    write(root, os.path.join('vantolin-ui', rel), '#pragma once\n')
                lines = {}
                for rel, target in files:
                    written = target if target.startswith('.') or '/' not in target else f'vantolin-ui/{target}'
                    lines.setdefault(rel, []).append(f'#include "{written}"\n')
                for rel, text in lines.items():
                    write(root, os.path.join('vantolin-ui', rel), ''.join(text))
                assert_one_fault(self, run_check(root), fault)


if __name__ == '__main__':
    unittest.main()
