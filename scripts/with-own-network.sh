#!/usr/bin/env bash
# Runs a command in a network namespace of its own with only the loopback up, so that a server it
# starts on a fixed address (the MCP server's 127.0.0.1:8765) meets neither a Vantolin the person
# is running nor another test's server. Root gets a plain namespace, anyone else one inside a user
# namespace. Without namespaces the command does not run: the test fails and says why.
set -uo pipefail
if [ "${1:-}" = --inside ]; then
  shift
  ip=$(PATH="$PATH:/usr/sbin:/sbin" command -v ip) ||
    { echo "with-own-network: ip is missing (scripts/install-deps.sh installs iproute2)" >&2; exit 1; }
  "$ip" link set lo up || { echo "with-own-network: could not bring up the loopback" >&2; exit 1; }
  exec "$@"
fi
[ $# -gt 0 ] || { echo "usage: with-own-network.sh COMMAND [ARGS...]" >&2; exit 2; }
options=(--net)
[ "$(id -u)" -eq 0 ] || options+=(--map-root-user)
if ! why=$(unshare "${options[@]}" true 2>&1); then
  echo "with-own-network: no network namespace of its own for this test (unshare ${options[*]}: $why)" >&2
  exit 1
fi
exec unshare "${options[@]}" -- "$BASH" "$0" --inside "$@"
