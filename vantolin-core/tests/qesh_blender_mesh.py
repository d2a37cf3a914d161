"""Run inside Blender: a UV sphere with seams, sharp edges, flat and smooth faces, written as .qesh.

  blender -b --factory-startup --python-exit-code 3 --python qesh_blender_mesh.py -- QESH_TESTS OUT.qesh OUT.txt

QESH_TESTS is the folder of qesh_files.py (its writer makes the file). OUT.txt gets the number of
distinct (vertex, split normal, UV) of Blender's loops with auto smooth at 180°, then one line per
such vertex: corner, u, v and the normalised numpy sum of the face normals of its fan (each face
normal from the face's first three corners, as float32).
"""
import math
import sys

import bpy
import numpy as np

argv = sys.argv[sys.argv.index('--') + 1:]
sys.path.insert(0, argv[0])
import qesh_files  # noqa: E402

bpy.ops.mesh.primitive_uv_sphere_add(segments=16, ring_count=9, radius=1.5)
obj = bpy.context.active_object
me = obj.data
# Positions and UVs on the file's grids (1/1024 m and 1/4096), so both sides see the same numbers.
for v in me.vertices:
    v.co = [round(c * 1024) / 1024 for c in v.co]
uv_layer = me.uv_layers.active.data
for d in uv_layer:
    d.uv = [round(c * 4096) / 4096 for c in d.uv]
# Blender lists the sphere's faces and edges in an order that changes from run to run (its
# vertices and each face's loops keep theirs), so faces and edges are ranked by their vertices:
# the flags chosen by rank and the file written in rank order are the same on every run.
face_order = sorted(range(len(me.polygons)), key=lambda i: tuple(me.polygons[i].vertices))
edge_order = sorted(range(len(me.edges)), key=lambda i: tuple(sorted(me.edges[i].vertices)))
face_rank = {f: r for r, f in enumerate(face_order)}
edge_rank = {e: r for r, e in enumerate(edge_order)}
# Flat and smooth faces, some sharp edges (a ring, a meridian and scattered ones).
for p in me.polygons:
    p.use_smooth = face_rank[p.index] % 7 != 3
for e in me.edges:
    a, b = (me.vertices[i].co for i in e.vertices)
    ring = abs(a.z - b.z) < 1e-6 and abs(a.z - 0.5) < 0.3
    meridian = abs(a.y) < 1e-6 and abs(b.y) < 1e-6 and a.x > 0 and b.x > 0
    e.use_edge_sharp = ring or meridian or edge_rank[e.index] % 11 == 5
me.use_auto_smooth = True
me.auto_smooth_angle = math.pi
me.calc_normals_split()
# Computing split normals adds a loop layer, which moves the others: look the UVs up again.
uv_layer = me.uv_layers.active.data

positions = np.array([list(v.co) for v in me.vertices], dtype=np.float32).astype(np.float64)


def face_normal(p):
    corners = [me.loops[p.loop_start + j].vertex_index for j in range(3)]
    p0, p1, p2 = positions[corners]
    n = np.cross(p1 - p0, p2 - p0)
    big = np.max(np.abs(n))
    length = math.sqrt(((n / big) ** 2).sum()) * big if big > 0 else 0.0
    return (n / length).astype(np.float32).astype(np.float64) if length > 0 else np.array([0.0, 0.0, 1.0])


faces = {p.index: face_normal(p) for p in me.polygons}
loop_face = {}
for p in me.polygons:
    for li in range(p.loop_start, p.loop_start + p.loop_total):
        loop_face[li] = p.index

# Loops of one fan share Blender's split normal: group by (vertex, split normal) for the fans,
# by (vertex, split normal, UV) for the vertices.
fans, vertices = {}, {}
for li, loop in enumerate(me.loops):
    fan = (loop.vertex_index, tuple(loop.normal))
    fans.setdefault(fan, set()).add(loop_face[li])
    vertices.setdefault(fan + (tuple(uv_layer[li].uv),), fan)

lines = []
for (corner, _normal, uv), fan in vertices.items():
    s = sum(faces[f] for f in sorted(fans[fan], key=face_rank.get))
    s = s / np.linalg.norm(s)
    lines.append(' '.join([str(corner), repr(uv[0]), repr(uv[1])] + [repr(float(x)) for x in s]))
lines = [str(len(vertices))] + sorted(lines)
with open(argv[2], 'w') as f:
    f.write('\n'.join(lines) + '\n')

edges = [me.edges[i] for i in edge_order]
polygons = [me.polygons[i] for i in face_order]
model = dict(
    corners=[tuple(round(c * 1024) for c in v.co) for v in me.vertices],
    edges=[tuple(sorted(e.vertices)) for e in edges],
    sides=[(p.loop_total, [edge_rank[me.loops[li].edge_index] for li in p.loop_indices]) for p in polygons],
    attrs={
        'edge': [(b'sharp', 8, [1 if e.use_edge_sharp else 0 for e in edges])],
        'side': [(b'smooth', 8, [1 if p.use_smooth else 0 for p in polygons])],
        'loop': [(b'UV', 9, [round(c * 4096) for p in polygons for li in p.loop_indices for c in uv_layer[li].uv])],
    })
with open(argv[1], 'wb') as f:
    f.write(qesh_files.make_file(model))
