// Every tool over MCP with the MCP SDK's own client: the names, each input schema compiled by Ajv,
// the required arguments in their order, and the server refusing or passing calls as the schemas say.
// Usage: node mcp_tool_schemas.cjs [--whole] PROGRAM NPM_PREFIX [PROGRAM_ARGS...]
// --whole also checks the figures and calls that need every command family in the registry.
'use strict';
const {
  testArguments, text, spawnServer, serverStarted, connectClient, stopServer, runWithDeadline,
} = require('./mcp_test_rig.cjs');
const assert = require('node:assert/strict');

const argv = process.argv.slice(2);
const whole = argv[0] === '--whole';
if (whole) argv.shift();
const { program, programArgs, load } = testArguments('mcp_tool_schemas.cjs', argv, '[--whole]');
const Ajv = load('ajv').default;

const REFUSED = 'MCP error -32602: Input validation error: Invalid arguments for tool ';

// Tools with more than one required argument, or whose one is easy to lose: the list in argument order.
const REQUIRED = {
  profile_rename: ['profile', 'name'],
  batch_run: ['folder', 'profile'],
  mesh_assign: ['target', 'slot', 'image'],
  scene_diffuse: ['material', 'source'],
  model_texture: ['texture'],
  app_workspace: ['workspace'],
};
const REQUIRED_WHOLE = {
  camera_set: ['px', 'py', 'pz'],
  view_shading: ['mode'],
  camera_preset: ['preset'],
  scene_save: ['dir'],
};

// Calls and what the server's check does with them: '' passes it, else the problems it lists.
const CALLS = [
  ['model_view', {}, ''],
  ['scene_material', {}, ''],
  ['scene_reduce', {}, ''],
  ['scene_play', {}, ''],
  ['sdf_preview', {}, ''],
  ['scene_diffuse', {}, 'Required at material\nRequired at source'],
  ['scene_diffuse', { material: '1' }, 'Required at source'],
];
const CALLS_WHOLE = [
  ['light_set', {}, ''],
  ['capture_single', {}, ''],
  ['capture_split', {}, ''],
  ['camera_set', { px: 1, py: 2 }, 'Required at pz'],
  ['view_shading', {}, 'Required at mode'],
  ['camera_preset', {}, 'Required at preset'],
];

function byteLess(a, b) {
  return Buffer.compare(Buffer.from(a, 'utf8'), Buffer.from(b, 'utf8')) < 0;
}

async function main() {
  const child = spawnServer(program, programArgs);
  try {
    await serverStarted(child);
    const client = await connectClient(load, 'vantolin-schema-test');

    const { tools } = await client.listTools();
    const names = tools.map((t) => t.name);
    if (whole) assert.equal(names.length, 136);
    for (const name of names) assert.ok(!name.includes('.'), name);
    for (let i = 1; i < names.length; ++i) assert.ok(byteLess(names[i - 1], names[i]), `${names[i - 1]} / ${names[i]}`);
    for (const name of ['help', 'clear', 'echo']) assert.ok(!names.includes(name), `${name} is console-only`);

    const ajv = new Ajv({ strict: true, allErrors: true });
    const validators = {};
    for (const tool of tools) {
      const schema = tool.inputSchema;
      assert.ok(tool.description.length > 0, tool.name);
      validators[tool.name] = ajv.compile(schema);
      const keys = Object.keys(schema.properties || {});
      const required = schema.required || [];
      assert.equal(new Set(required).size, required.length, `${tool.name}: a required argument twice`);
      for (const key of required) assert.ok(keys.includes(key), `${tool.name}: required ${key} is no property`);
    }
    const expected = whole ? { ...REQUIRED, ...REQUIRED_WHOLE } : REQUIRED;
    for (const [name, required] of Object.entries(expected)) {
      const tool = tools.find((t) => t.name === name);
      assert.ok(tool, `${name} is not listed`);
      assert.deepEqual(tool.inputSchema.required, required, name);
    }

    for (const [name, args, problems] of whole ? [...CALLS, ...CALLS_WHOLE] : CALLS) {
      assert.ok(validators[name], `${name} is not listed`);
      assert.equal(validators[name](args), problems === '', `${name} ${JSON.stringify(args)}: Ajv disagrees`);
      const result = await client.callTool({ name, arguments: args });
      if (problems === '') {
        assert.ok(!text(result).startsWith(REFUSED), `${name}: ${text(result)}`);
      } else {
        assert.equal(result.isError, true, name);
        assert.equal(text(result), `${REFUSED}${name}: ${problems}`);
      }
    }
    await client.close();
  } finally {
    const code = await stopServer(child);
    assert.equal(code, 0, 'the program ends cleanly');
  }
  console.log(`mcp tool schemas: all checks passed${whole ? ' (whole registry)' : ''}`);
}

runWithDeadline('mcp tool schemas', main);
