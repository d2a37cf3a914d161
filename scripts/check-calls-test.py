#!/usr/bin/python3
"""The call check holds vantolin-ui's floors for calls: small trees made and compiled here, one
fault each, or none."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'check-calls.py')

DECLARED_LOW = ('vantolin-ui/records/list.h', '#pragma once\nint listed();\nextern int counted;\n')
DEFINED_HIGH = ('vantolin-ui/shell/list.cpp', '#include "vantolin-ui/records/list.h"\nint listed() { return 7; }\n'
                'int counted = 3;\n')
INLINE_LOW = ('vantolin-ui/records/twice.h', '#pragma once\ninline int twice(int v) { return v * 2; }\n'
              'template <class T> T thrice(T v) { return v * 3; }\n')

# (the files of the tree, a part of the one fault printed, or None when the calls are allowed)
CASES = [
    # The App calls a function the shell defines: the call runs upward.
    ([DECLARED_LOW, DEFINED_HIGH,
      ('vantolin-ui/app/lib.cpp', '#include "vantolin-ui/records/list.h"\nint app() { return listed(); }\n')],
     'vantolin-ui/app/lib.cpp (the App) calls listed(), defined only in vantolin-ui/shell/list.cpp (shell), above it'),
    # Data counts as well as code.
    ([DECLARED_LOW, DEFINED_HIGH,
      ('vantolin-ui/widgets/count.cpp', '#include "vantolin-ui/records/list.h"\nint count() { return counted; }\n')],
     'vantolin-ui/widgets/count.cpp (shared widgets) calls counted, defined only in vantolin-ui/shell/list.cpp'),
    # A workspace's own state may not call its seam, which is the shell's.
    ([('vantolin-ui/drafts/seam.h', '#pragma once\nint drafts_word();\n'),
      ('vantolin-ui/drafts/seam.cpp', '#include "vantolin-ui/drafts/seam.h"\nint drafts_word() { return 1; }\n'),
      ('vantolin-ui/drafts/state.cpp', '#include "vantolin-ui/drafts/seam.h"\nint state() { return drafts_word(); }\n')],
     'vantolin-ui/drafts/state.cpp (workspace state) calls drafts_word(), defined only in '
     'vantolin-ui/drafts/seam.cpp (shell)'),
    # Downward and level calls are allowed.
    ([DECLARED_LOW, DEFINED_HIGH,
      ('vantolin-ui/shell/frame.cpp', '#include "vantolin-ui/records/list.h"\nint frame() { return listed(); }\n'),
      ('vantolin-ui/records/low.cpp', 'int low() { return 1; }\n'),
      ('vantolin-ui/app/lib.cpp', 'int low();\nint app() { return low(); }\n')],
     None),
    # An inline function or a template is defined in every object that uses it.
    ([INLINE_LOW,
      ('vantolin-ui/shell/frame.cpp', '#include "vantolin-ui/records/twice.h"\n'
       'int frame(int v) { return twice(v) + thrice(v); }\n'),
      ('vantolin-ui/records/low.cpp', '#include "vantolin-ui/records/twice.h"\n'
       'int low(int v) { return twice(v) + thrice(v); }\n')],
     None),
]


def write(root, rel, text):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as out:
        out.write(text)


def build(root, files):
    """Writes the tree and compiles its sources where the build puts the library's objects; the
    path of the list of objects."""
    objects = []
    for rel, text in files:
        write(root, rel, text)
    for rel, _ in files:
        if not rel.endswith('.cpp'):
            continue
        obj = os.path.join(root, 'build', 'vantolin-ui.dir', rel[len('vantolin-ui/'):] + '.o')
        os.makedirs(os.path.dirname(obj), exist_ok=True)
        subprocess.run(['c++', '-std=c++20', '-O0', '-I', root, '-c', os.path.join(root, rel), '-o', obj], check=True)
        objects.append(obj)
    listing = os.path.join(root, 'objects.txt')
    write(root, 'objects.txt', '\n'.join(objects) + '\n')
    return listing


def run_check(root, listing):
    return subprocess.run([sys.executable, CHECK, root, listing], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True)


class CallsRunDown(unittest.TestCase):
    def test_each_call_between_floors(self):
        for files, fault in CASES:
            with self.subTest(files=[rel for rel, _ in files]), tempfile.TemporaryDirectory() as root:
                result = run_check(root, build(root, files))
                if fault is None:
                    self.assertEqual((result.returncode, result.stdout), (0, ''))
                else:
                    self.assertEqual(result.returncode, 1, result.stdout)
                    lines = result.stdout.splitlines()
                    self.assertEqual(len(lines), 1, result.stdout)
                    self.assertIn(fault, lines[0])

    def test_objects_not_built_are_refused(self):
        with tempfile.TemporaryDirectory() as root:
            listing = build(root, [DECLARED_LOW, DEFINED_HIGH])
            with open(listing, 'a') as out:
                out.write(os.path.join(root, 'build', 'vantolin-ui.dir', 'app', 'gone.cpp.o') + '\n')
            result = run_check(root, listing)
            self.assertEqual(result.returncode, 1)
            self.assertIn('1 objects are not built', result.stdout)


if __name__ == '__main__':
    unittest.main()
