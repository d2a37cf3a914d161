// Recipe layers: keeping the written keys, merging trees and texts, naming the layers.
#include "vantolin-core/common/recipe/recipe_layers.h"

#include <algorithm>

#include "foundation/utf8.h"
#include "vantolin-core/common/notation/notation_reader.h"
#include "vantolin-core/common/notation/notation_writer.h"
#include "vantolin-core/common/notation/unicode_text.h"
#include "vantolin-core/common/recipe/mesh_tree.h"
#include "vantolin-core/common/recipe/settings_tree.h"

namespace vantolin::core {

namespace {

// Lays recipe texts over one another and handles the paths that name them. Each text is read
// twice, once as a profile for its values and once generically for the keys it really writes, and
// keep_written_keys joins the two. The resulting trees are merged from the first text to the last,
// written out as notation and read back, which fills in defaults for keys no layer wrote. The path
// functions split paths into components as plain text, without asking the file system.
struct Components {
  bool absolute = false;
  std::vector<std::string> names;
};

// "/art//rocks/" gives absolute and the names "art" and "rocks": an empty piece between separators
// is skipped.
Components components_of(const std::filesystem::path& path) {
  const std::string text = path.string();
  Components out;
  out.absolute = !text.empty() && text.front() == '/';
  std::size_t start = 0;
  // The last piece ends at text.size(), which moves start one past it and stops the loop; an empty
  // text passes once and adds no name.
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) out.names.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The struct-like entries of a generic value, looking through "Some(…)"; none for anything else.
const RecipeValue* as_generic_struct(const RecipeValue& generic) {
  // The returned pointer aims into the generic value, so it is valid only as long as that value
  // lives and is not changed.
  const RecipeValue* value = &generic;
  while (value->kind() == RecipeKind::Some) value = &value->inner();
  const RecipeKind kind = value->kind();
  if (kind == RecipeKind::Struct || kind == RecipeKind::StructVariant || kind == RecipeKind::Map) return value;
  return nullptr;
}

const RecipeValue* generic_member(const RecipeValue& generic, std::string_view name) {
  if (generic.kind() == RecipeKind::Map) {
    // Map keys may be of other kinds, so only string keys are compared, and the first match wins.
    for (const RecipePair& pair : generic.pairs()) {
      if (pair.key.kind() == RecipeKind::String && pair.key.text() == name) return &pair.value;
    }
    return nullptr;
  }
  return generic.find(name);
}

bool looks_like_json(std::string_view text) {
  const std::string_view rest = trim_utf8_start(text, is_white_space);
  return !rest.empty() && (rest.front() == '[' || rest.front() == '{');
}

}  // namespace

std::filesystem::path folder_recipe_path(const std::filesystem::path& folder) {
  std::string text = folder.string();
  if (text.empty()) return std::filesystem::path(std::string(kFolderRecipeName));
  while (!text.empty() && (text.back() == '/' || text.back() == '\\')) text.pop_back();
  return std::filesystem::path(text + "/" + std::string(kFolderRecipeName));
}

std::string file_display_name(const std::filesystem::path& path) {
  const Components parts = components_of(path);
  if (parts.names.empty()) return path.string();
  return parts.names.back();
}

// The path is rebuilt from its components, so extra separators vanish: "/art//rocks/" gives
// "/art", and "/art" gives "/".
std::optional<std::filesystem::path> path_parent(const std::filesystem::path& path) {
  Components parts = components_of(path);
  if (parts.names.empty()) return std::nullopt;
  parts.names.pop_back();
  std::string text = parts.absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.names.size(); ++i) {
    if (i > 0) text += '/';
    text += parts.names[i];
  }
  return std::filesystem::path(text);
}

// Purely a comparison of text: "a/./b" and "a/b" differ, and so do names in different case.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  const Components x = components_of(a);
  const Components y = components_of(b);
  return x.absolute == y.absolute && x.names == y.names;
}

// Values come from the tree and the generic value decides which keys stay. A key written with its
// default value is kept, because it has to override an outer layer that sets something else;
// comparing with the defaults would lose it.
RecipeValue keep_written_keys(const RecipeValue& tree, const RecipeValue& generic) {
  if (!tree.is_struct()) return tree;
  const RecipeValue* written = as_generic_struct(generic);
  RecipeValue out = RecipeValue::structure();
  // Where the text holds something without entries, no key counts as written and the struct comes
  // out empty.
  if (!written) return out;
  for (const RecipeEntry& entry : tree.entries()) {
    const RecipeValue* member = generic_member(*written, entry.name);
    if (!member) continue;
    out.push_entry(entry.name, entry.value.is_struct() ? keep_written_keys(entry.value, *member) : entry.value);
  }
  return out;
}

// Base {a: 1, b: {c: 2}} under overlay {b: {d: 3}} gives {a: 1, b: {c: 2, d: 3}}. Base entries
// keep their place and new ones follow at the end. Lists are not joined: the overlay's list takes
// the place of the base's.
RecipeValue merge_recipe_trees(const RecipeValue& base, const RecipeValue& overlay) {
  if (!base.is_struct() || !overlay.is_struct()) return overlay;
  RecipeValue out = base;
  for (const RecipeEntry& entry : overlay.entries()) {
    auto found = std::find_if(out.entries().begin(), out.entries().end(),
                              [&](const RecipeEntry& e) { return e.name == entry.name; });
    if (found != out.entries().end()) {
      found->value = merge_recipe_trees(found->value, entry.value);
    } else {
      out.push_entry(entry.name, entry.value);
    }
  }
  return out;
}

Result<RecipeValue> read_recipe_text(std::string_view text) {
  Result<Profile> profile = RecipeFile::from_notation(text);
  if (!profile) return fail(profile.error());
  RecipeValue tree = RecipeValue::structure();
  tree.push_entry("name", RecipeValue::string(profile->name));
  tree.push_entry("id", RecipeValue::string(profile->id));
  if (std::optional<OptimizeSettings> mesh = OptimizeSettings::from_json(profile->mesh)) {
    tree.push_entry("mesh", mesh_recipe_complete_tree(*mesh));
  }
  if (std::optional<AnimationOptimizeSettings> animation = AnimationOptimizeSettings::from_json(profile->animation)) {
    tree.push_entry("animation", animation->to_recipe_tree());
  }
  tree.push_entry("settings", settings_to_recipe_tree(profile->settings));
  // No generic reading follows for JSON, so as a layer it overrides every setting of the layers
  // before it that its tree holds, including with defaults.
  if (looks_like_json(text)) return tree;

  // The profile has its defaults filled in and no longer shows what was written, hence the second
  // reading of the same text.
  Result<NotationReader> reader = NotationReader::open(text);
  if (!reader) return fail(reader.error());
  Result<RecipeValue> generic = reader->read_value();
  if (!generic) return fail(generic.error());
  if (Result<void> end = reader->expect_end(); !end) return fail(end.error());
  return keep_written_keys(tree, *generic);
}

Result<Profile> merge_recipe_texts(std::span<const std::string> texts) {
  // With no texts this stays an empty struct, which reads back as a recipe of defaults.
  RecipeValue merged = RecipeValue::structure();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    Result<RecipeValue> layer = read_recipe_text(texts[i]);
    if (!layer) {
      // A lone text has its error passed on as it is; with more, the position is added, counted
      // from 1, as in "recipe 2 of 3".
      if (texts.size() < 2) return fail(layer.error());
      return fail("recipe " + std::to_string(i + 1) + " of " + std::to_string(texts.size()) + ": " + layer.error());
    }
    merged = merge_recipe_trees(merged, *layer);
  }
  // Going through text puts the merged tree under the same reading rules as a recipe file.
  return RecipeFile::from_notation(write_recipe_notation(merged));
}

std::string describe_recipe_layers(const AssetRecipe& recipe) {
  std::vector<std::string> names;
  for (const std::filesystem::path& folder : recipe.folder_paths) {
    std::optional<std::filesystem::path> parent = path_parent(folder);
    std::string text = parent ? parent->string() : std::string();
    // Applied to the displayed text only; the stored path is untouched.
    std::replace(text.begin(), text.end(), '\\', '/');
    if (text.empty()) {
      names.emplace_back(kFolderRecipeName);
    } else {
      names.push_back(std::string(kFolderRecipeName) + " (" + text + "/)");
    }
  }
  if (recipe.own_path) names.push_back(file_display_name(*recipe.own_path));
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += " over ";
    out += names[i];
  }
  return out;
}

}  // namespace vantolin::core
