// Times @gltf-transform/core reading a .glb file and writing it back, file to file, in this one
// process (node's start and the module loading left out).
// node glb_gltf_transform.mjs NPM_DIR RUNS IN OUT: prints the seconds of each run, one a line.
import { createRequire } from 'node:module';
import { readFileSync, writeFileSync } from 'node:fs';

const [npmDir, runs, input, output] = process.argv.slice(2);
const { NodeIO } = createRequire(npmDir + '/')('@gltf-transform/core');
const io = new NodeIO();

for (let i = 0; i < Number(runs); i++) {
  const start = process.hrtime.bigint();
  const doc = await io.readBinary(new Uint8Array(readFileSync(input)));
  writeFileSync(output, await io.writeBinary(doc));
  console.log(Number(process.hrtime.bigint() - start) / 1e9);
}
