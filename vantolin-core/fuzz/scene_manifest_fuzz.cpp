// libFuzzer target: scene.json on any text; what reads is written back to an equal manifest, and
// every material and slot edit either happens or leaves scene.json as it was.
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/fuzz_seeds.h"
#include "vantolin-core/common/json/json_writer.h"
#include "vantolin-core/model/scene/manifest.h"
#include "vantolin-core/model/scene/material_edit.h"
#include "vantolin-core/model/scene/texture_edit.h"

using namespace vantolin::core;

// Reads a manifest, checks that it survives being written and read, then runs a series of edits on
// that one document. Field edits and diffuse texture edits accumulate, so later ones meet whatever
// earlier ones left. The text from text_of serves as the snapshot by which a refused or idle edit
// is shown to have changed nothing.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  write_fuzz_seeds(
      *argc, *argv,
      {R"({"manifestVersion":9})",
       R"({"manifestVersion":9,"sceneName":"s","assets":{"meshes":[{"id":"m","file":"m.qesh","materials":["a"]}],)"
       R"("materials":[{"id":"a","shininess":40,"halfLambert":0.3,"textureSlots":[{"kind":"diffuse","texture":"t"}]},)"
       R"({"id":"b","color":[1,0.5,0.25]}],"textures":[{"id":"t","path":"t.zorb","embedded":true}]},)"
       R"("nodes":[{"n":"r","type":"mesh","mesh":"m","t":[1,2,3]},{"p":0,"mats":["b"]}],"roots":[0]})",
       R"({"manifestVersion":9,"nodes":[{"p":1},{"p":0},{"p":2.5}],"roots":[1,0]})"});
  return 0;
}

namespace {

// The source text is passed along with the tree so that the writer can keep the original
// formatting.
std::string text_of(const ManifestDocument& d) { return json_to_string_preserving(JsonValue(d.root), &d.source); }

// Turns a number into a value for the field's kind, including values out of the ordinary such as
// -3 or 1e300. For a colour, pick 2 gives rgb(-3, 0.8, 3), while pick 9 has bit 8 set and gives
// the plain number 1.
MaterialValue value_for(const MaterialField& field, unsigned pick) {
  const double numbers[] = {0, 1, -3, 600, 0.123456, 32, 0.5, 1e300};
  const double x = numbers[pick % 8];
  switch (field.kind) {
    case MaterialFieldKind::Colour: return pick & 8 ? MaterialValue::number(x) : MaterialValue::rgb(x, 0.8, -x);
    case MaterialFieldKind::Bool: return MaterialValue::boolean(pick & 1);
    case MaterialFieldKind::Choice:
      // A pick past the last choice falls back to the text BACK, whether or not the field lists
      // it.
      return MaterialValue::text(pick < field.choices.size() ? std::string(field.choices[pick]) : "BACK");
    case MaterialFieldKind::Number: return MaterialValue::number(x);
  }
  // Reached only when the kind matches none of the cases.
  return MaterialValue::number(x);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto doc = read_manifest_text(text);
  if (!doc) return 0;
  // The format-keeping write-back reads to an equal manifest.
  auto back = read_manifest_text(text_of(*doc));
  if (!back || !(back->manifest == doc->manifest)) std::abort();

  // The middle byte varies the edits without taking anything from the text; for 5 bytes it is
  // data[2].
  const unsigned seed = size ? data[size / 2] : 0;
  // The caps of 6 materials here and 4 textures below bound the work, since every edit writes out
  // the whole document.
  const std::size_t materials = std::min<std::size_t>(doc->manifest.materials.size(), 6);
  for (std::size_t i = 0; i < materials; ++i) {
    // The id is copied because the edits below change the document it comes from.
    const std::string id = doc->manifest.materials[i].id;
    unsigned pick = seed + static_cast<unsigned>(i);
    for (const MaterialField& field : material_fields()) {
      const std::string before = text_of(*doc);
      // The pick grows with each field, so neighbouring fields get different values.
      auto changed = apply_material_edits(*doc, id, field.key, value_for(field, pick++));
      // An error and a successful call that reports no change are held to the same rule: the text
      // must be identical.
      if ((!changed || !*changed) && text_of(*doc) != before) std::abort();
      // What an edit leaves must read back as it stands.
      auto reread = read_manifest_text(text_of(*doc));
      if (!reread || !(reread->manifest == doc->manifest)) std::abort();
    }
    for (std::size_t t = 0; t < std::min<std::size_t>(doc->manifest.textures.size(), 4); ++t) {
      const std::string before = text_of(*doc);
      auto changed = set_material_diffuse_texture(*doc, id, doc->manifest.textures[t].id);
      // Here the flag sits inside the result, but the rule is the same as for field edits.
      if ((!changed || !changed->changed) && text_of(*doc) != before) std::abort();
      if (changed && changed->changed && material_diffuse_texture(doc->manifest, id) != doc->manifest.textures[t].id) {
        // A repeated material id answers for its later entry; only the first is edited.
        if (doc->manifest.material_index.at(id) == i) std::abort();
      }
    }
  }
  return 0;
}
