// What the MCP SDK tests share: their arguments, modules from the npm prefix, the program started with
// its server and stopped again, the SDK client, and one deadline over the whole test.
'use strict';
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');

const URL_TEXT = 'http://127.0.0.1:8765/mcp';

// PROGRAM NPM_PREFIX [PROGRAM_ARGS...] after any leading flags the script reads itself.
function testArguments(script, argv, flags = '') {
  const [program, npmPrefix, ...programArgs] = argv;
  if (!program || !npmPrefix) {
    console.error(`usage: node ${script} ${flags ? `${flags} ` : ''}PROGRAM NPM_PREFIX [PROGRAM_ARGS...]`);
    process.exit(2);
  }
  const load = (name) => require(require.resolve(name, { paths: [npmPrefix] }));
  return { program, programArgs, load };
}

const text = (result) => result.content.filter((c) => c.type === 'text').map((c) => c.text).join('\n');

function spawnServer(program, programArgs) {
  const child = spawn(program, [...programArgs, '--mcp'], { stdio: ['ignore', 'pipe', 'pipe'] });
  child.stdout.resume();
  return child;
}

// Bounded: resolves once the program says its server is up, fails when it exits first.
function serverStarted(child) {
  let err = '';
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the server did not start: ${err}`)), 60000);
    child.stderr.on('data', (chunk) => {
      err += chunk;
      if (err.includes('[mcp] Connect Claude Code:')) { clearTimeout(timer); resolve(); }
    });
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`exited ${code}: ${err}`)); });
  });
}

async function connectClient(load, name) {
  const { Client } = load('@modelcontextprotocol/sdk/client/index.js');
  const { StreamableHTTPClientTransport } = load('@modelcontextprotocol/sdk/client/streamableHttp.js');
  const client = new Client({ name, version: '1.0.0' });
  await client.connect(new StreamableHTTPClientTransport(new URL(URL_TEXT)));
  return client;
}

// Asks the program to end and gives its exit code; it is killed when it takes more than 30 s.
function stopServer(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null) return resolve(child.exitCode);
    const timer = setTimeout(() => child.kill('SIGKILL'), 30000);
    child.on('exit', (c) => { clearTimeout(timer); resolve(c); });
    child.kill('SIGTERM');
  });
}

// `expected` maps each tool to [its properties with their JSON types (enums as their words), its required ones sorted].
function expectToolSchemas(tools, expected) {
  for (const [name, [properties, required]] of Object.entries(expected)) {
    const tool = tools.find((t) => t.name === name);
    assert.ok(tool, `${name} is not listed`);
    assert.ok(tool.description.length > 0, name);
    const schema = tool.inputSchema;
    const got = {};
    for (const [key, value] of Object.entries(schema.properties || {})) got[key] = value.enum || value.type;
    assert.deepEqual(got, properties, name);
    assert.deepEqual([...(schema.required || [])].sort(), required, name);
  }
}

function runWithDeadline(label, main) {
  const deadline = setTimeout(() => { console.error(`${label}: timed out`); process.exit(1); }, 150000);
  main().then(() => { clearTimeout(deadline); }, (error) => {
    console.error(error);
    process.exit(1);
  });
}

module.exports = { URL_TEXT, testArguments, text, spawnServer, serverStarted, connectClient, stopServer, runWithDeadline,
  expectToolSchemas };
