// Playing a QESH animation: time to frame, the pose at a frame, bone and skinning transforms,
// and linear-blend skinned vertices of the mesh's triangle form.
#include "vantolin-core/model/qesh/pose.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "vantolin-core/model/qesh/attribute_values.h"
#include "vantolin-core/model/qesh/channel_sampler.h"

namespace vantolin::core {
namespace {

using Quat = std::array<double, 4>;
using Vec3 = std::array<double, 3>;

// Quaternions hold w first, then x, y, z. With rotate, the product turns a vector by b first and
// then by a, so the operands can't be swapped: {0, 1, 0, 0} times {0, 0, 1, 0} gives {0, 0, 0, 1},
// the other order {0, 0, 0, -1}.
Quat hamilton(const Quat& a, const Quat& b) {
  return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3], a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
          a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1], a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}

// Equals the inverse for unit quaternions only; qesh_skin_transforms relies on bone rotations
// being products of normalised ones.
Quat conjugate(const Quat& q) { return {q[0], -q[1], -q[2], -q[3]}; }

// Unit length, or the identity where the quaternion has no usable length.
Quat unit_or_identity(const Quat& q) {
  const double sq = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
  const double len = std::sqrt(sq);
  // Written as !(sq > 0) so that NaN fails it as well as zero. Squares that overflow give an
  // infinite length and also end as the identity: a component of 1e200 is enough.
  if (!(sq > 0) || !std::isfinite(len)) return {1, 0, 0, 0};
  return {q[0] / len, q[1] / len, q[2] / len, q[3] / len};
}

// Both ends are inclusive. An end before the start is raised to the start, so a range spans at
// least one frame. Without a clip the whole animation is the range and it loops; an empty
// animation gets 0 to 0 instead of subtracting 1 from 0.
ClipRange clip_range(const qesh::QeshAnimation& animation, const qesh::QeshClip* clip) {
  if (clip) return {clip->startFrame, std::max(clip->startFrame, clip->endFrame), (clip->flags & 1) != 0};
  return {0, animation.totalFrameCount == 0 ? 0 : animation.totalFrameCount - 1, true};
}

// A bone is a root if its parent is 0xFF, outside the skeleton or the bone itself. Only after this
// returns false may parentIndex be used as an index.
bool is_root(const qesh::QeshSkeleton& skeleton, std::size_t bone) {
  const std::size_t parent = skeleton.bones[bone].parentIndex;
  return parent == 0xFF || parent >= skeleton.bones.size() || parent == bone;
}

// x and y together, z on its own.
using Pair = double __attribute__((vector_size(16)));
struct Lanes {
  Pair xy;
  double z;
};
// A rotation matrix by columns, the images of the x, y and z axes, with the translation in move.
struct SkinLanes {
  Lanes column[3];
  Lanes move;
};

// Saturating truncation toward zero; negative and NaN give 0.
std::uint64_t bone_index(double v) {
  if (!(v > 0)) return 0;
  // 2 to the 64th: converting a double this large to the integer type is undefined. The saturated
  // result then fails the caller's range test, so that influence is skipped, while 3.9 gives bone
  // 3.
  if (v >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(v);
}

// x, y, z and a spare lane in one register, where the processor has AVX.
using Quad = double __attribute__((vector_size(32), aligned(8)));  // held in plain vectors
struct SkinQuad {
  Quad column[3];
  Quad move;
};

// Skinning with byte weights and indices (weights and indices hold every corner's four), on
// four lanes: the same operations lane by lane as two lanes and one, so the same values.
[[gnu::target("avx")]] void skin_bytes_avx(const SkinLanes* lanes, std::size_t skin_count, const std::uint8_t* weights,
                                           const std::uint8_t* indices, std::uint64_t corner_count,
                                           const double* byte_weight, const QeshTriangleMesh& mesh,
                                           SkinnedVertices& out) {
  // The caller must have checked that the processor has AVX, that weights and indices each hold 4
  // * corner_count bytes, and that out has room for three floats per vertex in both arrays, since
  // none of this is tested here.
  std::vector<SkinQuad> quads(skin_count);
  for (std::size_t i = 0; i < skin_count; ++i) {
    for (int col = 0; col < 3; ++col) {
      const Lanes& l = lanes[i].column[col];
      quads[i].column[col] = Quad{l.xy[0], l.xy[1], l.z, 0};
    }
    quads[i].move = Quad{lanes[i].move.xy[0], lanes[i].move.xy[1], lanes[i].move.z, 0};
  }
  const std::size_t vertices = mesh.vertexCorners.size();
  // In blocks: the blends of a block first, then their normals' lengths and divisions, so that
  // those long waits overlap rather than holding up each vertex's blend.
  constexpr std::size_t kBlock = 64;
  Quad P[kBlock], N[kBlock];
  for (std::size_t first = 0; first < vertices; first += kBlock) {
    // The last block may be short: 130 vertices go as 64, 64 and 2.
    const std::size_t count = std::min(kBlock, vertices - first);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t v = first + i;
      const double p0 = mesh.positions[3 * v], p1 = mesh.positions[3 * v + 1], p2 = mesh.positions[3 * v + 2];
      const double n0 = mesh.normals[3 * v], n1 = mesh.normals[3 * v + 1], n2 = mesh.normals[3 * v + 2];
      const std::uint64_t c = mesh.vertexCorners[v];
      Quad p = {0, 0, 0, 0}, n = {0, 0, 0, 0};
      // A corner in range blends up to four bones; a vertex whose corner is out of range follows
      // bone 0 at full weight; with no skins the mesh's own values pass through.
      if (c < corner_count) {
        for (std::uint64_t k = 0; k < 4; ++k) {
          const double w = byte_weight[weights[4 * c + k]];
          // An unused slot is dropped before its bone index is looked at, so the index there may
          // be anything.
          if (w == 0) continue;
          const std::uint64_t bone = indices[4 * c + k];
          // A bone without a skin adds nothing, and its weight isn't shared out among the others.
          if (bone >= skin_count) continue;
          const SkinQuad& s = quads[bone];
          // The order of these additions must match turn_xy and turn_z plus move: floating-point
          // sums depend on their order, and both paths are meant to give equal values.
          p += w * (((s.column[0] * p0) + (s.column[1] * p1)) + (s.column[2] * p2) + s.move);
          n += w * (((s.column[0] * n0) + (s.column[1] * n1)) + (s.column[2] * n2));
        }
      } else if (skin_count > 0) {
        const SkinQuad& s = quads[0];
        p = ((s.column[0] * p0) + (s.column[1] * p1)) + (s.column[2] * p2) + s.move;
        n = ((s.column[0] * n0) + (s.column[1] * n1)) + (s.column[2] * n2);
      } else {
        p = Quad{p0, p1, p2, 0}, n = Quad{n0, n1, n2, 0};
      }
      P[i] = p, N[i] = n;
    }
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t v = first + i;
      Quad n = N[i];
      const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      // Blended normals can cancel out, or have no contributing bone at all; dividing by such a
      // length would give NaN or noise, so the mesh's unskinned normal is used. A NaN length fails
      // the test too.
      if (len > 1e-12) {
        n /= len;
      } else {
        n = Quad{mesh.normals[3 * v], mesh.normals[3 * v + 1], mesh.normals[3 * v + 2], 0};
      }
      float* to = &out.positions[3 * v];
      to[0] = static_cast<float>(P[i][0]), to[1] = static_cast<float>(P[i][1]), to[2] = static_cast<float>(P[i][2]);
      to = &out.normals[3 * v];
      to[0] = static_cast<float>(n[0]), to[1] = static_cast<float>(n[1]), to[2] = static_cast<float>(n[2]);
    }
  }
}

}  // namespace

std::array<double, 3> rotate(const std::array<double, 4>& q, const std::array<double, 3>& v) {
  const double w = q[0], x = q[1], y = q[2], z = q[3];
  // t is twice the cross product of the quaternion's x, y, z with v; the result is v + w * t plus
  // the cross product of x, y, z with t. This is a pure rotation for unit q only. For q = {0, 0,
  // 0, 1} and v = {1, 0, 0}, t is {0, 2, 0} and the result {-1, 0, 0}, a half turn about z.
  const Vec3 t = {2 * (y * v[2] - z * v[1]), 2 * (z * v[0] - x * v[2]), 2 * (x * v[1] - y * v[0])};
  return {v[0] + w * t[0] + (y * t[2] - z * t[1]), v[1] + w * t[1] + (z * t[0] - x * t[2]),
          v[2] + w * t[2] + (x * t[1] - y * t[0])};
}

// Applies b first, then a, so a parent goes on the left. If a is a half turn about z with a move
// of {1, 0, 0} and b moves by {2, 0, 0}, the combined move is {-1, 0, 0}.
QeshTransform compose(const QeshTransform& a, const QeshTransform& b) {
  const Vec3 r = rotate(a.rotation, b.translation);
  return {hamilton(a.rotation, b.rotation),
          {a.translation[0] + r[0], a.translation[1] + r[1], a.translation[2] + r[2]}};
}

double qesh_frame_at_time(const qesh::QeshAnimation& animation, const qesh::QeshClip* clip, double seconds) {
  if (animation.frameRate == 0 || animation.totalFrameCount == 0) return 0;
  // Returned early because std::max(0.0, NaN) below gives 0, which would turn an unknown time into
  // the first frame of a non-looping clip.
  if (std::isnan(seconds)) return seconds;
  const ClipRange range = clip_range(animation, clip);
  // Counts both ends: frames 10 to 19 are 10 frames.
  const double frames = static_cast<double>(range.end) - static_cast<double>(range.start) + 1;
  const double rate = animation.frameRate;
  double local;
  if (range.looping) {
    const double period = frames / rate;
    double t = std::fmod(seconds, period);
    // fmod keeps the sign of its first argument, so negative times need a period added. For frames
    // 10 to 19 at 10 per second the period is 1 s: 2.5 s gives frame 15 and -0.25 s gives 17.5. A
    // loop can also land between 19 and 20, past its last frame.
    if (t < 0) t += period;
    local = t * rate;
  } else {
    // Holds the first frame before time 0 and the last after the end: with those same frames, 3 s
    // gives local 9 and so frame 19.
    local = std::min(frames - 1, std::max(0.0, seconds * rate));
  }
  const double last = static_cast<double>(animation.totalFrameCount) - 1;
  // A clip may reach beyond the animation, so the result is limited to the animation's own frames.
  return std::min(std::max(range.start + local, 0.0), last);
}

std::vector<QeshTransform> sample_qesh_pose(const qesh::QeshAnimation& animation, const qesh::QeshClip* clip,
                                            double frame) {
  // The range must come from the same clip that gave the frame in qesh_frame_at_time.
  const ClipRange range = clip_range(animation, clip);
  std::vector<QeshTransform> pose;
  pose.reserve(animation.tracks.size());
  for (const qesh::QeshTrack& track : animation.tracks) {
    const detail::ChannelValue t = detail::sample_channel(detail::TranslationKeys{track.translationKeys}, range, frame);
    const detail::ChannelValue r = detail::sample_channel(detail::RotationKeys{track.rotationKeys}, range, frame);
    // One transform per track, in track order; qesh_bone_transforms matches them to bones by that
    // position. Rotations are stored as sampled and made unit length there.
    pose.push_back({r, {t[0], t[1], t[2]}});
  }
  return pose;
}

std::vector<QeshTransform> qesh_bone_transforms(const qesh::QeshSkeleton& skeleton,
                                                std::span<const QeshTransform> pose) {
  const std::size_t count = skeleton.bones.size();
  std::vector<QeshTransform> world(count);
  std::vector<std::uint8_t> computed(count, 0), in_chain(count, 0);
  std::vector<std::size_t> chain;
  for (std::size_t j = 0; j < count; ++j) {
    if (computed[j]) continue;
    chain.clear();
    // Climbs from bone j until it meets a root, a parent already done, or a parent already in this
    // chain, so bones may be stored in any order and a cycle of parents still ends the walk.
    for (std::size_t bone = j;;) {
      chain.push_back(bone);
      in_chain[bone] = 1;
      if (is_root(skeleton, bone)) break;
      const std::size_t parent = skeleton.bones[bone].parentIndex;
      if (computed[parent] || in_chain[parent]) break;
      bone = parent;
    }
    // Runs from the topmost bone down, so that a parent's world transform exists before its child
    // needs it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      const std::size_t b = *it;
      const qesh::QeshBone& bone = skeleton.bones[b];
      const QeshTransform bind{unit_or_identity(bone.rotation), bone.translation};
      QeshTransform value;
      // Bones beyond the end of the pose keep the default transform; an empty pose leaves them all
      // so.
      if (b < pose.size()) value = {unit_or_identity(pose[b].rotation), pose[b].translation};
      // The pose value acts inside the bone's bind frame, as an offset from the bind transform,
      // not a replacement for it.
      const QeshTransform local = compose(bind, value);
      const std::size_t parent = bone.parentIndex;
      // The parent can be uncomputed here only in a cycle, whose topmost bone is then treated as a
      // root. If bones 0 and 1 name each other, the chain is 0, 1; bone 1 is placed by its local
      // transform alone and bone 0 relative to it.
      world[b] = !is_root(skeleton, b) && computed[parent] ? compose(world[parent], local) : local;
      computed[b] = 1;
    }
    for (const std::size_t b : chain) in_chain[b] = 0;
  }
  return world;
}

std::vector<QeshTransform> qesh_skin_transforms(const qesh::QeshSkeleton& skeleton,
                                                std::span<const QeshTransform> pose) {
  const std::vector<QeshTransform> bind = qesh_bone_transforms(skeleton, {});
  const std::vector<QeshTransform> current = qesh_bone_transforms(skeleton, pose);
  std::vector<QeshTransform> skins(std::min(bind.size(), current.size()));
  for (std::size_t i = 0; i < skins.size(); ++i) {
    const Quat inverse = conjugate(bind[i].rotation);
    // The skin is the current transform after the inverse of the bind one, taking a rest vertex
    // into the bone's frame and out again at its new place. With identity rotations, a bone bound
    // at {0, 1, 0} and now at {0, 3, 0} gives a move of {0, 2, 0}.
    const Vec3 moved = rotate(current[i].rotation, rotate(inverse, bind[i].translation));
    skins[i] = {hamilton(current[i].rotation, inverse),
                {current[i].translation[0] - moved[0], current[i].translation[1] - moved[1],
                 current[i].translation[2] - moved[2]}};
  }
  return skins;
}

std::optional<SkinnedVertices> skin_qesh_mesh(const qesh::QeshModel& model, const QeshTriangleMesh& mesh,
                                              std::span<const QeshTransform> skins) {
  const qesh::QeshAttribute* weights_attr = model.cornerAttributes.get("Bone Weights");
  if (!weights_attr) return std::nullopt;
  const qesh::QeshAttribute* indices_attr = model.cornerAttributes.get("Bone Indices");
  if (!indices_attr) return std::nullopt;
  const std::size_t vertices = mesh.positions.size() / 3;
  // The loops below index normals and vertexCorners by vertex without further tests, so arrays of
  // differing length are refused here.
  if (mesh.vertexCorners.size() != vertices || mesh.normals.size() != 3 * vertices) return std::nullopt;
  const QeshValues weights = qesh_values(weights_attr), indices = qesh_values(indices_attr);
  // Each skin's rotation as a matrix (the same rotation, for unit quaternions, at a third of
  // the work per vertex), held by columns beside its translation so that the three components
  // go through together, each summed in the same order as one at a time.
  std::vector<SkinLanes> lanes(skins.size());
  for (std::size_t i = 0; i < skins.size(); ++i) {
    const Quat& q = skins[i].rotation;
    for (int col = 0; col < 3; ++col) {
      const Vec3 axis = {col == 0 ? 1.0 : 0.0, col == 1 ? 1.0 : 0.0, col == 2 ? 1.0 : 0.0};
      // Rotating the three unit axes gives the matrix columns, since a rotated vector is the sum
      // of its components times those images.
      const Vec3 image = rotate(q, axis);
      lanes[i].column[col] = Lanes{Pair{image[0], image[1]}, image[2]};
    }
    lanes[i].move = Lanes{Pair{skins[i].translation[0], skins[i].translation[1]}, skins[i].translation[2]};
  }
  // Rotation only: positions add move afterwards, normals must not, being directions.
  const auto turn_xy = [](const SkinLanes& s, const double* v) {
    return s.column[0].xy * v[0] + s.column[1].xy * v[1] + s.column[2].xy * v[2];
  };
  const auto turn_z = [](const SkinLanes& s, const double* v) {
    return s.column[0].z * v[0] + s.column[1].z * v[1] + s.column[2].z * v[2];
  };
  // Stored bytes (the usual form) read straight; anything else through the typed reads.
  const bool bytes =
      weights.u8 && indices.u8 && weights.size >= 4ull * model.cornerCount && indices.size >= 4ull * model.cornerCount;
  double byte_weight[256];
  // Byte 255 gives exactly 1, and only byte 0 gives 0, which the skip tests depend on.
  for (int i = 0; i < 256; ++i) byte_weight[i] = static_cast<double>(i) / 255;

  SkinnedVertices out;
  out.positions.resize(3 * vertices);
  out.normals.resize(3 * vertices);
  // Tested at run time, because AVX instructions would fault on a processor without them; the loop
  // below serves those, as well as attributes not stored as bytes.
  if (bytes && __builtin_cpu_supports("avx")) {
    skin_bytes_avx(lanes.data(), lanes.size(), weights.u8, indices.u8, model.cornerCount, byte_weight, mesh, out);
    return out;
  }
  for (std::size_t v = 0; v < vertices; ++v) {
    const double p[3] = {mesh.positions[3 * v], mesh.positions[3 * v + 1], mesh.positions[3 * v + 2]};
    const double n[3] = {mesh.normals[3 * v], mesh.normals[3 * v + 1], mesh.normals[3 * v + 2]};
    const std::uint64_t c = mesh.vertexCorners[v];
    Pair Pxy = {0, 0}, Nxy = {0, 0};
    double Pz = 0, Nz = 0;
    if (c < model.cornerCount) {
      for (std::uint64_t k = 0; k < 4; ++k) {
        double w;
        std::uint64_t bone;
        if (bytes) {
          w = byte_weight[weights.u8[4 * c + k]];
          if (w == 0) continue;
          bone = indices.u8[4 * c + k];
        } else {
          // Typed weights use the same 0 to 255 scale, so 51 gives 0.2. A missing weight reads as
          // 0 and its slot is skipped.
          w = weights.at_or(4 * c + k, 0) / 255;
          if (w == 0) continue;
          const std::optional<double> stored = indices.at(4 * c + k);
          if (!stored) continue;
          bone = bone_index(*stored);
        }
        if (bone >= lanes.size()) continue;
        const SkinLanes& s = lanes[bone];
        Pxy += w * (turn_xy(s, p) + s.move.xy);
        Pz += w * (turn_z(s, p) + s.move.z);
        Nxy += w * turn_xy(s, n);
        Nz += w * turn_z(s, n);
      }
    } else if (!skins.empty()) {
      // Same three cases as in skin_bytes_avx; a change to either must be made in both, or results
      // would vary by processor.
      Pxy = turn_xy(lanes[0], p) + lanes[0].move.xy;
      Pz = turn_z(lanes[0], p) + lanes[0].move.z;
      Nxy = turn_xy(lanes[0], n);
      Nz = turn_z(lanes[0], n);
    } else {
      Pxy = Pair{p[0], p[1]}, Pz = p[2];
      Nxy = Pair{n[0], n[1]}, Nz = n[2];
    }
    const double len = std::sqrt(Nxy[0] * Nxy[0] + Nxy[1] * Nxy[1] + Nz * Nz);
    if (len > 1e-12) {
      Nxy /= len, Nz /= len;
    } else {
      Nxy = Pair{n[0], n[1]}, Nz = n[2];
    }
    float* to = &out.positions[3 * v];
    to[0] = static_cast<float>(Pxy[0]), to[1] = static_cast<float>(Pxy[1]), to[2] = static_cast<float>(Pz);
    to = &out.normals[3 * v];
    to[0] = static_cast<float>(Nxy[0]), to[1] = static_cast<float>(Nxy[1]), to[2] = static_cast<float>(Nz);
  }
  return out;
}

}  // namespace vantolin::core
