import json, struct, sys
# A skinned triangle on a three-joint chain, and one animation "walk" moving two joints.
times = struct.pack('<2f', 0, 1)
moves = struct.pack('<6f', 0, 0, 0, 0, 1, 0)
rots = struct.pack('<8f', 0, 0, 0, 1, 0, 0.3826834, 0, 0.9238795)
tri = struct.pack('<9f', 0, 0, 0, 1, 0, 0, 0, 1, 0)
joints = struct.pack('<12H', 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0)
weights = struct.pack('<12f', 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0)
ibm = b''.join(struct.pack('<16f', 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,-j,0,1) for j in range(3))
parts = [times, moves, rots, tri, joints, weights, ibm]
views, off = [], 0
for p in parts:
    views.append({"buffer": 0, "byteOffset": off, "byteLength": len(p)}); off += len(p)
bin_ = b''.join(parts)
doc = {
  "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0, 1]}],
  "nodes": [{"name": "body", "mesh": 0, "skin": 0}, {"name": "hips", "children": [2]},
            {"name": "spine", "translation": [0, 1, 0], "children": [3]}, {"name": "head", "translation": [0, 1, 0]}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 3, "JOINTS_0": 4, "WEIGHTS_0": 5}}]}],
  "skins": [{"joints": [1, 2, 3], "inverseBindMatrices": 6}],
  "animations": [{"name": "walk", "samplers": [{"input": 0, "output": 1}, {"input": 0, "output": 2}],
                  "channels": [{"sampler": 0, "target": {"node": 1, "path": "translation"}},
                               {"sampler": 1, "target": {"node": 2, "path": "rotation"}}]}],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 2, "type": "SCALAR", "min": [0], "max": [1]},
    {"bufferView": 1, "componentType": 5126, "count": 2, "type": "VEC3"},
    {"bufferView": 2, "componentType": 5126, "count": 2, "type": "VEC4"},
    {"bufferView": 3, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
    {"bufferView": 4, "componentType": 5123, "count": 3, "type": "VEC4"},
    {"bufferView": 5, "componentType": 5126, "count": 3, "type": "VEC4"},
    {"bufferView": 6, "componentType": 5126, "count": 3, "type": "MAT4"}],
  "bufferViews": views, "buffers": [{"byteLength": len(bin_)}]}
text = json.dumps(doc).encode()
text += b' ' * (-len(text) % 4)
bin_ += b'\0' * (-len(bin_) % 4)
out = b'glTF' + struct.pack('<2I', 2, 12 + 8 + len(text) + 8 + len(bin_))
out += struct.pack('<I', len(text)) + b'JSON' + text + struct.pack('<I', len(bin_)) + b'BIN\0' + bin_
open(sys.argv[1], 'wb').write(out)
