#!/usr/bin/python3
"""Every function built for several processors goes through VANTOLIN_AVX_CLONES (foundation/avx_clones.h).

A bare target_clones attribute makes the compiler pick the build through an ifunc resolver, which
ThreadSanitizer instruments and the loader runs before the sanitizer has started: every sanitized
program then dies before main. Prints each bare use and exits 1.
"""
import os
import sys

SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.c')
SKIPPED = {'build', '.deps', '.git', '.cache'}
HOME = os.path.join('foundation', 'avx_clones.h')


def bare_uses(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(d for d in subfolders if d not in SKIPPED)
        for name in sorted(files):
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, root)
            if not name.endswith(SOURCE_SUFFIXES) or relative == HOME:
                continue
            with open(path, encoding='utf-8', errors='replace') as source:
                for number, line in enumerate(source, 1):
                    if 'target_clones' in line:
                        yield f'{relative}:{number}: target_clones outside {HOME}: use [[VANTOLIN_AVX_CLONES]]'


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    faults = list(bare_uses(root))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
