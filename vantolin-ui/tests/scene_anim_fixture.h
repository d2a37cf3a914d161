// A skinned, animated QESH strip with three clips, and a one-mesh bundle around it, for the Scenes key and
// playback tests.
#pragma once

#include <cmath>
#include <string>

#include "qesh/model.h"
#include "qesh/writer.h"
#include "vantolin-core/tests/qesh_model_builder.h"
#include "vantolin-ui/tests/scene_fixtures.h"

namespace vantolin::ui::testing {

inline qesh::QeshClip anim_clip(std::string name, std::uint32_t start, std::uint32_t end, bool loops) {
  qesh::QeshClip clip;
  clip.name = std::move(name);
  clip.startFrame = start;
  clip.endFrame = end;
  clip.flags = loops ? 1 : 0;
  return clip;
}

// Three bones in a chain over a strip of quads weighted between them; 60 frames at 30 fps: the root slides
// along X at a steady pace (a straight line of keys), the middle bone sways about Z (a curve) and the tip
// stays (a constant channel). Clips: "idle" 0–19 loops, "walk" 20–39 loops, "wave" 40–59 holds.
inline qesh::QeshModel skinned_strip_model(bool bone_weights = true, bool skeleton = true) {
  core::testing::QeshBuilder b;
  constexpr int kRows = 4;
  for (int i = 0; i < kRows; ++i) b.corner(0, 0.5f * i, 0), b.corner(0.25f, 0.5f * i, 0);
  for (int i = 0; i + 1 < kRows; ++i) {
    const auto c = static_cast<std::uint16_t>(2 * i);
    b.side(
        {c, static_cast<std::uint16_t>(c + 1), static_cast<std::uint16_t>(c + 3), static_cast<std::uint16_t>(c + 2)});
  }
  b.all_smooth();
  if (bone_weights) {
    std::vector<std::uint8_t> weights, indices;
    for (std::uint32_t c = 0; c < b.m.cornerCount; ++c) {
      const std::uint8_t row = static_cast<std::uint8_t>(c / 2);
      weights.insert(weights.end(),
                     {static_cast<std::uint8_t>(255 - 60 * row), static_cast<std::uint8_t>(60 * row), 0, 0});
      indices.insert(indices.end(),
                     {static_cast<std::uint8_t>(row > 1 ? 1 : 0), static_cast<std::uint8_t>(row > 1 ? 2 : 1), 0, 0});
    }
    b.add(qesh::AttributeDomain::Corner, "Bone Weights", 12, 4, weights);
    b.add(qesh::AttributeDomain::Corner, "Bone Indices", 13, 4, indices);
  }
  qesh::QeshModel m = std::move(b.m);
  if (skeleton) {
    qesh::QeshSkeleton s;
    const char* names[] = {"root", "mid", "tip"};
    for (std::uint8_t i = 0; i < 3; ++i) {
      qesh::QeshBone bone;
      bone.name = names[i];
      bone.parentIndex = i == 0 ? 0xFF : static_cast<std::uint8_t>(i - 1);
      bone.translation = {0, i == 0 ? 0.0 : 0.5, 0};
      s.bones.push_back(bone);
    }
    s.roots = {0};
    m.skeleton = s;
    m.boneCount = 3;
  }
  qesh::QeshAnimation a;
  a.frameRate = 30;
  a.totalFrameCount = 60;
  a.tracks.resize(3);
  for (std::uint16_t f = 0; f < 60; ++f) {
    a.tracks[0].translationKeys.push_back({f, {0.01 * f, 0, 0}, 0, std::nullopt});
    a.tracks[0].rotationKeys.push_back({f, {1, 0, 0, 0}, 0, std::nullopt, std::nullopt});
    const double half = 0.25 * std::sin(f * 0.21);  // half the sway angle, radians
    a.tracks[1].rotationKeys.push_back({f, {std::cos(half), 0, 0, std::sin(half)}, 0, std::nullopt, std::nullopt});
    a.tracks[1].translationKeys.push_back({f, {0, 0, 0.002 * std::sin(f * 0.5)}, 0, std::nullopt});
    a.tracks[2].translationKeys.push_back({f, {0, 0, 0}, 0, std::nullopt});
  }
  m.animation = a;
  m.clips = {anim_clip("idle", 0, 19, true), anim_clip("walk", 20, 39, true), anim_clip("wave", 40, 59, false)};
  return m;
}

inline std::string anim_manifest(const std::string& scene_name = "rig") {
  return R"({"manifestVersion":9,"sceneName":")" + scene_name +
         R"(","assets":{"meshes":[{"id":"strip","file":"strip.qesh"},{"id":"quad","file":"quad.qesh"}],)"
         R"("materials":[],"textures":[]},"nodes":[{"i":0,"n":"quad","type":"mesh","mesh":"quad"},)"
         R"({"i":1,"n":"strip","type":"mesh","mesh":"strip"}],"roots":[0,1]})";
}

// The skinned strip beside a still quad, under `folder`.
inline void put_anim_bundle(FakeHost& host, const std::string& folder) {
  put_file(host, folder + "/scene.json", text_bytes(anim_manifest()));
  put_file(host, folder + "/strip.qesh", qesh::write_qesh(skinned_strip_model()).value());
  put_file(host, folder + "/quad.qesh", quad_qesh());
}

}  // namespace vantolin::ui::testing
