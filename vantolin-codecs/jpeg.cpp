// JPEG through libjpeg-turbo's libjpeg API. libjpeg reports errors by longjmp, so the functions that
// call setjmp hold only plain C data, and every buffer they fill belongs to the caller's frame.
#include "vantolin-codecs/jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

// After <cstdio>: jpeglib.h uses FILE.
#include <jerror.h>
#include <jpeglib.h>

#include "foundation/memory_budget.h"
#include "vantolin-core/image/io/metadata.h"

namespace vantolin::codecs {

namespace {

// libjpeg's error manager with a way back and room for the message.
struct ErrorState {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX + 64];
  bool ended_early;               // the data stopped before the last row (libjpeg fills the rest)
  char warning[JMSG_LENGTH_MAX];  // the first other warning, empty when none
};

[[noreturn]] void error_exit(j_common_ptr cinfo) {
  auto* state = reinterpret_cast<ErrorState*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, state->message);
  std::longjmp(state->jump, 1);
}

// Warnings (corrupt data the library works around) stay out of the program's output; they are
// kept for the caller to say.
void quiet(j_common_ptr) {}

void keep_warning(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages
  auto* state = reinterpret_cast<ErrorState*>(cinfo->err);
  ++cinfo->err->num_warnings;
  if (cinfo->err->msg_code == JWRN_JPEG_EOF) {
    state->ended_early = true;
  } else if (state->warning[0] == '\0') {
    (*cinfo->err->format_message)(cinfo, state->warning);
  }
}

void install_errors(ErrorState& state, jpeg_error_mgr*& slot) {
  slot = jpeg_std_error(&state.mgr);
  state.mgr.error_exit = error_exit;
  state.mgr.output_message = quiet;
  state.mgr.emit_message = keep_warning;
  state.message[0] = '\0';
  state.ended_early = false;
  state.warning[0] = '\0';
}

// The encoder's output, grown with realloc so an error path only has to free it.
struct Destination {
  jpeg_destination_mgr mgr;
  JOCTET* data;
  size_t capacity;
  size_t size;
};

void destination_init(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<Destination*>(cinfo->dest);
  d->mgr.next_output_byte = d->data;
  d->mgr.free_in_buffer = d->capacity;
}

// Called with the buffer full.
boolean destination_grow(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<Destination*>(cinfo->dest);
  const size_t capacity = d->capacity * 2;
  auto* grown = static_cast<JOCTET*>(std::realloc(d->data, capacity));
  if (grown == nullptr) {
    cinfo->err->msg_code = JERR_OUT_OF_MEMORY;
    (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
  }
  d->mgr.next_output_byte = grown + d->capacity;
  d->mgr.free_in_buffer = capacity - d->capacity;
  d->data = grown;
  d->capacity = capacity;
  return TRUE;
}

void destination_term(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<Destination*>(cinfo->dest);
  d->size = d->capacity - d->mgr.free_in_buffer;
}

struct EncodeJob {
  ErrorState error;
  Destination dest;
  const uint8_t* rgba;
  uint32_t width;
  uint32_t height;
  int quality;
};

bool run_encode(EncodeJob& job) {
  jpeg_compress_struct cinfo = {};
  install_errors(job.error, cinfo.err);
  if (setjmp(job.error.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  job.dest.mgr.init_destination = destination_init;
  job.dest.mgr.empty_output_buffer = destination_grow;
  job.dest.mgr.term_destination = destination_term;
  cinfo.dest = &job.dest.mgr;

  cinfo.image_width = job.width;
  cinfo.image_height = job.height;
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_EXT_RGBA;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, job.quality, TRUE);
  cinfo.JFIF_minor_version = 2;
  if (job.quality >= 90) {
    cinfo.comp_info[0].h_samp_factor = 1;
    cinfo.comp_info[0].v_samp_factor = 1;
  }
  jpeg_start_compress(&cinfo, TRUE);
  JSAMPROW rows[16];
  const size_t stride = size_t{job.width} * 4;
  while (cinfo.next_scanline < cinfo.image_height) {
    const JDIMENSION n = std::min<JDIMENSION>(16, cinfo.image_height - cinfo.next_scanline);
    for (JDIMENSION i = 0; i < n; ++i) {
      // libjpeg only reads its input rows.
      rows[i] = const_cast<JSAMPROW>(job.rgba + (cinfo.next_scanline + i) * stride);
    }
    jpeg_write_scanlines(&cinfo, rows, n);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

struct DecodeJob {
  ErrorState error;
  jpeg_progress_mgr progress;
  const uint8_t* bytes;
  size_t size;
  std::vector<uint8_t>* pixels;  // the caller's, so no C++ object lives in the frame longjmp leaves
  uint32_t width;
  uint32_t height;
  bool cmyk;
  bool no_room;  // the message says how much memory the pixels need
};

// A crafted progressive file can hold thousands of scans, each a pass over the whole image.
void scan_limit(j_common_ptr cinfo) {
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= kJpegMaxScans) return;
  auto* state = reinterpret_cast<ErrorState*>(cinfo->err);
  std::snprintf(state->message, sizeof state->message, "more than %d scans", kJpegMaxScans);
  std::longjmp(state->jump, 1);
}

// Null when out of memory.
uint8_t* grow(std::vector<uint8_t>& pixels, size_t size) noexcept {
  try {
    pixels.resize(size);
    return pixels.data();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// False, with the message, when the pixels cannot fit in the memory that is free. Apart from
// `run_decode`, whose frame longjmp may leave, so that its strings are gone before then.
bool room_for(uint32_t width, uint32_t height, char* message, size_t size) noexcept {
  try {
    const std::string what = "A " + std::to_string(width) + "×" + std::to_string(height) + " JPEG";
    const core::Result<void> room = core::check_memory_for(uint64_t{width} * height * 4, what);
    if (room) return true;
    std::snprintf(message, size, "%s", room.error().c_str());
  } catch (const std::bad_alloc&) {
    std::snprintf(message, size, "out of memory");
  }
  return false;
}

bool run_decode(DecodeJob& job) {
  jpeg_decompress_struct cinfo = {};
  install_errors(job.error, cinfo.err);
  if (setjmp(job.error.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  job.progress.progress_monitor = scan_limit;
  cinfo.progress = &job.progress;
  jpeg_mem_src(&cinfo, job.bytes, static_cast<unsigned long>(job.size));
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width > kJpegMaxDecodeSide || cinfo.image_height > kJpegMaxDecodeSide) {
    std::snprintf(job.error.message, sizeof job.error.message, "%u×%u is more than %u pixels a side",
                  static_cast<unsigned>(cinfo.image_width), static_cast<unsigned>(cinfo.image_height),
                  static_cast<unsigned>(kJpegMaxDecodeSide));
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // libjpeg gives no RGBA from four-component sources: those come out as CMYK, converted after.
  job.cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = job.cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  job.width = cinfo.output_width;
  job.height = cinfo.output_height;
  const size_t stride = size_t{cinfo.output_width} * 4;
  uint8_t* pixels = nullptr;
  if (!room_for(job.width, job.height, job.error.message, sizeof job.error.message)) {
    job.no_room = true;
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  if (stride * cinfo.output_height > 0) {
    pixels = grow(*job.pixels, stride * cinfo.output_height);
    if (pixels == nullptr) {
      std::snprintf(job.error.message, sizeof job.error.message, "out of memory");
      jpeg_destroy_decompress(&cinfo);
      return false;
    }
  }
  JSAMPROW rows[16];
  while (cinfo.output_scanline < cinfo.output_height) {
    const JDIMENSION n = std::min<JDIMENSION>(16, cinfo.output_height - cinfo.output_scanline);
    for (JDIMENSION i = 0; i < n; ++i) rows[i] = pixels + (cinfo.output_scanline + i) * stride;
    jpeg_read_scanlines(&cinfo, rows, n);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// Adobe applications store CMYK inverted (255 is no ink), and that is what the encoders write.
void cmyk_to_rgba(std::vector<uint8_t>& pixels) {
  for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
    const unsigned k = pixels[i + 3];
    for (size_t c = 0; c < 3; ++c) pixels[i + c] = static_cast<uint8_t>((pixels[i + c] * k + 127) / 255);
    pixels[i + 3] = 255;
  }
}

}  // namespace

core::Result<std::vector<uint8_t>> encode_jpeg(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                               int quality) {
  EncodeJob job = {};
  job.rgba = rgba.data();
  job.width = width;
  job.height = height;
  job.quality = quality;
  // About half a byte a pixel; the destination doubles when that is not enough.
  job.dest.capacity = static_cast<size_t>(std::clamp<uint64_t>(uint64_t{width} * height / 2, 16384, 1u << 26));
  job.dest.data = static_cast<JOCTET*>(std::malloc(job.dest.capacity));
  if (job.dest.data == nullptr) return core::fail("JPEG encode: out of memory");
  const bool done = run_encode(job);
  if (!done) {
    std::free(job.dest.data);
    return core::fail(std::string("JPEG encode: ") + job.error.message);
  }
  std::vector<uint8_t> out;
  try {
    out.assign(job.dest.data, job.dest.data + job.dest.size);
  } catch (const std::bad_alloc&) {
    std::free(job.dest.data);
    return core::fail("JPEG encode: out of memory");
  }
  std::free(job.dest.data);
  if (auto stripped = core::strip_jpeg_metadata(out)) return std::move(*stripped);
  return out;
}

core::Result<core::RgbaPixels> decode_jpeg(std::span<const uint8_t> bytes) {
  core::RgbaPixels out;
  DecodeJob job = {};
  job.bytes = bytes.data();
  job.size = bytes.size();
  job.pixels = &out.rgba;
  if (!run_decode(job)) {
    if (job.no_room) return core::fail(job.error.message);
    return core::fail(std::string("Not a JPEG this build can decode (") + job.error.message + ").");
  }
  if (job.width == 0 || job.height == 0) return core::fail("Not a JPEG this build can decode (no size).");
  if (job.cmyk) cmyk_to_rgba(out.rgba);
  out.width = job.width;
  out.height = job.height;
  if (job.error.ended_early)
    out.warnings.push_back("the file ends early (Premature end of JPEG file); whatever is missing shows grey.");
  else if (job.error.warning[0] != '\0')
    out.warnings.push_back(std::string("its data is damaged (") + job.error.warning + "); shown as libjpeg read it.");
  return out;
}

}  // namespace vantolin::codecs
