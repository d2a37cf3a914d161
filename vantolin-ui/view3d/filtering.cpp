// Texture filtering and shading choices: texts, keywords, effective samplers and combo boxes.
#include "vantolin-ui/view3d/filtering.h"
#include "vantolin-ui/view3d/filtering_widths.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <vector>

namespace vantolin::ui {

namespace {

// Turns filtering and shading choices into labels, tooltips and sampler settings, reads the
// filtering keywords, and draws a combo box for each of the two choices. The list here feeds both
// the filtering combo's rows and the measuring of its box, so a new entry shows up in both. The
// combos write a pick through the caller's reference and return true only when the value really
// changed. Measuring and drawing use the current ImGui font and style, so they belong inside a
// frame.
constexpr std::array<TextureFiltering, 8> kChoices{{{TextureFiltering::AsFile, 0},
                                                    {TextureFiltering::Point, 0},
                                                    {TextureFiltering::Bilinear, 0},
                                                    {TextureFiltering::Trilinear, 0},
                                                    {TextureFiltering::Anisotropic, 2},
                                                    {TextureFiltering::Anisotropic, 4},
                                                    {TextureFiltering::Anisotropic, 8},
                                                    {TextureFiltering::Anisotropic, 16}}};

// Tests the item submitted last, so it has to follow that item directly. The length is passed
// along because a string_view need not end in a null, and the fixed format keeps a percent sign in
// the text from being read as one.
void hover_text(std::string_view text) {
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%.*s", static_cast<int>(text.size()), text.data());
}

}  // namespace

std::string TextureFiltering::label(TextureFiltering filtering) {
  switch (filtering.kind) {
    case AsFile: return "As the file says";
    case Point: return "Point";
    case Bilinear: return "Bilinear";
    case Trilinear: return "Trilinear";
    // The escaped bytes are the UTF-8 multiplication sign, so level 16 reads "Anisotropic ×16".
    case Anisotropic: return "Anisotropic \xC3\x97" + std::to_string(filtering.level);
    default: return "As the file says";
  }
}

// Matches whole keywords, case included. These are not the labels: "point" parses, "Point" does
// not.
std::optional<TextureFiltering> TextureFiltering::parse(std::string_view text) {
  if (text == "file") return TextureFiltering{AsFile, 0};
  if (text == "point") return TextureFiltering{Point, 0};
  if (text == "bilinear") return TextureFiltering{Bilinear, 0};
  if (text == "trilinear") return TextureFiltering{Trilinear, 0};
  // Only these four levels have a keyword: "aniso8" gives level 8, while "aniso3" and a bare
  // "aniso" give none.
  for (std::uint16_t level : {2, 4, 8, 16})
    if (text == "aniso" + std::to_string(level)) return anisotropic(level);
  return std::nullopt;
}

bool same_choice(TextureFiltering a, TextureFiltering b) {
  // The level counts only for anisotropic filtering, so a leftover level on another kind does not
  // make it a different choice.
  return a.kind == b.kind && (a.kind != TextureFiltering::Anisotropic || a.level == b.level);
}

std::string_view texture_filtering_hover(TextureFiltering filtering) {
  switch (filtering.kind) {
    case TextureFiltering::Point: return "Nearest texel, no mipmaps: crisp pixels, the low-poly look";
    case TextureFiltering::Bilinear: return "Smooth between texels, from the nearest mipmap level";
    case TextureFiltering::Trilinear: return "Smooth between texels and between mipmap levels";
    case TextureFiltering::Anisotropic: return "Trilinear, kept sharp on surfaces seen at a glancing angle";
    default:
      return "Each texture filtered as its file asks (a glTF sampler); a scene's textures are point-sampled, as "
             "the engine draws them";
  }
}

std::string_view shading_model_label(ShadingModel model) {
  return model == ShadingModel::Pbr ? "PBR (metal/rough)" : "Blinn\xE2\x80\x93Phong (engine)";
}

std::string_view shading_model_hover(ShadingModel model) {
  return model == ShadingModel::Pbr
             ? "Physically based metal/rough shading (Lambert + GGX specular, ACES tone mapping), as Vantolin 2's "
               "viewer drew models."
             : "The engine's own shading: what the game draws. glTF materials are mapped the way a scene export maps "
               "them.";
}

SamplerKey effective_sampler_key(const SamplerKey& own, TextureFiltering filtering) {
  // Starts from the texture's own key, so whatever a case does not set, and everything for
  // `AsFile`, stays as the file has it.
  SamplerKey key = own;
  switch (filtering.kind) {
    case TextureFiltering::Point:
      key.mag_filter = key.min_filter = 0;
      // Going by the tooltips, 2 here is no mipmaps, 0 below is the nearest level and 1 blends
      // between levels.
      key.mip_mode = 2;
      key.anisotropy = 1;
      break;
    case TextureFiltering::Bilinear:
      key.mag_filter = key.min_filter = 1;
      key.mip_mode = 0;
      // Set back to 1 so that a texture's own anisotropy does not survive the override: a key with
      // 8 comes out with linear filters, mip mode 0 and anisotropy 1.
      key.anisotropy = 1;
      break;
    case TextureFiltering::Trilinear:
      key.mag_filter = key.min_filter = 1;
      key.mip_mode = 1;
      key.anisotropy = 1;
      break;
    case TextureFiltering::Anisotropic:
      key.mag_filter = key.min_filter = 1;
      key.mip_mode = 1;
      // A level of 0 is raised to 1, which means no anisotropy.
      key.anisotropy = filtering.level == 0 ? 1 : filtering.level;
      break;
    default: break;
  }
  return key;
}

namespace {

// A closed combo's box as wide as the longest of these texts, with its arrow.
float box_width(const std::vector<std::string>& texts) {
  float widest = 0;
  for (const std::string& text : texts) widest = std::max(widest, ImGui::CalcTextSize(text.c_str()).x);
  // The arrow button is a square of the frame's height. A widest text of 120 with padding 4 and
  // frame height 20 gives 120 + 8 + 20 = 148.
  return widest + ImGui::GetStyle().FramePadding.x * 2 + ImGui::GetFrameHeight();
}

// Measures every choice and not just the current one, so the box keeps its width when the
// selection changes.
float filtering_box_width() {
  std::vector<std::string> labels;
  for (const TextureFiltering& choice : kChoices) labels.push_back(TextureFiltering::label(choice));
  return box_width(labels);
}

float shader_box_width() {
  std::vector<std::string> labels;
  for (ShadingModel choice : {ShadingModel::BlinnPhong, ShadingModel::Pbr})
    labels.emplace_back(shading_model_label(choice));
  return box_width(labels);
}

}  // namespace

float texture_filtering_combo_width() {
  // Adds up what `texture_filtering_combo` lays out in a row: caption, item spacing, box. A change
  // to that layout has to be made here as well.
  return ImGui::CalcTextSize("Filtering").x + ImGui::GetStyle().ItemSpacing.x + filtering_box_width();
}

float shading_model_combo_width() {
  return ImGui::CalcTextSize("Shader").x + ImGui::GetStyle().ItemSpacing.x + shader_box_width();
}

bool texture_filtering_combo(const char* id, TextureFiltering& filtering) {
  ImGui::TextUnformatted("Filtering");
  ImGui::SameLine();
  bool changed = false;
  // Taken before any pick, so the closed box shows a new choice from the next frame on.
  const std::string shown = TextureFiltering::label(filtering);
  // The inner label is the same for every such combo; the caller's id keeps two of them in one
  // window apart.
  ImGui::PushID(id);
  ImGui::SetNextItemWidth(filtering_box_width());
  const bool open = ImGui::BeginCombo("##filtering", shown.c_str());
  // Asked only while closed, when the box is still the last item; once open, the rows show their
  // own tooltips.
  if (!open) hover_text(texture_filtering_hover(filtering));
  if (open) {
    for (const TextureFiltering& choice : kChoices) {
      const bool selected = same_choice(choice, filtering);
      // The row is drawn first and the selection tested after, so clicking the current choice
      // closes the list without reporting a change. A level outside the list, such as 3, leaves no
      // row marked.
      if (ImGui::Selectable(TextureFiltering::label(choice).c_str(), selected) && !selected) {
        filtering = choice;
        changed = true;
      }
      hover_text(texture_filtering_hover(choice));
    }
    // ImGui wants this call only when BeginCombo returned true, whereas the PopID below must run
    // either way.
    ImGui::EndCombo();
  }
  ImGui::PopID();
  return changed;
}

bool shading_model_combo(const char* id, ShadingModel& model) {
  ImGui::TextUnformatted("Shader");
  ImGui::SameLine();
  bool changed = false;
  ImGui::PushID(id);
  ImGui::SetNextItemWidth(shader_box_width());
  // Copied into a string because BeginCombo needs a null-terminated text, which a string_view does
  // not promise; the rows below do the same.
  const std::string shown(shading_model_label(model));
  const bool open = ImGui::BeginCombo("##shader", shown.c_str());
  if (!open) hover_text(shading_model_hover(model));
  if (open) {
    for (ShadingModel choice : {ShadingModel::BlinnPhong, ShadingModel::Pbr}) {
      const bool selected = choice == model;
      if (ImGui::Selectable(std::string(shading_model_label(choice)).c_str(), selected) && !selected) {
        model = choice;
        changed = true;
      }
      hover_text(shading_model_hover(choice));
    }
    ImGui::EndCombo();
  }
  ImGui::PopID();
  return changed;
}

}  // namespace vantolin::ui
