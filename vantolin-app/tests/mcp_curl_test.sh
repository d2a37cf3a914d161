#!/usr/bin/env bash
# The endpoint's status table checked with curl against a program hosting the server on 127.0.0.1:8765.
# Usage: mcp_curl_test.sh PROGRAM [PROGRAM_ARGS...]
set -euo pipefail
program=$1
shift
command -v curl >/dev/null || { echo "curl is missing: run scripts/install-deps.sh" >&2; exit 1; }

work=$(mktemp -d)
"$program" "$@" --mcp 2>"$work/stderr" >/dev/null &
pid=$!
trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 1 600); do
  grep -q "listening at" "$work/stderr" 2>/dev/null && break
  sleep 0.05
done
grep -q "\[mcp\] MCP server listening at http://127.0.0.1:8765/mcp" "$work/stderr" || { cat "$work/stderr"; exit 1; }

url=http://127.0.0.1:8765
accept='Accept: application/json, text/event-stream'
json='Content-Type: application/json'
failures=0

# check WHAT STATUS BODY CURL_ARGS...: the status and the exact body ("" for none).
check() {
  local what=$1 status=$2 body=$3
  shift 3
  local got
  got=$(curl -s --max-time 10 -o "$work/body" -D "$work/head" -w '%{http_code}' "$@") || true
  if [ "$got" != "$status" ] || [ "$(cat "$work/body")" != "$body" ]; then
    echo "FAIL $what: got $got $(cat "$work/body")"
    echo "     wanted $status $body"
    failures=$((failures + 1))
  fi
}
# has_header WHAT PATTERN: the last answer's head matches (case-insensitive, whole line).
has_header() {
  if ! grep -qix "$2" <<<"$(tr -d '\r' <"$work/head")"; then
    echo "FAIL $1: no header line matching $2"
    failures=$((failures + 1))
  fi
}
lacks_header() {
  if grep -qi "^$2:" <<<"$(tr -d '\r' <"$work/head")"; then
    echo "FAIL $1: has a $2 header"
    failures=$((failures + 1))
  fi
}

ping='{"jsonrpc":"2.0","id":1,"method":"ping"}'
pong='{"id":1,"jsonrpc":"2.0","result":{}}'

check "GET /" 404 "" "$url/"
check "POST /mcp/" 404 "" -X POST -H "$accept" -H "$json" -d "$ping" "$url/mcp/"
check "GET /mcp" 405 "" "$url/mcp"
has_header "GET /mcp" "Allow: POST"
lacks_header "GET /mcp" "Content-Type"
check "DELETE /mcp" 405 "" -X DELETE "$url/mcp"
has_header "DELETE /mcp" "Allow: POST"
check "ping" 200 "$pong" -X POST -H "$accept" -H "$json" -d "$ping" "$url/mcp"
has_header "ping" "Content-Type: application/json"
check "ping with a query" 200 "$pong" -X POST -H "$accept" -H "$json" -d "$ping" "$url/mcp?x=1"
check "compression offered" 200 "$pong" -X POST -H "$accept" -H "$json" -H "Accept-Encoding: gzip" -d "$ping" "$url/mcp"
lacks_header "compression offered" "Content-Encoding"
check "406" 406 '{"error":{"code":-32000,"message":"Not Acceptable: Client must accept both application/json and text/event-stream"},"id":null,"jsonrpc":"2.0"}' \
  -X POST -H "Accept: application/json" -H "$json" -d "$ping" "$url/mcp"
check "415" 415 '{"error":{"code":-32000,"message":"Unsupported Media Type: Content-Type must be application/json"},"id":null,"jsonrpc":"2.0"}' \
  -X POST -H "$accept" -H "Content-Type: text/json" -d "$ping" "$url/mcp"
check "charset" 200 "$pong" -X POST -H "$accept" -H "Content-Type: Application/JSON; charset=utf-8" -d "$ping" "$url/mcp"
check "not JSON" 400 '{"error":{"code":-32700,"message":"Parse error: Invalid JSON"},"id":null,"jsonrpc":"2.0"}' \
  -X POST -H "$accept" -H "$json" -d "{" "$url/mcp"
check "empty body" 400 '{"error":{"code":-32700,"message":"Parse error: Invalid JSON"},"id":null,"jsonrpc":"2.0"}' \
  -X POST -H "$accept" -H "$json" --data-binary "" "$url/mcp"
check "not JSON-RPC" 400 '{"error":{"code":-32700,"message":"Parse error: Invalid JSON-RPC message"},"id":null,"jsonrpc":"2.0"}' \
  -X POST -H "$accept" -H "$json" -d '{"jsonrpc":"2.0","id":1,"method":"ping","meta":1}' "$url/mcp"
init='{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"curl","version":"1"}}}'
check "initialize with a notification" 400 '{"error":{"code":-32600,"message":"Invalid Request: Only one initialization request is allowed"},"id":null,"jsonrpc":"2.0"}' \
  -X POST -H "$accept" -H "$json" -d "[$init,{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}]" "$url/mcp"
check "unsupported version" 400 '{"error":{"code":-32000,"message":"Bad Request: Unsupported protocol version: 2025-06-19 (supported versions: 2025-11-25, 2025-06-18, 2025-03-26, 2024-11-05, 2024-10-07)"},"id":null,"jsonrpc":"2.0"}' \
  -X POST -H "$accept" -H "$json" -H "mcp-protocol-version: 2025-06-19" -d "$ping" "$url/mcp"
check "supported version" 200 "$pong" -X POST -H "$accept" -H "$json" -H "mcp-protocol-version: 2025-06-18" -d "$ping" "$url/mcp"
check "batch of two" 200 '[{"id":1,"jsonrpc":"2.0","result":{}},{"id":"b","jsonrpc":"2.0","result":{}}]' \
  -X POST -H "$accept" -H "$json" -d "[$ping,{\"jsonrpc\":\"2.0\",\"id\":\"b\",\"method\":\"ping\"}]" "$url/mcp"
check "batch of one" 200 "$pong" -X POST -H "$accept" -H "$json" -d "[$ping]" "$url/mcp"
check "notification" 202 "" -X POST -H "$accept" -H "$json" -d '{"jsonrpc":"2.0","method":"notifications/initialized"}' "$url/mcp"
lacks_header "notification" "Content-Type"
check "empty batch" 202 "" -X POST -H "$accept" -H "$json" -d '[]' "$url/mcp"
check "foreign origin" 403 '{"error":{"code":-32000,"message":"Forbidden: Origin not allowed"},"id":null,"jsonrpc":"2.0"}' \
  -X POST -H "$accept" -H "$json" -H "Origin: http://evil.example" -d "$ping" "$url/mcp"
# A path longer than a draw list holds: the call fails, the window draws the line cut and goes on
# (the next call is answered).
long="/nonexistent/$(head -c 16400 /dev/zero | tr '\0' a)"
got=$(curl -s --max-time 20 -o "$work/body" -w '%{http_code}' -X POST -H "$accept" -H "$json" \
  -d "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"app_import\",\"arguments\":{\"path\":\"$long\"}}}" \
  "$url/mcp") || true
if [ "$got" != 200 ] || ! grep -q '"isError":true' "$work/body"; then
  echo "FAIL long import: got $got $(head -c 200 "$work/body")"
  failures=$((failures + 1))
fi
check "tool call" 200 '{"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"Idle.","type":"text"}],"isError":false}}' \
  -X POST -H "$accept" -H "$json" -d '{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"app_wait"}}' "$url/mcp"

if [ "$failures" -ne 0 ]; then
  echo "$failures curl check(s) failed"
  exit 1
fi
echo "mcp curl checks: all passed"
