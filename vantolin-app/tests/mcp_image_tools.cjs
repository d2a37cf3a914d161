// The image and palette tools over MCP with the MCP SDK's own client: their schemas, an import, a
// palette edit, a wait and a listing answering as on the console, captures as image items, and an
// import's answer with the reader's warnings.
// Usage: node mcp_image_tools.cjs PROGRAM NPM_PREFIX [PROGRAM_ARGS...]
'use strict';
const {
  testArguments, text, spawnServer, serverStarted, connectClient, stopServer, runWithDeadline,
} = require('./mcp_test_rig.cjs');
const { spawnSync, execFileSync } = require('node:child_process');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { program, programArgs, load } = testArguments('mcp_image_tools.cjs', process.argv.slice(2));


async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vantolin-mcp-images-'));
  const image = path.join(work, 'four.png');
  // Four colours in 2×2 blocks; ImageMagick is the independent maker of the file.
  execFileSync('convert', ['-size', '4x4', 'xc:red', '-fill', 'blue', '-draw', 'rectangle 2,0 3,1', '-fill', 'lime',
                           '-draw', 'rectangle 0,2 1,3', '-fill', 'white', '-draw', 'rectangle 2,2 3,3', image]);
  const child = spawnServer(program, programArgs);
  try {
    await serverStarted(child);
    const client = await connectClient(load, 'vantolin-image-test');

    const { tools } = await client.listTools();
    const tool = (name) => tools.find((t) => t.name === name);
    for (const name of ['image_import', 'image_list', 'image_info', 'image_select', 'image_remove', 'palette_get',
                        'palette_list', 'palette_set', 'palette_weight', 'palette_saturate', 'palette_lock',
                        'palette_fixed']) {
      assert.ok(tool(name), name);
    }
    assert.deepEqual(tool('palette_fixed').inputSchema.required, ['colors']);
    assert.deepEqual(tool('image_import').inputSchema.required, ['path']);
    // The schema's keys come out in byte order, as every JSON object the program writes.
    assert.deepEqual(Object.keys(tool('palette_weight').inputSchema.properties),
                     ['blue', 'cyan', 'evenness', 'green', 'magenta', 'red', 'reset', 'saturation', 'yellow']);
    assert.deepEqual(tool('palette_set').inputSchema.properties.method.enum, ['medianCut', 'variance']);

    const call = async (name, args) => {
      const result = await client.callTool({ name, arguments: args });
      assert.equal(result.isError, false, `${name}: ${text(result)}`);
      return text(result);
    };
    assert.equal(await call('image_import', { path: image }), 'Loaded four.png as img1.');
    assert.equal(await call('palette_set', { size: 16 }), 'Palette updated. Call app.wait before reading the result.');
    assert.equal(await call('app_wait', {}), 'Idle.');
    const listed = (await call('palette_list', { target: 'img1' })).split('\n');
    assert.equal(listed.length, 4, listed.join('\n'));
    assert.deepEqual(listed.map((line) => line.slice(5)).sort(), ['#0000ff', '#00ff00', '#ff0000', '#ffffff']);
    listed.forEach((line, n) => assert.equal(line.slice(0, 5), `  ${n}  `));

    const refused = await client.callTool({ name: 'palette_lock', arguments: { colors: '#12345' } });
    assert.equal(refused.isError, true);
    assert.equal(text(refused), 'palette.lock: "#12345" is not a hex colour (expected #rrggbb or #rrggbbaa)');
    const missing = await client.callTool({ name: 'image_select', arguments: { target: 'IMG1' } });
    assert.equal(text(missing), 'image.select: no image matching "IMG1"');

    // capture_region answers an image item of the real pixels beside its text; ImageMagick reads
    // it at the stated size and finds ImageMagick's own magnification of the same region.
    const captures = [[{ target: 'img1', zoom: 4 }, 'after: 4×4 at (0,0) of 4×4 · 4× nearest', '16x16', ''],
                      [{ target: 'img1', side: 'before', x: 2, y: 2, w: 2, h: 2, zoom: 3 },
                       'before: 2×2 at (2,2) of 4×4 · 3× nearest', '6x6', '2x2+2+2']];
    for (const [args, line, size, crop] of captures) {
      const result = await client.callTool({ name: 'capture_region', arguments: args });
      assert.equal(result.isError, false, text(result));
      assert.equal(text(result), line);
      const images = result.content.filter((c) => c.type === 'image');
      assert.equal(images.length, 1, JSON.stringify(result.content.map((c) => c.type)));
      assert.equal(images[0].mimeType, 'image/png');
      const got = path.join(work, 'capture.png');
      fs.writeFileSync(got, Buffer.from(images[0].data, 'base64'));
      assert.equal(execFileSync('identify', ['-format', '%m %wx%h', got]).toString(), `PNG ${size}`);
      const expected = path.join(work, 'expected.png');
      execFileSync('convert', [image, ...(crop ? ['-crop', crop, '+repage'] : []), '-scale', `${args.zoom * 100}%`, expected]);
      // compare writes the metric on stderr and exits 1 when the images differ.
      const ae = spawnSync('compare', ['-metric', 'AE', got, expected, 'null:']);
      assert.equal(ae.stderr.toString(), '0', line);
    }

    // A PNG whose zlib checksum fails opens, and the reader's warning comes with the tool's answer.
    const damaged = path.join(__dirname, '..', '..', '.deps', 'pngsuite', 'invalid-zlib.png');
    const warning = '\n  warning: PNG image data fails its zlib checksum (Adler-32); the pixels may be damaged.';
    assert.equal(await call('image_import', { path: damaged }), `Loaded invalid-zlib.png as img2.${warning}`);
    assert.equal(await call('app_import', { path: damaged }),
                 `Opened invalid-zlib.png. The Images workspace is showing.${warning}`);
    await client.close();
  } finally {
    const code = await stopServer(child);
    fs.rmSync(work, { recursive: true, force: true });
    assert.equal(code, 0, 'the program ends cleanly');
  }
  console.log('mcp image tools: all checks passed');
}

runWithDeadline('mcp image tools', main);
