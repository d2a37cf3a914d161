#!/usr/bin/python3
"""Every C++ source reads as `.clang-format` writes it, so `git clang-format` on a change touches only that change.

Runs Debian's clang-format (installed by scripts/install-deps.sh) over every source in dry-run mode, prints
each file it would change and exits 1; exits 2 when clang-format is missing, so a machine without it fails.
"""
import concurrent.futures
import os
import shutil
import subprocess
import sys

SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.c')
SKIPPED = {'build', '.deps', '.git', '.cache', 'node_modules'}


def sources(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(d for d in subfolders if d not in SKIPPED)
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(folder, name), root)


def unformatted(tool, root, batch):
    done = subprocess.run([tool, '--dry-run', '-Werror', '--style=file', *batch], cwd=root,
                          capture_output=True, text=True)
    if done.returncode == 0:
        return []
    return [f for f in batch if f'{f}:' in done.stderr]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    tool = shutil.which('clang-format')
    if not tool:
        print('check-format: no clang-format; scripts/install-deps.sh installs it')
        return 2
    files = list(sources(root))
    batches = [files[i:i + 50] for i in range(0, len(files), 50)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        faults = sorted(f for found in pool.map(lambda b: unformatted(tool, root, b), batches) for f in found)
    for fault in faults:
        print(f'{fault}: not as .clang-format writes it: stage the change and run git clang-format')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
