// Times @gltf-transform/core reading a .glb and every accessor's array, in this one process.
// node draw_scene_gltf_transform.mjs NPM_DIR RUNS FILE...: prints "K S" per run of file K
// (seconds), RUNS lines per file.
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';

const [npmDir, runs, ...files] = process.argv.slice(2);
const { NodeIO } = createRequire(npmDir + '/')('@gltf-transform/core');
const io = new NodeIO();
const seconds = (start) => Number(process.hrtime.bigint() - start) / 1e9;

for (const [k, file] of files.entries()) {
  const bytes = new Uint8Array(readFileSync(file));
  for (let i = 0; i < Number(runs); i++) {
    const start = process.hrtime.bigint();
    const doc = await io.readBinary(bytes);
    let values = 0;
    for (const accessor of doc.getRoot().listAccessors()) values += accessor.getArray().length;
    const s = seconds(start);
    if (values === 0) throw new Error('no accessor data');
    console.log(`${k} ${s}`);
  }
}
