import json, struct, sys
# Two files on one skeleton (hips → spine → head): hero.glb, a skinned figure of three stacked
# boxes without animation, and walk.glb, animation only, with two animations "walk" and "wave".
out_dir = sys.argv[1]


def glb(doc, bin_):
    text = json.dumps(doc).encode()
    text += b' ' * (-len(text) % 4)
    bin_ += b'\0' * (-len(bin_) % 4)
    out = b'glTF' + struct.pack('<2I', 2, 12 + 8 + len(text) + 8 + len(bin_))
    return out + struct.pack('<I', len(text)) + b'JSON' + text + struct.pack('<I', len(bin_)) + b'BIN\0' + bin_


def pack(parts, kinds):
    views, accessors, off = [], [], 0
    for p, (ctype, count, typ, extra) in zip(parts, kinds):
        views.append({"buffer": 0, "byteOffset": off, "byteLength": len(p)})
        acc = {"bufferView": len(views) - 1, "componentType": ctype, "count": count, "type": typ}
        acc.update(extra)
        accessors.append(acc)
        off += len(p)
    return views, accessors, b''.join(parts)


skeleton = [{"name": "hips", "translation": [0, 0.5, 0], "children": [1]},
            {"name": "spine", "translation": [0, 0.5, 0], "children": [2]},
            {"name": "head", "translation": [0, 0.5, 0]}]

# hero: a box of 0.3 × 0.45 × 0.2 around each joint, bound to it.
pos, joints, idx = [], [], []
for j in range(3):
    y0, y1, w = 0.5 + 0.5 * j, 0.95 + 0.5 * j, 0.15 if j < 2 else 0.12
    base = len(pos)
    for x in (-w, w):
        for y in (y0, y1):
            for z in (-0.1, 0.1):
                pos.append((x, y, z)); joints.append(j)
    for a, b, c, d in ((0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)):
        idx += [base + a, base + b, base + c, base + a, base + c, base + d]
n = len(pos)
lo = [min(p[i] for p in pos) for i in range(3)]
hi = [max(p[i] for p in pos) for i in range(3)]
ibm = b''.join(struct.pack('<16f', 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -(0.5 + 0.5 * j), 0, 1) for j in range(3))
parts = [b''.join(struct.pack('<3f', *p) for p in pos),
         b''.join(struct.pack('<4H', j, 0, 0, 0) for j in joints),
         b''.join(struct.pack('<4f', 1, 0, 0, 0) for _ in joints),
         struct.pack('<%dH' % len(idx), *idx) + (b'\0\0' if len(idx) % 2 else b''), ibm]
views, accessors, bin_ = pack(parts, [(5126, n, "VEC3", {"min": lo, "max": hi}), (5123, n, "VEC4", {}),
                                      (5126, n, "VEC4", {}), (5123, len(idx), "SCALAR", {}), (5126, 3, "MAT4", {})])
views[3]["byteLength"] = len(idx) * 2
hero = {"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0, 3]}],
        "nodes": skeleton + [{"name": "body", "mesh": 0, "skin": 0}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "JOINTS_0": 1, "WEIGHTS_0": 2}, "indices": 3,
                                    "material": 0}]}],
        "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.55, 0.3, 1], "metallicFactor": 0}}],
        "skins": [{"joints": [0, 1, 2], "inverseBindMatrices": 4, "skeleton": 0}],
        "accessors": accessors, "bufferViews": views, "buffers": [{"byteLength": len(bin_)}]}
open(out_dir + '/hero.glb', 'wb').write(glb(hero, bin_))


def quat_z(deg):
    import math
    r = math.radians(deg) / 2
    return (0, 0, math.sin(r), math.cos(r))


# walk: the spine sways ±25° about Z over 2 s; wave: the head nods ±35° over 1 s.
t_walk = [0, 0.5, 1, 1.5, 2]
t_wave = [0, 0.25, 0.5, 0.75, 1]
sway = [quat_z(a) for a in (0, 25, 0, -25, 0)]
nod = [quat_z(a) for a in (0, 35, 0, -35, 0)]
parts = [struct.pack('<5f', *t_walk), b''.join(struct.pack('<4f', *q) for q in sway),
         struct.pack('<5f', *t_wave), b''.join(struct.pack('<4f', *q) for q in nod)]
views, accessors, bin_ = pack(parts, [(5126, 5, "SCALAR", {"min": [0], "max": [2]}), (5126, 5, "VEC4", {}),
                                      (5126, 5, "SCALAR", {"min": [0], "max": [1]}), (5126, 5, "VEC4", {})])
walk = {"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": skeleton,
        "animations": [
            {"name": "walk", "samplers": [{"input": 0, "output": 1}],
             "channels": [{"sampler": 0, "target": {"node": 1, "path": "rotation"}}]},
            {"name": "wave", "samplers": [{"input": 2, "output": 3}],
             "channels": [{"sampler": 0, "target": {"node": 2, "path": "rotation"}}]}],
        "accessors": accessors, "bufferViews": views, "buffers": [{"byteLength": len(bin_)}]}
open(out_dir + '/walk.glb', 'wb').write(glb(walk, bin_))
