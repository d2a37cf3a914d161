// Data URIs of glTF buffers and images: the lenient base64 reading and the media type a
// URI implies.
#include "vantolin-core/model/gltf/read/data_uri.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantolin::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs tables of URIs through decode_data_uri and image_mime_from_uri and compares the bytes,
// error texts and media types exactly. The tables fix how lenient the reading is, so tightening
// the parser shows up as a failed row. The two functions are independent: one needs a data URI,
// the other also takes plain file paths.
TEST(DataUri, Decodes) {
  struct Case {
    const char* uri;
    Bytes bytes;
  };
  // Four base64 characters carry 24 bits: "+/-_" is 62, 63, 62, 63, which packs to FB FF BF. A
  // lone "T" has only 6 bits, too few for a byte, so it yields nothing.
  const Case cases[] = {
      {"data:application/octet-stream;base64,AAAA", {0, 0, 0}},
      {"data:application/octet-stream;base64,A A\r\nA\tA", {0, 0, 0}},
      {"data:;base64,+/-_", {0xFB, 0xFF, 0xBF}},      // both alphabets
      {"data:;base64,TWE=TWFu", {'M', 'a'}},          // "=" ends it
      {"data:;base64,TWFuTQ", {'M', 'a', 'n', 'M'}},  // leftover bits dropped
      {"data:;base64,T", {}},
      {"data:;base64,", {}},
      {"data:;base64,TWFu,TQ==", {'M', 'a', 'n'}},                // up to the next comma
      {"data:text/plain,a%20b", {'a', '%', '2', '0', 'b'}},       // no percent-decoding
      {"data:text/plain;name=base64.txt,TWFu", {'M', 'a', 'n'}},  // "base64" anywhere
      {"x-data:,ab", {'a', 'b'}},                                 // "data:" anywhere
  };
  for (const Case& c : cases) {
    auto bytes = decode_data_uri(c.uri, "buffer 0");
    ASSERT_TRUE(bytes.ok()) << c.uri << ": " << bytes.error();
    EXPECT_EQ(*bytes, c.bytes) << c.uri;
  }
  auto separate = decode_data_uri("textures/a.png", "image 3");
  ASSERT_FALSE(separate.ok());
  EXPECT_EQ(separate.error(),
            R"(image 3: "textures/a.png" is a separate file; only a GLB's own buffer and data URIs can be read here.)");
  // There is no comma here, which is an error; a comma with nothing after it decodes to zero bytes
  // instead.
  auto empty = decode_data_uri("data:application/octet-stream;base64", "buffer 2");
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error(), "buffer 2: a data URI with no data.");
}

TEST(DataUri, MediaTypeFromTheUri) {
  // A data URI's "jpg" becomes "jpeg", but a file extension keeps its spelling and case, as in
  // "a.JPG". Without a dot, the last path part itself serves as the extension.
  const std::pair<const char*, const char*> cases[] = {
      {"data:image/png;base64,AAAA", "image/png"},
      {"data:image/ktx2+x,AAAA", "image/ktx2"},
      {"data:image/jpg;base64,", "image/jpeg"},
      {"data:image/;base64,", ""},
      {"data:model/gltf+json;base64,", "image/gltf"},
      {"data:model/gltf-binary,", "image/glb"},
      {"data:application/octet-stream,", "image/bin"},
      {"tex/albedo.PNG", "image/PNG"},
      {"C:\\tex\\albedo.jpeg", "image/jpeg"},
      {"a.JPG", "image/JPG"},
      {"archive.tar.gz", "image/gz"},
      {"textures/noextension", "image/noextension"},
      {"folder/", ""},
      {"name.", ""},
      {"", ""},
  };
  for (const auto& [uri, mime] : cases) EXPECT_EQ(image_mime_from_uri(uri), mime) << uri;
}

}  // namespace
}  // namespace vantolin::core
