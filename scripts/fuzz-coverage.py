#!/usr/bin/python3
"""Edges reached per source file, from the fuzz targets' `-print_coverage=1` logs.

Reads every log named on the command line (one per target, its final corpus replayed with
`-runs=0 -print_coverage=1`) and prints, per source file of the repository, the edges reached of
its total. A function that several targets build counts with the most edges any of them reached.
`--files a.cpp,b.cpp` limits the table to files whose path ends so; `--root` is the repository.
"""
import argparse
import os
import re
import sys

LINE = re.compile(r'^(COVERED|UNCOVERED)_FUNC: hits: \d+ edges: (\d+)/(\d+) (.+) (\S+):\d+$')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--root', default=os.getcwd())
    parser.add_argument('--files', default='')
    parser.add_argument('logs', nargs='+')
    args = parser.parse_args()
    root = os.path.realpath(args.root) + '/'
    functions = {}  # (file, function) -> [reached, total]
    for log in args.logs:
        with open(log, errors='replace') as f:
            for line in f:
                m = LINE.match(line.strip())
                if not m:
                    continue
                reached, total, name, path = int(m[2]), int(m[3]), m[4], os.path.realpath(m[5])
                if not path.startswith(root) or '/.deps/' in path or '/fuzz/' in path or '/tests/' in path:
                    continue
                key = (path[len(root):], name)
                got = functions.setdefault(key, [0, total])
                got[0] = max(got[0], reached)
                got[1] = max(got[1], total)
    files = {}
    for (path, _), (reached, total) in functions.items():
        f = files.setdefault(path, [0, 0])
        f[0] += reached
        f[1] += total
    wanted = [w for w in args.files.split(',') if w]
    rows = sorted(p for p in files if not wanted or any(p.endswith(w) for w in wanted))
    if not rows:
        print('fuzz-coverage: no coverage lines in the logs', file=sys.stderr)
        return 1
    width = max(len(p) for p in rows)
    print(f'{"source file":<{width}}  {"edges":>11}  share')
    for p in rows:
        reached, total = files[p]
        share = 100.0 * reached / total if total else 0.0
        print(f'{p:<{width}}  {reached:>5}/{total:<5}  {share:5.1f}%')
    return 0


if __name__ == '__main__':
    sys.exit(main())
