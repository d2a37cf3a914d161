#!/usr/bin/python3
"""Independent checks of the QESH animation operations, with numpy and scipy.

  qesh_ops_check.py FILE     FILE is JSON whose "mode" is "reduce" or "pose".

reduce: {"ranges": [[start, end, looping]...], "channels": [{"kind", "tol", "in": [[frame, v0..v3]...],
  "out": [...]}...]}; prints "<largest translation mm> <largest rotation deg> <over>": the largest
  half-frame differences between each channel's input and output LINEAR keys, and how many
  exceed their tolerance.
pose: {"bones": [[parent, tx, ty, tz, w, x, y, z]...], "pose": [[w, x, y, z, tx, ty, tz]...],
  "positions", "normals", "corners", "weights", "indices"}; prints a line of numbers per bone
  world transform, per skin transform (w x y z tx ty tz), then per skinned vertex (px py pz nx ny nz).
"""
import json
import sys

import numpy as np
from scipy.spatial.transform import Rotation

DEGREES = 57.29577951308232


def normalised(q):
    sq = np.einsum('ij,ij->i', q, q)
    out = q.copy()
    nz = sq != 0
    out[nz] /= np.sqrt(sq[nz])[:, None]
    return out


def resample(frames, values, rotation, start, end, looping, xs):
    """LINEAR keys sampled at xs over one range, with the timeline's loop wrap."""
    n = len(frames)
    if n == 1:
        return np.repeat(values[:1], len(xs), axis=0)
    lo = np.searchsorted(frames, start, 'left')
    hi = np.searchsorted(frames, end, 'right')
    if lo >= hi:
        lo, hi = 0, n
    f, v = frames[lo:hi], values[lo:hi]
    limit = 0.001 if rotation else 1e-4
    comps = 4 if rotation else 3
    if looping and len(f) >= 2 and f[-1] == end and np.all(np.abs(v[-1, :comps] - v[0, :comps]) <= limit):
        f, v = f[:-1], v[:-1]
    if len(f) == 1:
        return np.repeat(v[:1], len(xs), axis=0)
    period = end - start + 1
    i = np.clip(np.searchsorted(f, xs, 'right') - 1, 0, len(f) - 1)
    j = np.minimum(i + 1, len(f) - 1)
    t0, t1 = f[i].astype(float), f[j].astype(float)
    if looping:
        after, before = xs > f[-1], xs < f[0]
        i = np.where(after | before, len(f) - 1, i)
        j = np.where(after | before, 0, j)
        t0 = np.where(after, f[-1], np.where(before, f[-1] - period, t0))
        t1 = np.where(after, f[0] + period, np.where(before, f[0], t1))
    with np.errstate(invalid='ignore', divide='ignore'):
        s = np.where(t0 < t1, np.clip((xs - t0) / (t1 - t0), 0, 1), 0.0)
    a, b = v[i], v[j].copy()
    if rotation:
        b[np.einsum('ij,ij->i', a, b) < 0] *= -1
    r = a + (b - a) * s[:, None]
    return normalised(r) if rotation else r


def difference(a, b, rotation):
    if not rotation:
        return np.sqrt(((a[:, :3] - b[:, :3]) ** 2).sum(axis=1)) * 1000
    d = np.abs(np.einsum('ij,ij->i', normalised(a), normalised(b)))
    return 2 * np.arccos(np.minimum(d, 1)) * DEGREES


def reduce_check(doc):
    largest = [0.0, 0.0]
    over = 0
    for ch in doc['channels']:
        rotation = ch['kind'] == 1
        keys_in, keys_out = np.array(ch['in'], float), np.array(ch['out'], float)
        for start, end, looping in doc['ranges']:
            xs = start + np.arange(2 * (end - start) + 2) / 2
            d = difference(resample(keys_in[:, 0], keys_in[:, 1:], rotation, start, end, looping, xs),
                           resample(keys_out[:, 0], keys_out[:, 1:], rotation, start, end, looping, xs), rotation)
            largest[ch['kind']] = max(largest[ch['kind']], float(np.nanmax(d)))
            over += int(np.sum(d > ch['tol'] * 1.000000001))
    print(repr(largest[0]), repr(largest[1]), over)


def rot(q):  # w, x, y, z -> scipy
    return Rotation.from_quat([q[1], q[2], q[3], q[0]])


def wxyz(r):
    x, y, z, w = r.as_quat()
    return [w, x, y, z]


def pose_check(doc):
    bones, pose = doc['bones'], doc['pose']
    world = {}

    def world_of(b):
        if b in world:
            return world[b]
        parent = int(bones[b][0])
        bind_r, bind_t = rot(bones[b][4:8]), np.array(bones[b][1:4])
        if b < len(pose):
            pose_r, pose_t = rot(pose[b][:4]), np.array(pose[b][4:7])
        else:
            pose_r, pose_t = Rotation.identity(), np.zeros(3)
        local_r, local_t = bind_r * pose_r, bind_t + bind_r.apply(pose_t)
        if parent != 255 and parent < len(bones) and parent != b:
            pr, pt = world_of(parent)
            world[b] = (pr * local_r, pt + pr.apply(local_t))
        else:
            world[b] = (local_r, local_t)
        return world[b]

    bind = {}
    for b in range(len(bones)):
        parent = int(bones[b][0])
        r, t = rot(bones[b][4:8]), np.array(bones[b][1:4])
        chain = [(r, t)]
        while parent != 255 and parent < len(bones):
            chain.append((rot(bones[parent][4:8]), np.array(bones[parent][1:4])))
            parent = int(bones[parent][0])
        wr, wt = Rotation.identity(), np.zeros(3)
        for cr, ct in reversed(chain):
            wr, wt = wr * cr, wt + wr.apply(ct)
        bind[b] = (wr, wt)
    skins = []
    for b in range(len(bones)):
        r, t = world_of(b)
        print(' '.join(repr(float(x)) for x in wxyz(r) + list(t)))
    for b in range(len(bones)):
        r, t = world_of(b)
        br, bt = bind[b]
        sr = r * br.inv()
        st = t - sr.apply(bt)
        skins.append((sr, st))
        print(' '.join(repr(float(x)) for x in wxyz(sr) + list(st)))
    p = np.array(doc['positions'], float).reshape(-1, 3)
    n = np.array(doc['normals'], float).reshape(-1, 3)
    w = np.array(doc['weights'], float).reshape(-1, 4) / 255
    idx = np.array(doc['indices'], int).reshape(-1, 4)
    corner = np.array(doc['corners'], int)
    mats = np.array([s[0].as_matrix() for s in skins])
    trans = np.array([s[1] for s in skins])
    for v in range(len(p)):
        c = corner[v]
        P, N = np.zeros(3), np.zeros(3)
        for k in range(4):
            if w[c, k] == 0:
                continue
            m, t = mats[idx[c, k]], trans[idx[c, k]]
            P += w[c, k] * (m @ p[v] + t)
            N += w[c, k] * (m @ n[v])
        length = np.linalg.norm(N)
        N = N / length if length > 1e-12 else n[v]
        print(' '.join(repr(float(x)) for x in list(P) + list(N)))


def main(argv):
    with open(argv[1]) as f:
        doc = json.load(f)
    if doc['mode'] == 'reduce':
        reduce_check(doc)
    elif doc['mode'] == 'pose':
        pose_check(doc)
    else:
        raise SystemExit('unknown mode ' + doc['mode'])


if __name__ == '__main__':
    main(sys.argv)
