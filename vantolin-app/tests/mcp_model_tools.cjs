// The model and mesh tools over MCP with the MCP SDK's own client: every one listed with its
// schema, and a model opened, waited for and listed as the console lists it.
// Usage: node mcp_model_tools.cjs PROGRAM NPM_PREFIX [PROGRAM_ARGS...]
'use strict';
const { spawn } = require('node:child_process');
const assert = require('node:assert/strict');
const fs = require('node:fs');

const [program, npmPrefix, ...programArgs] = process.argv.slice(2);
if (!program || !npmPrefix) {
  console.error('usage: node mcp_model_tools.cjs PROGRAM NPM_PREFIX [PROGRAM_ARGS...]');
  process.exit(2);
}
const sdk = (name) => require(require.resolve(`@modelcontextprotocol/sdk/${name}`, { paths: [npmPrefix] }));
const { Client } = sdk('client/index.js');
const { StreamableHTTPClientTransport } = sdk('client/streamableHttp.js');

const URL_TEXT = 'http://127.0.0.1:8765/mcp';
const BOX = '/usr/share/assimp/models/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb';
const text = (result) => result.content.filter((c) => c.type === 'text').map((c) => c.text).join('\n');

// Each tool's properties with their JSON types (enums as their words), and its required ones.
const MESH = { target: 'string' };
const DROPS = { dropAnimations: 'boolean', dropCameras: 'boolean', dropLights: 'boolean' };
const EXPECTED = {
  model_pack: [{ models: 'string', placement: ['row', 'origin'], gap: 'number', mergeMaterials: 'boolean',
                 singleMaterial: 'boolean', atlasSize: 'number', name: 'string', ...DROPS }, []],
  model_parts: [MESH, []],
  model_split: [{ ...MESH, resetTransform: 'boolean', ...DROPS }, []],
  mesh_material: [{ ...MESH, material: 'string', all: 'boolean', baseColor: 'string', metallic: 'number',
                    roughness: 'number', emissive: 'string', alphaMode: ['opaque', 'mask', 'blend'],
                    alphaCutoff: 'number', doubleSided: 'boolean', reset: 'boolean' }, []],
  mesh_list: [{}, []],
  mesh_info: [MESH, []],
  mesh_select: [MESH, ['target']],
  mesh_remove: [MESH, ['target']],
  mesh_show: [MESH, []],
  mesh_hide: [MESH, []],
  mesh_simplify: [{ ...MESH, decimate: 'boolean', ratio: 'number', error: 'number', lockBorder: 'boolean' }, []],
  mesh_draco: [{ ...MESH, enabled: 'boolean', level: 'number', pos: 'number', normal: 'number', texcoord: 'number',
                 color: 'number', generic: 'number' }, []],
  mesh_hubo: [{ ...MESH, format: ['glb', 'hubo'], positions: 'string', uvs: 'string', normals: 'string',
                crease: 'number', rotations: 'string', translations: 'string', reorder: ['none', 'vertexCache'],
                reset: 'boolean' }, []],
  mesh_normals: [{ ...MESH, enabled: 'boolean', weld: 'boolean', method: ['smooth', 'flat', 'smart'],
                   weighting: ['angle', 'area', 'areaAngle', 'uniform'], keepSharp: 'boolean', angle: 'number' }, []],
  mesh_assign: [{ target: 'string', slot: 'string', image: 'string' }, ['image', 'slot', 'target']],
  model_textures: [MESH, []],
  model_texture: [{ ...MESH, texture: 'string' }, ['texture']],
  model_view: [{ view: ['3d', 'uv', 'split'] }, []],
  model_uvs: [MESH, []],
  model_export: [{}, []],
  model_bundle: [{ dir: 'string', ...MESH, open: 'boolean' }, ['dir']],
};

async function main() {
  assert.ok(fs.existsSync(BOX), `${BOX} is missing (assimp-testmodels, scripts/install-deps.sh)`);
  const child = spawn(program, [...programArgs, '--mcp'], { stdio: ['ignore', 'pipe', 'pipe'] });
  child.stdout.resume();
  let err = '';
  try {
    await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`the server did not start: ${err}`)), 15000);
      child.stderr.on('data', (chunk) => {
        err += chunk;
        if (err.includes('[mcp] Connect Claude Code:')) { clearTimeout(timer); resolve(); }
      });
      child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`exited ${code}: ${err}`)); });
    });
    const client = new Client({ name: 'vantolin-model-test', version: '1.0.0' });
    await client.connect(new StreamableHTTPClientTransport(new URL(URL_TEXT)));

    const { tools } = await client.listTools();
    for (const [name, [properties, required]] of Object.entries(EXPECTED)) {
      const tool = tools.find((t) => t.name === name);
      assert.ok(tool, `${name} is not listed`);
      assert.ok(tool.description.length > 0, name);
      const schema = tool.inputSchema;
      const got = {};
      for (const [key, value] of Object.entries(schema.properties || {})) got[key] = value.enum || value.type;
      assert.deepEqual(got, properties, name);
      assert.deepEqual([...(schema.required || [])].sort(), required, name);
    }
    assert.equal(tools.find((t) => t.name === 'mesh_info').description,
                 'Show a mesh\u2019s settings, stats, material slots and textures.');

    const call = async (name, args) => {
      const result = await client.callTool({ name, arguments: args });
      assert.equal(result.isError, false, `${name}: ${text(result)}`);
      return text(result);
    };
    assert.equal(await call('mesh_list', {}), 'No meshes loaded.');
    await call('app_import', { path: BOX });
    assert.equal(await call('app_wait', {}), 'Idle.');
    assert.match(await call('mesh_list', {}), /^\* 1\. BoxTextured\.glb \u2014 12 tris, [0-9.]+ KB, visible$/);
    assert.match(await call('mesh_info', { target: 'mesh1' }), /^BoxTextured\.glb {2}\[mesh1\]\n {2}tris 12, verts 24, /);
    const refused = await client.callTool({ name: 'mesh_select', arguments: { target: 'robot' } });
    assert.equal(refused.isError, true);
    assert.equal(text(refused), 'mesh.select: no mesh matching "robot"');
    await client.close();
  } finally {
    const code = await new Promise((resolve) => {
      if (child.exitCode !== null) return resolve(child.exitCode);
      const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
      child.on('exit', (c) => { clearTimeout(timer); resolve(c); });
      child.kill('SIGTERM');
    });
    assert.equal(code, 0, 'the program ends cleanly');
  }
  console.log('mcp model tools: all checks passed');
}

const deadline = setTimeout(() => { console.error('mcp model tools: timed out'); process.exit(1); }, 60000);
main().then(() => { clearTimeout(deadline); }, (error) => {
  console.error(error);
  process.exit(1);
});
