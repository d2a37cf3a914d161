// The model and mesh tools over MCP with the MCP SDK's own client: every one listed with its
// schema, and a model opened, waited for and listed as the console lists it.
// Usage: node mcp_model_tools.cjs PROGRAM NPM_PREFIX [PROGRAM_ARGS...]
'use strict';
const {
  testArguments, text, spawnServer, serverStarted, connectClient, stopServer, runWithDeadline, expectToolSchemas,
} = require('./mcp_test_rig.cjs');
const assert = require('node:assert/strict');
const fs = require('node:fs');

const { program, programArgs, load } = testArguments('mcp_model_tools.cjs', process.argv.slice(2));

const BOX = '/usr/share/assimp/models/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb';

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
  const child = spawnServer(program, programArgs);
  try {
    await serverStarted(child);
    const client = await connectClient(load, 'vantolin-model-test');

    const { tools } = await client.listTools();
    expectToolSchemas(tools, EXPECTED);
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
    const code = await stopServer(child);
    assert.equal(code, 0, 'the program ends cleanly');
  }
  console.log('mcp model tools: all checks passed');
}

runWithDeadline('mcp model tools', main);
