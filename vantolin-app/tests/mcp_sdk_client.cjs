// End-to-end check of the MCP endpoint with the MCP SDK's own client over streamable HTTP.
// Usage: node mcp_sdk_client.cjs PROGRAM NPM_PREFIX [PROGRAM_ARGS...]
'use strict';
const { spawn } = require('node:child_process');
const assert = require('node:assert/strict');

const [program, npmPrefix, ...programArgs] = process.argv.slice(2);
if (!program || !npmPrefix) {
  console.error('usage: node mcp_sdk_client.cjs PROGRAM NPM_PREFIX [PROGRAM_ARGS...]');
  process.exit(2);
}
const sdk = (name) => require(require.resolve(`@modelcontextprotocol/sdk/${name}`, { paths: [npmPrefix] }));
const { Client } = sdk('client/index.js');
const { StreamableHTTPClientTransport } = sdk('client/streamableHttp.js');

const URL_TEXT = 'http://127.0.0.1:8765/mcp';
const IN_USE = '[mcp] MCP server error: 127.0.0.1:8765 is already in use \u2014 a Vantolin 1.x still serving on 8765, ' +
  'or another Vantolin with its server on.';

// Starts the program and waits (bounded) until its stderr holds `line`.
function start(args, line) {
  const child = spawn(program, [...programArgs, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  let err = '';
  const seen = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no "${line}" in: ${err}`)), 60000);
    child.stderr.on('data', (chunk) => {
      err += chunk;
      process.stderr.write(chunk);
      if (err.includes(line)) { clearTimeout(timer); resolve(); }
    });
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`exited ${code} before "${line}": ${err}`)); });
  });
  child.stdout.resume();
  return { child, seen, stderr: () => err };
}

function stop(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null) return resolve(child.exitCode);
    const timer = setTimeout(() => child.kill('SIGKILL'), 30000);
    child.on('exit', (code) => { clearTimeout(timer); resolve(code); });
    child.kill('SIGTERM');
  });
}

const text = (result) => result.content.filter((c) => c.type === 'text').map((c) => c.text).join('\n');

async function main() {
  // The second status line comes right after the first.
  const first = start(['--mcp'], `[mcp] Connect Claude Code:  claude mcp add --transport http vantolin ${URL_TEXT}\n`);
  try {
    await first.seen;
    assert.ok(first.stderr().includes(`[mcp] MCP server listening at ${URL_TEXT}\n[mcp] Connect Claude Code:  `));

    const client = new Client({ name: 'vantolin-test', version: '1.0.0' });
    await client.connect(new StreamableHTTPClientTransport(new URL(URL_TEXT)));
    assert.equal(client.getServerVersion().name, 'vantolin');
    assert.equal(client.getServerVersion().version, '3.10.0');
    assert.ok(client.getInstructions().startsWith('Vantolin optimises assets with a live before/after preview'));

    const { tools } = await client.listTools();
    const names = tools.map((t) => t.name);
    for (const name of ['app_status', 'app_wait', 'app_workspace', 'app_import']) assert.ok(names.includes(name), name);
    for (const name of ['help', 'clear', 'echo']) assert.ok(!names.includes(name), `${name} is console-only`);
    for (const name of names) assert.ok(!name.includes('.'), name);
    const words = ['images', 'sheets', 'envmaps', 'sdf', 'models', 'animations', 'scenes'];
    assert.deepEqual(tools.find((t) => t.name === 'app_workspace').inputSchema.properties.workspace.enum, words);

    const status = await client.callTool({ name: 'app_status', arguments: {} });
    assert.equal(status.isError, false);
    assert.match(text(status), /^showing: Images\n/);
    const waited = await client.callTool({ name: 'app_wait' });
    assert.equal(waited.isError, false);
    assert.equal(text(waited), 'Idle.');

    // The arguments reach the command; an undeclared one is dropped on the way.
    const shown = await client.callTool({ name: 'app_workspace', arguments: { workspace: 'sdf', extra: 1 } });
    assert.equal(shown.isError, false, text(shown));
    assert.match(text(await client.callTool({ name: 'app_status' })), /^showing: SDF\n/);

    const prefix = 'MCP error -32602: Input validation error: Invalid arguments for tool ';
    const expected = words.map((w) => `'${w}'`).join(' | ');
    const cases = [
      ['app_workspace', { workspace: 3 }, `app_workspace: Expected ${expected}, received number at workspace`],
      ['app_workspace', { workspace: 'gif' }, `app_workspace: Invalid enum value. Expected ${expected}, received 'gif' at workspace`],
      ['app_workspace', {}, 'app_workspace: Required at workspace'],
      ['app_import', { path: 5 }, 'app_import: Expected string, received number at path'],
      ['perf_verbose', { on: 'yes' }, 'perf_verbose: Expected boolean, received string at on'],
    ];
    for (const [name, args, message] of cases) {
      const refused = await client.callTool({ name, arguments: args });
      assert.equal(refused.isError, true, name);
      assert.equal(text(refused), prefix + message);
    }
    const unknown = await client.callTool({ name: 'app.status', arguments: {} });
    assert.equal(unknown.isError, true);
    assert.equal(text(unknown), 'MCP error -32602: Tool app.status not found');
    await client.ping();

    // A second program finds the port taken, says so, and keeps running without a server.
    const second = start(['--mcp'], IN_USE);
    try {
      await second.seen;
    } finally {
      await stop(second.child);
    }
    await client.close();
  } finally {
    const code = await stop(first.child);
    assert.equal(code, 0, 'the program ends cleanly');
  }
  console.log('mcp sdk client: all checks passed');
}

const deadline = setTimeout(() => { console.error('mcp sdk client: timed out'); process.exit(1); }, 150000);
main().then(() => { clearTimeout(deadline); }, (error) => {
  console.error(error);
  process.exit(1);
});
