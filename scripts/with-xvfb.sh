#!/usr/bin/env bash
# Runs a command under a fresh virtual X server, whatever display the caller has.
set -euo pipefail
unset DISPLAY
exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$@"
