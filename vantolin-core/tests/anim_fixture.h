// Test helper: small glTF binaries built by hand, for the animation reader and writer tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "vantolin-core/model/anim/clip.h"
#include "vantolin-core/common/json/json.h"
#include "vantolin-core/common/json/json_reader.h"
#include "foundation/tests/node_tool.h"

namespace vantolin::core::testing {

inline void put_le32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A GLB with the JSON text (space-padded) and, when `bin` is given, a BIN chunk (zero-padded).
inline std::vector<std::uint8_t> make_glb(std::string_view json, const std::vector<std::uint8_t>* bin = nullptr) {
  std::vector<std::uint8_t> out{'g', 'l', 'T', 'F'};
  put_le32(out, 2);
  put_le32(out, 0);  // total length, set below
  std::string text(json);
  while (text.size() % 4) text.push_back(' ');
  put_le32(out, static_cast<std::uint32_t>(text.size()));
  put_le32(out, 0x4E4F534A);
  out.insert(out.end(), text.begin(), text.end());
  if (bin) {
    std::vector<std::uint8_t> data = *bin;
    while (data.size() % 4) data.push_back(0);
    put_le32(out, static_cast<std::uint32_t>(data.size()));
    put_le32(out, 0x004E4942);
    out.insert(out.end(), data.begin(), data.end());
  }
  const auto total = static_cast<std::uint32_t>(out.size());
  std::memcpy(out.data() + 8, &total, 4);
  return out;
}

inline std::vector<std::uint8_t> make_glb(std::string_view json, const std::vector<std::uint8_t>& bin) {
  return make_glb(json, &bin);
}

// Little-endian values appended one kind at a time.
struct BinBytes {
  std::vector<std::uint8_t> bytes;

  template <class T>
  BinBytes& put(std::initializer_list<T> values) {
    for (T v : values) {
      std::uint8_t raw[sizeof(T)];
      std::memcpy(raw, &v, sizeof(T));
      bytes.insert(bytes.end(), raw, raw + sizeof(T));
    }
    return *this;
  }
  BinBytes& f32(std::initializer_list<float> v) { return put<float>(v); }
  BinBytes& zeros(std::size_t n) {
    bytes.insert(bytes.end(), n, 0);
    return *this;
  }
};

// The root object of a JSON text the test writes itself.
inline JsonObject json_object(std::string_view text) {
  auto parsed = parse_json(text);
  EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error()) << " in " << text;
  if (!parsed.ok() || !parsed->value.if_object()) return {};
  return *parsed->value.if_object();
}

inline std::uint32_t le32_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// The JSON chunk's text of a GLB, trailing padding kept.
inline std::string glb_json_text(const std::vector<std::uint8_t>& glb) {
  const std::uint32_t length = le32_at(glb, 12);
  return std::string(reinterpret_cast<const char*>(glb.data() + 20), length);
}

// Runs `program script in out` on a file of doubles and gives the doubles it wrote; a missing
// program fails the test (scripts/install-deps.sh installs every one used).
inline std::vector<double> run_on_doubles(const std::string& program, const std::string& script_name,
                                          std::string_view script, const std::vector<double>& input) {
  // Named per process: test programs run side by side.
  const std::filesystem::path dir = test_tmp_dir();
  const std::filesystem::path name(script_name);
  const std::string stem = name.stem().string() + "-" + std::to_string(::getpid());
  const std::filesystem::path script_path = dir / (stem + name.extension().string()), in = dir / (stem + ".in"),
                              out = dir / (stem + ".out");
  write_file(script_path, script);
  write_file(in, std::string_view(reinterpret_cast<const char*>(input.data()), input.size() * 8));
  std::filesystem::remove(out);
  const std::string command = program + " '" + script_path.string() + "' '" + in.string() + "' '" + out.string() + "'";
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << command << " failed; scripts/install-deps.sh installs " << program;
  std::ifstream result(out, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(result)), {});
  std::vector<double> values(bytes.size() / 8);
  std::memcpy(values.data(), bytes.data(), values.size() * 8);
  if (status == 0) {
    for (const auto& file : {script_path, in, out}) std::filesystem::remove(file);
  }
  return values;
}

// A track on node `node` (named "bone_{node}"), values key after key.
inline AnimChannel track(TargetPath path, std::vector<double> times, std::vector<double> values, std::uint64_t node = 0,
                         Interpolation interpolation = {Interpolation::Linear{}}) {
  AnimChannel c;
  c.node_name = "bone_" + std::to_string(node);
  c.node = node;
  c.path = std::move(path);
  c.interpolation = std::move(interpolation);
  c.components = c.path.is<TargetPath::Rotation>()                                    ? 4
                 : c.path.is<TargetPath::Weights>() || c.path.is<TargetPath::Other>() ? 1
                                                                                      : 3;
  c.times = std::move(times);
  c.values = std::move(values);
  return c;
}
inline AnimChannel translation(std::vector<double> times, std::vector<double> values, std::uint64_t node = 0) {
  return track({TargetPath::Translation{}}, std::move(times), std::move(values), node);
}
inline AnimChannel rotation(std::vector<double> times, std::vector<double> values, std::uint64_t node = 0) {
  return track({TargetPath::Rotation{}}, std::move(times), std::move(values), node);
}
inline AnimChannel scale(std::vector<double> times, std::vector<double> values, std::uint64_t node = 0) {
  return track({TargetPath::Scale{}}, std::move(times), std::move(values), node);
}
// One number per key.
inline AnimChannel weights(std::vector<double> times, std::vector<double> values, std::uint64_t node = 0) {
  return track({TargetPath::Weights{}}, std::move(times), std::move(values), node);
}

}  // namespace vantolin::core::testing
