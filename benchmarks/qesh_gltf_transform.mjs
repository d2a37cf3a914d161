// Times @gltf-transform/core reading a .glb and writing it back, in this one process.
// node qesh_gltf_transform.mjs NPM_DIR FILE RUNS: prints "triangles N", then "read S" and
// "write S" lines (seconds), one per run.
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';

const [npmDir, file, runs] = process.argv.slice(2);
const { NodeIO } = createRequire(npmDir + '/')('@gltf-transform/core');
const io = new NodeIO();
const bytes = new Uint8Array(readFileSync(file));
const seconds = (start) => Number(process.hrtime.bigint() - start) / 1e9;

let doc;
const reads = [];
for (let i = 0; i < Number(runs); i++) {
  const start = process.hrtime.bigint();
  doc = await io.readBinary(bytes);
  reads.push(seconds(start));
}
let triangles = 0;
for (const mesh of doc.getRoot().listMeshes())
  for (const prim of mesh.listPrimitives()) triangles += prim.getIndices().getCount() / 3;
console.log(`triangles ${triangles}`);
const writes = [];
for (let i = 0; i < Number(runs); i++) {
  const start = process.hrtime.bigint();
  const out = await io.writeBinary(doc);
  writes.push(seconds(start));
  if (out.byteLength < bytes.byteLength / 2) throw new Error('short output');
}
for (const s of reads) console.log(`read ${s}`);
for (const s of writes) console.log(`write ${s}`);
