#!/usr/bin/python3
"""Every FuzzReplay case of a build has a time-out of its own, at most an hour.

Without one CTest allows 10,000,000 seconds, so a found input that hangs would hold a run to CI's
own limit instead of failing its case. Usage: check-replay-timeouts.py CTEST BUILD_DIR; prints each
case without a bound and exits 1.
"""
import json
import subprocess
import sys

MOST_SECONDS = 3600
SELF = 'FuzzReplay.EveryCaseHasATimeOut'


def replay_cases(ctest, build):
    listing = subprocess.run([ctest, '--test-dir', build, '--show-only=json-v1', '-R', r'^FuzzReplay\.'],
                             check=True, capture_output=True, text=True).stdout
    for test in json.loads(listing)['tests']:
        if test['name'] == SELF:
            continue
        properties = {p['name']: p['value'] for p in test.get('properties', [])}
        yield test['name'], properties.get('TIMEOUT')


def main():
    ctest, build = sys.argv[1], sys.argv[2]
    cases = list(replay_cases(ctest, build))
    unbounded = [name for name, timeout in cases if timeout is None or not 0 < float(timeout) <= MOST_SECONDS]
    for name in unbounded:
        print(f'{name}: no time-out of at most {MOST_SECONDS} s')
    # The libraries' own targets, not only the driver's checks, must be among them.
    targets = [name for name, _ in cases if name.endswith('_fuzz')]
    if not targets:
        print('no FuzzReplay case of a fuzz target was found')
        return 1
    return 1 if unbounded else 0


if __name__ == '__main__':
    sys.exit(main())
