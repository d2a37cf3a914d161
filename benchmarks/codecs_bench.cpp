// Benchmarks of the JPEG, WebP and OpenEXR adapters on the generated 2048 x 2048 photo, beside
// libjpeg-turbo and libwebp called in this process on the same pixels (the pairs the goals use), and
// beside their cjpeg/djpeg and cwebp/dwebp timed as whole processes (start-up and their PNM reading
// or writing included).
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <unistd.h>
#include <webp/encode.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"
#include "vantolin-core/tests/photo_image.h"
#include "vantolin-codecs/codec_set.h"
#include "vantolin-codecs/exr.h"

namespace {

using vantolin::bench::run_tool;

namespace fs = std::filesystem;
namespace codecs = vantolin::codecs;
using vantolin::bench::RgbaImage;
using Bytes = std::vector<std::uint8_t>;

const RgbaImage& photo() {
  static const RgbaImage image = vantolin::bench::photo_like(2048, 2048, 1);
  return image;
}

fs::path work_dir() {
  static const vantolin::bench::ScratchDir dir("vantolin-codecs-bench");
  return dir.path();
}

void write_bytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The photo as the tools read it: P6 for cjpeg, P7 RGBA for cwebp (the same import as ours).
fs::path photo_pnm(bool alpha) {
  const fs::path path = work_dir() / (alpha ? "photo.pam" : "photo.ppm");
  if (fs::exists(path)) return path;
  const RgbaImage& p = photo();
  const std::string head =
      alpha ? "P7\nWIDTH 2048\nHEIGHT 2048\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" : "P6\n2048 2048\n255\n";
  Bytes out(head.begin(), head.end());
  for (std::size_t i = 0; i < p.pixels.size(); i += 4)
    out.insert(out.end(), &p.pixels[i], &p.pixels[i] + (alpha ? 4 : 3));
  write_bytes(path, out);
  return path;
}

Bytes ours(bool webp, bool lossless) {
  const RgbaImage& p = photo();
  return *codecs::encode_jpeg_webp(p.pixels, p.width, p.height, webp, 85, lossless);
}

// One encoded file per kind, written once: the decoders' input, ours and the tools' alike.
fs::path encoded_file(bool webp, bool lossless) {
  const fs::path path = work_dir() / (webp ? (lossless ? "photo-lossless.webp" : "photo-lossy.webp") : "photo.jpg");
  if (!fs::exists(path)) write_bytes(path, ours(webp, lossless));
  return path;
}

void time_tool(benchmark::State& state, const std::vector<std::string>& args) {
  for (auto _ : state) {
    if (!run_tool(args)) {
      state.SkipWithError(("could not run " + args[0]).c_str());
      break;
    }
  }
}

void BM_JpegEncode(benchmark::State& state) {
  const RgbaImage& p = photo();
  for (auto _ : state)
    benchmark::DoNotOptimize(codecs::encode_jpeg_webp(p.pixels, p.width, p.height, false, 85, false));
}

void BM_Cjpeg(benchmark::State& state) {
  const fs::path out = work_dir() / "cjpeg.jpg";
  time_tool(state, {"cjpeg", "-quality", "85", "-outfile", out.string(), photo_pnm(false).string()});
  // The same work: the same file but for the JFIF minor version (byte 12).
  Bytes peer = read_bytes(out);
  if (peer.size() > 12) peer[12] = 2;
  state.counters["same_bytes"] = peer == ours(false, false);
}

// libjpeg-turbo as cjpeg -quality 85 sets it up, from the same RGBA rows, into memory.
Bytes libjpeg_turbo_encode(const RgbaImage& p) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &mem, &size);
  cinfo.image_width = p.width;
  cinfo.image_height = p.height;
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_EXT_RGBA;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 85, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&p.pixels[std::size_t{cinfo.next_scanline} * p.width * 4]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes out(mem, mem + size);
  std::free(mem);
  return out;
}

void BM_LibjpegTurboEncode(benchmark::State& state) {
  Bytes last;
  for (auto _ : state) last = libjpeg_turbo_encode(photo());
  if (last.size() > 12) last[12] = 2;  // the JFIF minor version ours writes
  state.counters["same_bytes"] = last == ours(false, false);
}

void BM_JpegDecode(benchmark::State& state) {
  const Bytes file = read_bytes(encoded_file(false, false));
  for (auto _ : state) benchmark::DoNotOptimize(codecs::decode_jpeg_webp(file, vantolin::core::ImageFormat::Jpeg));
}

void BM_Djpeg(benchmark::State& state) {
  time_tool(state, {"djpeg", "-pnm", "-outfile", "/dev/null", encoded_file(false, false).string()});
}

void BM_WebpEncode(benchmark::State& state) {
  const RgbaImage& p = photo();
  const bool lossless = state.range(0) != 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(codecs::encode_jpeg_webp(p.pixels, p.width, p.height, true, 85, lossless));
}

void BM_Cwebp(benchmark::State& state) {
  const std::string mode = state.range(0) != 0 ? "-lossless" : "-q";
  std::vector<std::string> args = {"cwebp", "-quiet", mode};
  if (state.range(0) == 0) args.push_back("85");
  const fs::path out = work_dir() / "cwebp.webp";
  for (const std::string& a : {photo_pnm(true).string(), std::string("-o"), out.string()}) args.push_back(a);
  time_tool(state, args);
  state.counters["same_bytes"] = read_bytes(out) == ours(true, state.range(0) != 0);
}

// libwebp on the same RGBA pixels with its default settings, at quality 85 or lossless (whose
// one-call form would use quality 70, not the default 75), into memory.
void BM_LibwebpEncode(benchmark::State& state) {
  const RgbaImage& p = photo();
  const bool lossless = state.range(0) != 0;
  Bytes last;
  for (auto _ : state) {
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = lossless ? 1 : 0;
    if (!lossless) config.quality = 85;
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.use_argb = 1;
    picture.width = static_cast<int>(p.width);
    picture.height = static_cast<int>(p.height);
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    const bool done = WebPPictureImportRGBA(&picture, p.pixels.data(), static_cast<int>(p.width * 4)) &&
                      WebPEncode(&config, &picture);
    WebPPictureFree(&picture);
    last.assign(writer.mem, writer.mem + writer.size);
    WebPMemoryWriterClear(&writer);
    if (!done) {
      state.SkipWithError("libwebp failed");
      break;
    }
  }
  state.counters["same_bytes"] = last == ours(true, lossless);
}

void BM_WebpDecode(benchmark::State& state) {
  const Bytes file = read_bytes(encoded_file(true, state.range(0) != 0));
  for (auto _ : state) benchmark::DoNotOptimize(codecs::decode_jpeg_webp(file, vantolin::core::ImageFormat::Webp));
}

void BM_Dwebp(benchmark::State& state) {
  time_tool(state, {"dwebp", "-quiet", encoded_file(true, state.range(0) != 0).string(), "-ppm", "-o", "/dev/null"});
}

// The photo in linear light as floats, for the OpenEXR writer and reader.
const vantolin::core::HdrImage& photo_hdr() {
  static const vantolin::core::HdrImage image = [] {
    const RgbaImage& p = photo();
    vantolin::core::HdrImage h{std::vector<float>(p.pixels.size()), p.width, p.height};
    for (std::size_t i = 0; i < p.pixels.size(); ++i) h.data[i] = std::pow(p.pixels[i] / 255.0f, 2.2f) * 4;
    return h;
  }();
  return image;
}

void BM_ExrWrite(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(codecs::write_exr(photo_hdr()));
}

void BM_ExrRead(benchmark::State& state) {
  const Bytes file = *codecs::write_exr(photo_hdr());
  for (auto _ : state) benchmark::DoNotOptimize(codecs::read_exr(file));
}

// Ours beside the tool's. On a noisy machine: --benchmark_repetitions=9
// --benchmark_enable_random_interleaving=true, and compare the medians.
BENCHMARK(BM_JpegEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibjpegTurboEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Cjpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Djpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WebpEncode)->Arg(0)->Arg(1)->ArgName("lossless")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibwebpEncode)->Arg(0)->Arg(1)->ArgName("lossless")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Cwebp)->Arg(0)->Arg(1)->ArgName("lossless")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WebpDecode)->Arg(0)->Arg(1)->ArgName("lossless")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Dwebp)->Arg(0)->Arg(1)->ArgName("lossless")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExrWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExrRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
