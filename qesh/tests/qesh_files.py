#!/usr/bin/python3
"""QESH files for the tests, made from the format's tables alone.

  qesh_files.py fixtures DIR     writes one DIR/<name>.qesh per case of CASES
  qesh_files.py parse FILE...    parses each file; prints its dump, or "refused <clause>"
  qesh_files.py normals IN OUT   octahedral pairs and decoded normals of IN's f64 xyz triples (numpy)

The writer takes the fields as stored (i16 positions, raw quaternions, mode bytes); header
counts follow the lists unless `header` overrides them. The dump is one line per item, floats as
the hexadecimal of their IEEE bits, so that the C++ reader's model can be compared line by line.
"""
import math
import os
import struct
import sys

DOMAINS = ['edge', 'side', 'corner', 'loop']
TAG_NAMES = {0: 'INVALID', 1: 'BOOL', 2: 'INT', 3: 'FLOAT', 4: 'VEC2', 5: 'VEC3', 6: 'VEC4', 7: 'IVEC4',
             8: 'BOOL_PACKED', 9: 'UV16', 10: 'COLOR_U8', 11: 'NORMAL_OCT', 12: 'BONE_WEIGHTS_U8',
             13: 'BONE_INDICES_U8'}
COMPONENTS = {1: 1, 2: 1, 3: 1, 4: 2, 5: 3, 6: 4, 7: 4, 8: 1, 9: 2, 10: 4, 11: 3, 12: 4, 13: 4}
BUILT_IN = [  # domain, name, pinned tag, clause of the reader's refusal
    ('edge', 'sharp', 8, '§4.3.A6.E1'), ('edge', 'seam', 8, '§4.3.A6.E2'),
    ('side', 'material', 2, '§4.3.A5'), ('side', 'smooth', 8, '§4.3.A6.S1'),
    ('corner', 'Bone Weights', 12, '§4.3.A6.C1'), ('corner', 'Bone Indices', 13, '§4.3.A6.C2'),
    ('loop', 'UV', 9, '§4.3.A6.L1'), ('loop', 'Color', 10, '§4.3.A6.L2'),
    ('loop', 'Custom Normal', 11, '§4.3.A6.L3'),
]
HEADER = ['corner_count', 'edge_count', 'side_count', 'material_count', 'edge_attr', 'side_attr',
          'corner_attr', 'loop_attr', 'bone_count']


# ----------------------------------------------------------------------------- writer

class Out:
    def __init__(self):
        self.b = bytearray()

    def put(self, fmt, *v):
        self.b += struct.pack('<' + fmt, *v)

    def pad(self):
        while len(self.b) % 4:
            self.b.append(0)

    def string(self, raw):
        self.put('I', len(raw))
        self.b += raw
        self.pad()


def payload(out, tag, values):
    if tag in (1, 2, 7):
        for v in values:
            out.put('I', v)
    elif tag in (3, 4, 5, 6):
        for v in values:
            out.put('f', v)
    elif tag == 8:
        bits = bytearray((len(values) + 7) // 8)
        for i, v in enumerate(values):
            if v:
                bits[i // 8] |= 1 << (i % 8)
        out.b += bits
        out.pad()
    elif tag in (9, 11):
        for v in values:
            out.put('h', v)
    elif tag in (10, 12, 13):
        for v in values:
            out.put('B', v)


def channel(out, ch, position):
    default, reserved, keys = ch
    out.put('HBB', len(keys), default, reserved)
    for frame, value, mode in keys:
        out.put('H', frame)
        out.put('hhh' if position else 'hhhh', *value)
        out.put('B', mode)


def make_file(m):
    """m: magic, version, flags, header (count overrides), materials (bytes), corners (i16 xyz),
    edges (a, b), sides (kind, [edges]), bones (dicts name, parent, t, q, length), animation
    (total, rate, tracks [(translation channel, rotation channel)], clips [(name, start, end,
    flags)] or None for no clip section), attrs {domain: [(name bytes, tag, stored values)]},
    extra (bytes after the end), cut (keep only this many bytes)."""
    out = Out()
    out.b += m.get('magic', b'QESH')
    out.put('II', m.get('version', 4), m.get('flags', 0))
    attrs = m.get('attrs', {})
    bones = m.get('bones', [])
    counts = [len(m.get('corners', [])), len(m.get('edges', [])), len(m.get('sides', [])),
              len(m.get('materials', []))] + [len(attrs.get(d, [])) for d in DOMAINS] + [len(bones)]
    for i, key in enumerate(HEADER):
        out.put('I', m.get('header', {}).get(key, counts[i]))
    for name in m.get('materials', []):
        out.string(name)
    for c in m.get('corners', []):
        out.put('hhh', *c)
    for a, b in m.get('edges', []):
        out.put('HH', a, b)
    for kind, _ in m.get('sides', []):
        out.put('B', kind)
    out.pad()
    for _, edges in m.get('sides', []):
        for e in edges:
            out.put('H', e)
    if bones:
        for bone in bones:
            out.string(bone['name'])
            out.put('B', bone.get('parent', 255))
            out.put('hhh', *bone.get('t', (0, 0, 0)))
            out.put('hhhh', *bone.get('q', (32767, 0, 0, 0)))
            out.put('H', bone.get('length', 0))
            out.pad()
        anim = m.get('animation')
        if anim is None:
            out.put('I', 0)
        else:
            out.put('I', anim['total'])
            if anim['total'] != 0:
                out.put('H', anim['rate'])
                out.pad()
                for t, r in anim['tracks']:
                    channel(out, t, True)
                    channel(out, r, False)
                    out.pad()
                if anim.get('clips') is not None:
                    out.put('I', anim.get('clip_count', len(anim['clips'])))
                    for name, start, end, flags in anim['clips']:
                        out.string(name)
                        out.put('IIB', start, end, flags)
                        out.pad()
    for d in DOMAINS:
        for name, tag, values in attrs.get(d, []):
            out.string(name)
            out.put('I', tag)
            payload(out, tag, values)
    data = bytes(out.b) + m.get('extra', b'')
    return data[:m['cut']] if 'cut' in m else data


# ----------------------------------------------------------------------------- parser

class Refused(Exception):
    pass


class In:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, n):
        if n > len(self.data) - self.pos:
            raise Refused('read-past-end')
        self.pos += n
        return self.data[self.pos - n:self.pos]

    def get(self, fmt):
        v = struct.unpack('<' + fmt, self.take(struct.calcsize('<' + fmt)))
        return v if len(v) > 1 else v[0]

    def pad(self):
        if self.pos % 4:
            self.take(4 - self.pos % 4)

    def string(self):
        raw = self.take(self.get('I'))
        try:
            raw.decode('utf-8', 'strict')
        except UnicodeDecodeError:
            raise Refused('utf-8')
        if raw[:3] == b'\xef\xbb\xbf':
            raw = raw[3:]
        self.pad()
        return raw


def f32(v):
    return struct.pack('<f', v).hex()


def f64(v):
    return struct.pack('<d', v).hex()


def quat(raw):
    q = [c / 32767 for c in raw]
    s = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]
    if not s > 0:
        return [1.0, 0.0, 0.0, 0.0]
    k = 1 / math.sqrt(s)
    return [c * k for c in q]


def sign(v):
    return -1.0 if v < 0 else 1.0


def oct_decode(u, v):
    a, b = u / 32767, v / 32767
    z = 1 - abs(a) - abs(b)
    if z < 0:
        a, b = (1 - abs(b)) * sign(a), (1 - abs(a)) * sign(b)
    l2 = a * a + b * b + z * z
    if not l2 > 0:
        return [0.0, 0.0, 1.0]
    length = math.sqrt(l2)
    return [a / length, b / length, z / length]


def parse(data):
    """The dump lines of a file, or raises Refused with the clause of the first broken rule."""
    r = In(data)
    lines, warnings = [], []
    if r.take(4) != b'QESH':
        raise Refused('§4.3.1')
    version = r.get('I')
    if version != 4:
        raise Refused('§4.3.V4' if version == 3 else '§4.3.2')
    if r.get('I') != 0:
        raise Refused('§4.3.3')
    h = dict(zip(HEADER, (r.get('I') for _ in HEADER)))
    if max(h['corner_count'], h['edge_count'], h['side_count']) > 65535:
        raise Refused('§4.3.0')
    if h['bone_count'] > 255:
        raise Refused('§4.3.B1')
    if h['bone_count'] == 0 and h['corner_attr'] != 0:
        raise Refused('§4.3.4')
    nc, ne, ns, nb = h['corner_count'], h['edge_count'], h['side_count'], h['bone_count']
    for _ in range(h['material_count']):
        name = r.string()
        if not name:
            raise Refused('§4.3.M2')
        lines.append('material ' + name.hex())
    for _ in range(nc):
        lines.append('corner ' + ' '.join(f32(c / 1024) for c in r.get('hhh')))
    edges = []
    for _ in range(ne):
        a, b = r.get('HH')
        if a >= b or b >= nc:
            raise Refused('§4.3.6')
        edges.append((a, b))
        lines.append('edge %d %d' % (a, b))
    kinds = [r.get('B') for _ in range(ns)]
    for k in kinds:
        if k not in (3, 4):
            raise Refused('§4.3.5')
    r.pad()
    for kind in kinds:
        es = [r.get('H') for _ in range(kind)]
        for e in es:
            if e >= ne:
                raise Refused('§4.3.7')
        touched = {c for e in es for c in edges[e]}
        if len(touched) != kind:
            raise Refused('§4.3.8')
        for j in range(kind):
            if len(set(edges[es[j]]) & set(edges[es[(j + 1) % kind]])) != 1:
                raise Refused('§4.3.8')
        lines.append('side %d ' % kind + ' '.join(map(str, es)))
    loops = sum(kinds)
    lines.insert(0, 'mesh %d %d %d %d %d' % (nc, ne, ns, loops, nb))
    if nb:
        for i in range(nb):
            name = r.string()
            if not name:
                raise Refused('§4.3.B2')
            parent = r.get('B')
            if parent != 255 and parent >= i:
                raise Refused('§4.3.B3')
            t = r.get('hhh')
            q = r.get('hhhh')
            length = r.get('H')
            r.pad()
            lines.append('bone %s %d %s %s %s %s' % (
                name.hex(), parent, ' '.join(f64(c / 1024) for c in t), ' '.join(f64(c) for c in quat(q)),
                ' '.join(map(str, q)), f64(length / 1024)))
        total = r.get('I')
        if total > 65535:
            raise Refused('§4.3.A2')
        if total:
            rate = r.get('H')
            if rate == 0:
                raise Refused('§4.3.A3')
            if rate > 240:
                warnings.append('§4.3.A3')
            r.pad()
            lines.append('animation %d %d' % (rate, total))
            for t in range(nb):
                for name, position in (('translation', True), ('rotation', False)):
                    count, default, reserved = r.get('HBB')
                    if default > 2:
                        raise Refused('§4.3.V2')
                    lines.append('track %d %s %d %d' % (t, name, default, reserved))
                    previous = None
                    for _ in range(count):
                        frame = r.get('H')
                        if frame >= total:
                            raise Refused('§4.3.A4')
                        if previous is not None and frame <= previous:
                            raise Refused('§4.3.A5')
                        previous = frame
                        raw = r.get('hhh' if position else 'hhhh')
                        mode = r.get('B')
                        effective = default if mode == 255 else mode
                        if effective > 2:
                            raise Refused('§4.3.V1')
                        value = [c / 1024 for c in raw] if position else quat(raw)
                        lines.append('key %d %s%s %d %d' % (
                            frame, ' '.join(f64(c) for c in value),
                            '' if position else ' ' + ' '.join(map(str, raw)), effective, mode))
                r.pad()
            if len(r.data) - r.pos >= 4:
                count = r.get('I')
                if count > 65535:
                    raise Refused('§4.3.C3')
                kept = set()
                for i in range(count):
                    name = r.string()
                    start, end, flags = r.get('IIB')
                    r.pad()
                    if not name:
                        raise Refused('§4.3.C6')
                    raw = (start, end, flags)
                    if end < start:
                        warnings.append('§4.3.C4')
                        end = start
                    if end >= total:
                        warnings.append('§4.3.C5')
                        end = total - 1
                        start = min(start, end)
                    if flags > 1:
                        warnings.append('§4.3.C8')
                        flags &= 1
                    if name in kept:
                        warnings.append('§4.3.C7')
                        continue
                    kept.add(name)
                    lines.append('clip %s %d %d %d %d %d %d' % ((name.hex(), start, end, flags) + raw))
    elements = {'edge': ne, 'side': ns, 'corner': nc, 'loop': loops}
    present = {}
    for d in DOMAINS:
        names = {}
        for _ in range(h[d + '_attr']):
            name = r.string()
            if not name:
                raise Refused('§4.3.A2')
            tag = r.get('I')
            if tag not in COMPONENTS:
                raise Refused('§4.3.10')
            if name in names:
                raise Refused('§4.3.A3')
            n = elements[d]
            if tag in (1, 2, 7):
                values = [str(v) for v in (r.get('I') for _ in range(n * COMPONENTS[tag]))]
            elif tag in (3, 4, 5, 6):
                values = [r.take(4).hex() for _ in range(n * COMPONENTS[tag])]
            elif tag == 8:
                bits = r.take((n + 7) // 8)
                r.pad()
                values = [str(bits[i // 8] >> (i % 8) & 1) for i in range(n)]
            elif tag == 9:
                values = [f32(r.get('h') / 4096) for _ in range(2 * n)]
            elif tag == 11:
                pairs = [r.get('hh') for _ in range(n)]
                values = [f32(c) for u, v in pairs for c in oct_decode(u, v)]
                values += ['raw'] + ['%d %d' % p for p in pairs]
            else:
                values = [str(r.get('B')) for _ in range(4 * n)]
            names[name] = (tag, values)
            if not any(b[0] == d and b[1].encode() == name for b in BUILT_IN):
                warnings.append('not built-in')
            lines.append('attr %s %s %d' % (d, name.hex(), tag) + ''.join(' ' + v for v in values))
        for domain, builtin, pinned, clause in BUILT_IN:
            if domain == d and builtin.encode() in names and names[builtin.encode()][0] != pinned:
                raise Refused(clause)
        if d == 'side' and b'material' in names:
            if any(int(v) >= h['material_count'] for v in names[b'material'][1]):
                raise Refused('§4.3.A5')
        present[d] = names
    weights, indices = present['corner'].get(b'Bone Weights'), present['corner'].get(b'Bone Indices')
    if indices and any(int(v) >= nb for v in indices[1]):
        raise Refused('§4.3.B5')
    if nb and (weights is None) != (indices is None):
        raise Refused('§4.3.B6')
    if weights:
        w = [int(v) for v in weights[1]]
        if any(sum(w[i:i + 4]) != 255 for i in range(0, len(w), 4)):
            warnings.append('weights')
    if r.pos != len(r.data):
        raise Refused('§4.3.9')
    return lines + ['warning ' + w for w in warnings]


# ----------------------------------------------------------------------------- fixtures

def tri():
    """One triangle: corners 0, 1, 2 and edges (0,1), (1,2), (0,2)."""
    return dict(corners=[(0, 0, 0), (1024, 0, 0), (0, 1024, 0)], edges=[(0, 1), (1, 2), (0, 2)],
                sides=[(3, [0, 1, 2])])


def quad():
    return dict(corners=[(0, 0, 0), (1024, 0, 0), (1024, 1024, 0), (0, 1024, 0)],
                edges=[(0, 1), (1, 2), (2, 3), (0, 3)], sides=[(4, [0, 1, 2, 3])])


def with_(base, **fields):
    out = dict(base)
    out.update(fields)
    return out


BONE = dict(name=b'root', parent=255, t=(0, 0, 0), q=(32767, 0, 0, 0), length=1024)
IDLE = ((0, 0, []), (0, 0, []))  # a track with no keys


def rigged(animation=None, attrs=None, bones=None):
    """A triangle with one bone, skinned; `animation` as for make_file."""
    base = with_(tri(), bones=bones or [BONE],
                 attrs=attrs or {'corner': [(b'Bone Weights', 12, [255, 0, 0, 0] * 3),
                                            (b'Bone Indices', 13, [0] * 12)]})
    if animation is not None:
        base['animation'] = animation
    return base


def clips(*cs, total=8):
    return rigged(dict(total=total, rate=24, tracks=[IDLE], clips=list(cs)))


def track_anim(t=None, r=None, total=10):
    return rigged(dict(total=total, rate=30, tracks=[(t or (0, 0, []), r or (0, 0, []))], clips=[]))


def full():
    """Every section: materials, a quad and a triangle, every built-in attribute, others, a
    two-bone skeleton, an animation with odd reserved bytes and default modes, and clips."""
    m = dict(materials=[b'stone', 'lichen \u00e9'.encode()],
             corners=[(0, 0, 0), (1024, 0, 0), (1024, 1024, 0), (0, 1024, 0), (512, 512, 2048)],
             edges=[(0, 1), (1, 2), (2, 3), (0, 3), (2, 4), (3, 4)],
             sides=[(4, [0, 1, 2, 3]), (3, [2, 4, 5])])
    m['bones'] = [BONE, dict(name=b'arm', parent=0, t=(100, -200, 300), q=(23170, 0, 23170, 0), length=700)]
    m['animation'] = dict(total=40, rate=24, tracks=[
        ((1, 7, [(0, (1, 2, 3), 255), (10, (-4, 5, -6), 2)]), (2, 0, [(3, (32767, 0, 0, 0), 0)])),
        ((2, 0, []), (0, 9, [(0, (0, 32767, 0, 0), 255), (39, (-16384, 16384, 16384, 16384), 1)]))],
        clips=[(b'walk', 0, 20, 1), (b'run', 21, 39, 0)])
    m['attrs'] = {
        'edge': [(b'sharp', 8, [1, 0, 1, 0, 0, 1]), (b'seam', 8, [0, 1, 0, 0, 1, 0]), (b'crease', 3, [0.5] * 6)],
        'side': [(b'material', 2, [0, 1]), (b'smooth', 8, [1, 0]), (b'lod', 7, [1, 2, 3, 4, 5, 6, 7, 8]),
                 (b'flag', 1, [0, 4294967295])],
        'corner': [(b'Bone Weights', 12, [255, 0, 0, 0, 128, 127, 0, 0] * 2 + [255, 0, 0, 0]),
                   (b'Bone Indices', 13, [0, 0, 0, 0, 0, 1, 0, 0] * 2 + [1, 0, 0, 0]),
                   (b'rest', 5, [0.25, -1.5, 3e-8] * 5)],
        'loop': [(b'UV', 9, [0, 0, 4096, 0, 4096, 4096, 0, 4096, -32768, 32767, 1, -1, 2048, 2048]),
                 (b'Color', 10, list(range(28))),
                 (b'Custom Normal', 11, [0, 0, 32767, 0, 0, 32767, -32768, -32768, 12000, -5000, 32767, 32767,
                                         -1, 1]),
                 (b'tangent', 6, [1, 0, 0, 1] * 7), (b'st', 4, [0.5, 0.25] * 7)],
    }
    return m


CASES = {
    # accepted files
    'empty': {},
    'triangle': tri(),
    'full': full(),
    'bones_without_animation': rigged(),
    'no_clip_section': rigged(dict(total=5, rate=24, tracks=[IDLE], clips=None),
                              attrs={'corner': []}, bones=[BONE]),
    'mode_255_constant': track_anim(t=(2, 0, [(4, (1, 1, 1), 255)])),
    'bom_stripped_material': with_(tri(), materials=[b'\xef\xbb\xbfstone']),
    # warnings
    'frame_rate_300': rigged(dict(total=8, rate=300, tracks=[IDLE], clips=[])),
    'clip_start_after_end': clips((b'jump', 10, 5, 0)),
    'clip_reserved_flags': clips((b'idle', 0, 3, 0x82)),
    'clip_duplicate_name': clips((b'idle', 0, 3, 1), (b'idle', 9, 9, 0x10)),
    'not_built_in': with_(tri(), attrs={'edge': [(b'UV', 9, [1, 2] * 3)], 'loop': [(b'weight', 3, [1.0] * 3)]}),
    'weights_not_255': rigged(attrs={'corner': [
        (b'Bone Weights', 12, [255, 0, 0, 0] * 3 + [100, 100, 50, 0] + [1, 0, 0, 0]),
        (b'Bone Indices', 13, [0] * 20)]}, bones=[BONE]) | dict(
        corners=[(0, 0, 0), (1024, 0, 0), (0, 1024, 0), (5, 5, 5), (6, 6, 6)]),
    # refusals
    'three_bytes': dict(cut=3),
    'magic_latin1': dict(magic=b'QES\xe9'),
    'magic_escapes': dict(magic=b'"\\\n\x01'),
    'version_1': dict(version=1),
    'version_2': dict(version=2),
    'version_3': dict(version=3),
    'version_5': dict(version=5),
    'flags': dict(flags=0x10),
    'corner_count_and_bone_count': dict(header=dict(corner_count=70000, bone_count=300)),
    'side_count': dict(header=dict(side_count=65536)),
    'bone_count': dict(header=dict(bone_count=300)),
    'corner_attr_without_bones': dict(header=dict(corner_attr=1)),
    'material_empty': dict(materials=[b'stone', b'']),
    'material_only_bom': dict(materials=[b'\xef\xbb\xbf']),
    'material_not_utf8': dict(materials=[b'st\xc3one']),
    'material_past_end': dict(materials=[b'stone'], cut=48 + 6),
    'edge_not_canonical': dict(corners=[(0, 0, 0)] * 6, edges=[(0, 1), (5, 5)]),
    'edge_out_of_range': dict(corners=[(0, 0, 0)] * 9, edges=[(2, 9)]),
    'side_kind_5': with_(tri(), sides=[(3, [0, 1, 2]), (5, [0, 1, 2, 0, 1])]),
    'side_edge_out_of_range': with_(tri(), sides=[(3, [0, 1, 3])]),
    'quad_three_corners': with_(quad(), sides=[(4, [0, 1, 0, 1])]),
    'triangle_open_cycle': with_(tri(), edges=[(0, 1), (1, 2), (0, 2), (0, 1)], sides=[(3, [0, 3, 1])]),
    'quad_open_cycle': with_(quad(), sides=[(4, [0, 2, 1, 3])]),
    'bone_empty_name': rigged(bones=[dict(BONE, name=b'')]),
    'bone_parent_self': rigged(bones=[dict(BONE, parent=0)]),
    'bone_parent_later': rigged(bones=[BONE, dict(BONE, name=b'b', parent=2), dict(BONE, name=b'c')]),
    'total_frames_70000': rigged(dict(total=70000, rate=24, tracks=[IDLE], clips=[])),
    'frame_rate_0': rigged(dict(total=8, rate=0, tracks=[IDLE], clips=[])),
    'default_mode_3': track_anim(r=(3, 0, [])),
    'key_frame_past_end': track_anim(t=(0, 0, [(2, (0, 0, 0), 0), (10, (0, 0, 0), 0)])),
    'key_frame_not_after': track_anim(r=(0, 0, [(2, (32767, 0, 0, 0), 0), (2, (32767, 0, 0, 0), 0)])),
    'key_mode_3': track_anim(t=(1, 0, [(0, (0, 0, 0), 255), (1, (0, 0, 0), 3)])),
    'clip_count': rigged(dict(total=8, rate=24, tracks=[IDLE], clips=[], clip_count=65536)),
    'clip_empty_name': clips((b'a', 0, 1, 0), (b'', 0, 1, 0)),
    'tracks_then_stray_bytes': rigged(dict(total=5, rate=24, tracks=[IDLE], clips=None),
                                      attrs={'corner': []}, bones=[BONE]) | dict(extra=b'\0\0\0'),
    'attribute_empty_name': with_(tri(), attrs={'side': [(b'x', 1, [0]), (b'', 1, [0])]}),
    'attribute_tag_0': with_(tri(), attrs={'loop': [(b'weird', 0, [])]}),
    'attribute_tag_14': with_(tri(), attrs={'edge': [(b'weird', 14, [])]}),
    'attribute_duplicate': with_(tri(), attrs={'loop': [(b'UV', 9, [0] * 6), (b'UV', 9, [0] * 6)]}),
    'sharp_as_int': with_(tri(), attrs={'edge': [(b'sharp', 2, [0, 1, 0])]}),
    'seam_as_bool': with_(tri(), attrs={'edge': [(b'seam', 1, [0, 1, 0])]}),
    'material_as_float': with_(tri(), materials=[b'm'], attrs={'side': [(b'material', 3, [0.0])]}),
    'smooth_as_int': with_(tri(), attrs={'side': [(b'smooth', 2, [1])]}),
    'weights_as_color': rigged(attrs={'corner': [(b'Bone Weights', 10, [255, 0, 0, 0] * 3)]}),
    'indices_as_weights': rigged(attrs={'corner': [(b'Bone Weights', 12, [255, 0, 0, 0] * 3),
                                                   (b'Bone Indices', 12, [0] * 12)]}),
    'uv_as_vec2': with_(tri(), attrs={'loop': [(b'UV', 4, [0.0] * 6)]}),
    'color_as_ivec4': with_(tri(), attrs={'loop': [(b'Color', 7, [0] * 12)]}),
    'normal_as_vec3': with_(tri(), attrs={'loop': [(b'Custom Normal', 5, [0.0] * 9)]}),
    'material_out_of_range': with_(quad(), sides=[(3, [0, 1, 4]), (3, [2, 3, 4])],
                                   edges=[(0, 1), (1, 2), (2, 3), (0, 3), (0, 2)], materials=[b'a', b'b'],
                                   attrs={'side': [(b'material', 2, [1, 2])]}),
    'material_without_materials': with_(tri(), attrs={'side': [(b'material', 2, [0])]}),
    'bone_index_out_of_range': rigged(attrs={'corner': [(b'Bone Weights', 12, [255, 0, 0, 0] * 3),
                                                        (b'Bone Indices', 13, [0] * 9 + [0, 0, 1])]}),
    'weights_without_indices': rigged(attrs={'corner': [(b'Bone Weights', 12, [255, 0, 0, 0] * 3)]}),
    'indices_without_weights': rigged(attrs={'corner': [(b'Bone Indices', 13, [0] * 12)]}),
    'trailing_zero': with_(tri(), extra=b'\0'),
    'triangle_cut': with_(tri(), cut=85),
    'attribute_counts_huge': dict(header=dict(edge_attr=4000000000)),
    'payload_past_end': with_(tri(), attrs={'loop': [(b'Color', 10, [1] * 12)]}, cut=86 + 16 + 7),
}


def main(argv):
    if argv[1] == 'fixtures':
        os.makedirs(argv[2], exist_ok=True)
        for name, m in CASES.items():
            with open(os.path.join(argv[2], name + '.qesh'), 'wb') as f:
                f.write(make_file(m))
    elif argv[1] == 'parse':
        for path in argv[2:]:
            print('file ' + os.path.basename(path))
            try:
                for line in parse(open(path, 'rb').read()):
                    print(line)
            except Refused as e:
                print('refused ' + str(e))
    elif argv[1] == 'normals':
        import numpy as np
        v = np.fromfile(argv[2], dtype='<f8').reshape(-1, 3)
        x, y, z = v[:, 0], v[:, 1], v[:, 2]
        s = np.abs(x) + np.abs(y) + np.abs(z)
        live = s > 0
        with np.errstate(divide='ignore', invalid='ignore'):
            a, b, zs = x / s, y / s, z / s
        fold = live & (zs < 0)
        sa, sb = np.where(a < 0, -1.0, 1.0), np.where(b < 0, -1.0, 1.0)
        a, b = np.where(fold, (1 - np.abs(b)) * sa, a), np.where(fold, (1 - np.abs(a)) * sb, b)

        def q(t):
            t = t * 32767
            r = np.floor(t)
            return np.clip(np.where(t - r >= 0.5, r + 1, r), -32768, 32767)
        pairs = np.where(live[:, None], np.stack([q(a), q(b)], axis=1), 0).astype('<i2')
        da, db = pairs[:, 0] / 32767, pairs[:, 1] / 32767
        dz = 1 - np.abs(da) - np.abs(db)
        neg = dz < 0
        sa, sb = np.where(da < 0, -1.0, 1.0), np.where(db < 0, -1.0, 1.0)
        da, db = np.where(neg, (1 - np.abs(db)) * sa, da), np.where(neg, (1 - np.abs(da)) * sb, db)
        l2 = da * da + db * db + dz * dz
        length = np.sqrt(np.where(l2 > 0, l2, 1))
        normals = np.where((l2 > 0)[:, None], np.stack([da, db, dz], axis=1) / length[:, None], [0, 0, 1])
        with open(argv[3], 'wb') as f:
            f.write(pairs.tobytes())
            f.write(normals.astype('<f4').tobytes())


if __name__ == '__main__':
    main(sys.argv)
