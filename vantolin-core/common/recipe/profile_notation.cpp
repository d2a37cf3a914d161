// Writing profiles as recipe text.
#include "vantolin-core/common/recipe/profile_notation.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "vantolin-core/common/notation/notation_writer.h"
#include "vantolin-core/common/recipe/mesh_tree.h"
#include "vantolin-core/common/recipe/profile_id.h"
#include "vantolin-core/common/recipe/settings_tree.h"

namespace vantolin::core {

// Builds the smallest tree that still describes a profile, then hands it to the notation writer.
// recipe_tree_from_profile expands the profile and its reference into complete trees, and prune
// keeps the entries where the two disagree. With value {a: 1, b: {c: 2, d: 3}} and base {a: 1, b:
// {c: 2, d: 4}}, the result is {b: {d: 3}}. An entry that stands in the base alone leaves no trace
// in the result.
RecipeValue prune(const RecipeValue& value, const RecipeValue& base) {
  if (!value.is_struct() || !base.is_struct()) {
    std::fputs("prune takes two struct values\n", stderr);
    std::abort();
  }
  RecipeValue out = RecipeValue::structure();
  for (const RecipeEntry& e : value.entries()) {
    const RecipeValue* other = base.find(e.name);
    if (!other) {
      out.push_entry(e.name, e.value);
    } else if (e.value == *other) {
      continue;
    } else if (e.value.is_struct() && other->is_struct()) {
      out.push_entry(e.name, prune(e.value, *other));
    } else {
      // A changed list or plain value is written whole; pruning goes no deeper than structs.
      out.push_entry(e.name, e.value);
    }
  }
  return out;
}

RecipeValue recipe_tree_from_profile(const Profile& profile, const Profile* base) {
  RecipeValue tree = RecipeValue::structure();
  if (!profile.name.empty()) tree.push_entry("name", RecipeValue::string(profile.name));
  // A profile named "Oak Bark" with the id "oak-bark" needs no id entry, while "oak-bark-2" has to
  // be written because the name alone would not give it back.
  if (profile.id != profile_id_from_name(profile.name)) {
    tree.push_entry("id", RecipeValue::string(profile.id));
  }
  if (profile.has_mesh()) {
    // A mesh object that does not read as mesh settings has nothing to write.
    if (std::optional<OptimizeSettings> mesh = OptimizeSettings::from_json(profile.mesh)) {
      // These defaults are the reference when there is no base, when the base has no mesh, or when
      // its mesh does not read.
      OptimizeSettings base_mesh;
      if (base && base->has_mesh()) {
        base_mesh = OptimizeSettings::from_json(base->mesh).value_or(OptimizeSettings{});
      }
      // Pushed even when pruning leaves nothing, since an empty mesh struct still records that the
      // profile has a mesh part. Settings, which a profile always has, are left out when empty.
      tree.push_entry("mesh", prune(mesh_recipe_complete_tree(*mesh), mesh_recipe_complete_tree(base_mesh)));
    }
  }
  if (profile.has_animation()) {
    if (std::optional<AnimationOptimizeSettings> animation = AnimationOptimizeSettings::from_json(profile.animation)) {
      AnimationOptimizeSettings base_animation;
      if (base && base->has_animation()) {
        base_animation = AnimationOptimizeSettings::from_json(base->animation).value_or(AnimationOptimizeSettings{});
      }
      tree.push_entry("animation", prune(animation->to_recipe_tree(), base_animation.to_recipe_tree()));
    }
  }
  RecipeValue settings =
      prune(settings_to_recipe_tree(profile.settings), settings_to_recipe_tree(base ? base->settings : Settings{}));
  if (!settings.entries().empty()) tree.push_entry("settings", std::move(settings));
  return tree;
}

std::string profile_to_notation(const Profile& profile) {
  return write_recipe_notation(recipe_tree_from_profile(profile)) + "\n";
}

std::string profiles_to_notation(std::span<const Profile> profiles) {
  RecipeValue list = RecipeValue::list();
  for (const Profile& p : profiles) {
    // Built-ins need no entry, because profiles_with_builtins puts them back on load.
    if (!p.built_in) list.push_item(recipe_tree_from_profile(p));
  }
  return write_recipe_notation(list) + "\n";
}

std::string recipe_notation_for_asset(const Profile& profile, const Profile* base) {
  return write_recipe_notation(recipe_tree_from_profile(profile, base)) + "\n";
}

}  // namespace vantolin::core
