// Times gltf-transform's resample (as its command line runs it, with keyframe-resample's
// WebAssembly) on a .glb, each run on a freshly read document, in this one process.
// node qesh_resample.mjs NPM_DIR FILE RUNS: prints "keys BEFORE AFTER", then one "resample S"
// line (seconds) per run.
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';

const [npmDir, file, runs] = process.argv.slice(2);
const require = createRequire(npmDir + '/');
const { NodeIO } = require('@gltf-transform/core');
const { resample } = require('@gltf-transform/functions');
const { ready, resample: resampleWASM } = require('keyframe-resample');
const io = new NodeIO();
const bytes = new Uint8Array(readFileSync(file));
const keys = (doc) => {
  let n = 0;
  for (const anim of doc.getRoot().listAnimations())
    for (const sampler of anim.listSamplers()) n += sampler.getInput().getCount();
  return n;
};

const times = [];
let before = 0, after = 0;
for (let i = 0; i < Number(runs); i++) {
  const doc = await io.readBinary(bytes);
  before = keys(doc);
  const start = process.hrtime.bigint();
  await doc.transform(resample({ ready, resample: resampleWASM }));
  times.push(Number(process.hrtime.bigint() - start) / 1e9);
  after = keys(doc);
}
console.log(`keys ${before} ${after}`);
for (const s of times) console.log(`resample ${s}`);
