// The clip and 3D viewer tools over MCP with the MCP SDK's own client: every one listed with its
// schema, and a capture of a model in Models answered as an image block.
// Usage: node mcp_viewer_tools.cjs PROGRAM NPM_PREFIX [PROGRAM_ARGS...]
'use strict';
const {
  testArguments, text, spawnServer, serverStarted, connectClient, stopServer, runWithDeadline, expectToolSchemas,
} = require('./mcp_test_rig.cjs');
const assert = require('node:assert/strict');
const fs = require('node:fs');

const { program, programArgs, load } = testArguments('mcp_viewer_tools.cjs', process.argv.slice(2));

const BOX = '/usr/share/assimp/models/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb';

// Each tool's properties with their JSON types (enums as their words), and its required ones.
const CLIP = { target: 'string' };
const PATH = { path: 'string' };
const EXPECTED = {
  anim_list: [{}, []],
  anim_info: [CLIP, []],
  anim_select: [CLIP, ['target']],
  anim_animation: [{ which: 'string' }, []],
  anim_remove: [CLIP, ['target']],
  anim_play: [{}, []],
  anim_pause: [{}, []],
  anim_seek: [{ time: 'number' }, ['time']],
  anim_seamless: [{ on: 'boolean' }, ['on']],
  anim_rig: [{ rig: 'string' }, []],
  anim_optimize: [{ ...CLIP, all: 'boolean', rotDeg: 'number', posRel: 'number', sclEps: 'number',
                    dropDead: 'boolean', collapse: 'boolean', decimate: 'boolean', quantize: 'boolean',
                    dropUnassigned: 'boolean' }, []],
  anim_fix: [{ ...CLIP, all: 'boolean', startAtZero: 'boolean', loop: ['off', 'end', 'start', 'blend'],
               loopBlend: 'number', root: ['keep', 'lateral', 'translation', 'all'], rootBone: 'string',
               dropScale: 'boolean', bindPose: 'boolean', animationOnly: 'boolean' }, []],
  anim_tracks: [{ ...CLIP, animation: 'string', changed: 'boolean', limit: 'number' }, []],
  anim_export: [{}, []],
  anim_save: [{ ...PATH, ...CLIP }, ['path']],
  anim_bindpose: [PATH, ['path']],
  view_shading: [{ mode: ['shaded', 'unlit', 'wireframe', 'overlay'] }, ['mode']],
  view_grey: [{ on: 'boolean' }, ['on']],
  light_get: [{}, []],
  light_set: [{ sun: 'number', ambient: 'number' }, []],
  camera_preset: [{ preset: ['front-near', 'front-far', 'top-near', 'top-far'] }, ['preset']],
  camera_get: [{}, []],
  camera_set: [{ px: 'number', py: 'number', pz: 'number', tx: 'number', ty: 'number', tz: 'number' },
               ['px', 'py', 'pz']],
  capture_single: [{ side: ['after', 'before'], width: 'number', height: 'number' }, []],
  capture_split: [{ width: 'number', height: 'number' }, []],
};

async function main() {
  assert.ok(fs.existsSync(BOX), `${BOX} is missing (assimp-testmodels, scripts/install-deps.sh)`);
  const child = spawnServer(program, programArgs);
  try {
    await serverStarted(child);
    const client = await connectClient(load, 'vantolin-viewer-test');

    const { tools } = await client.listTools();
    expectToolSchemas(tools, EXPECTED);
    assert.equal(tools.find((t) => t.name === 'capture_split').description,
                 'Render the 3D viewer before|after side by side to a PNG (agent: image; console: saved).');

    const call = async (name, args) => {
      const result = await client.callTool({ name, arguments: args });
      assert.equal(result.isError, false, `${name}: ${text(result)}`);
      return result;
    };
    assert.equal(text(await call('anim_list', {})), 'No clips open.');
    const refused = await client.callTool({ name: 'camera_get', arguments: {} });
    assert.equal(refused.isError, true);
    assert.equal(text(refused), 'camera.get: the 3D viewer is not ready \u2014 open a .glb first');
    await call('app_import', { path: BOX });
    assert.equal(text(await call('app_wait', {})), 'Idle.');
    await call('camera_set', { px: 1, py: 2, pz: 3 });
    assert.equal(text(await call('camera_get', {})), 'pos 1 2 3  target 0 0 0');
    const captured = await call('capture_single', { side: 'before', width: 12.5, height: 8 });
    assert.equal(text(captured), 'Captured before 13\u00d78.');
    const image = captured.content.find((c) => c.type === 'image');
    assert.ok(image, 'the capture comes back as an image block');
    assert.equal(image.mimeType, 'image/png');
    const png = Buffer.from(image.data, 'base64');
    assert.equal(png.subarray(1, 4).toString('latin1'), 'PNG');
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [13, 8]);
    await client.close();
  } finally {
    const code = await stopServer(child);
    assert.equal(code, 0, 'the program ends cleanly');
  }
  console.log('mcp viewer tools: all checks passed');
}

runWithDeadline('mcp viewer tools', main);
