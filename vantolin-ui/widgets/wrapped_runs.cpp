// Runs of text laid out as one wrapped paragraph: Dear ImGui 1.86 wraps each text on its own.
#include "vantolin-ui/widgets/wrapped_runs.h"

#include <algorithm>
#include <string>

#include "foundation/utf8.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/imgui_internals.h"

namespace vantolin::ui {
namespace {

struct Fragment {
  std::size_t run = 0;
  std::size_t begin = 0;
  std::size_t end = 0;
  float width = 0;
};

// The glyphs of a word, which may span runs, and the spaces after it.
struct Word {
  std::vector<Fragment> glyphs;
  std::vector<Fragment> spaces;
  float width = 0;
  float space_width = 0;
};

std::vector<Word> words_of(std::span<const std::string_view> texts, const RunWidth& width) {
  std::vector<Word> words;
  for (std::size_t run = 0; run < texts.size(); ++run) {
    const std::string_view text = texts[run];
    for (std::size_t at = 0; at < text.size();) {
      const bool space = text[at] == ' ';
      std::size_t end = at;
      while (end < text.size() && (text[end] == ' ') == space) ++end;
      const Fragment fragment{run, at, end, width(run, text.substr(at, end - at))};
      if (space) {
        if (words.empty()) words.emplace_back();
        words.back().spaces.push_back(fragment);
        words.back().space_width += fragment.width;
      } else {
        if (words.empty() || !words.back().spaces.empty()) words.emplace_back();
        words.back().glyphs.push_back(fragment);
        words.back().width += fragment.width;
      }
      at = end;
    }
  }
  return words;
}

class Placer {
 public:
  explicit Placer(float line_width) : line_width_(line_width) {}

  float x() const { return x_; }
  void new_line() {
    ++line_;
    x_ = 0;
  }
  void put(const Fragment& f) {
    if (f.begin == f.end) return;
    PlacedRun* last = placed_.empty() ? nullptr : &placed_.back();
    if (last != nullptr && last->line == line_ && last->run == f.run && last->end == f.begin) last->end = f.end;
    else placed_.push_back({line_, f.run, f.begin, f.end, x_});
    x_ += f.width;
  }
  // A word wider than a whole line, a character at a time.
  void put_broken(const Fragment& f, std::string_view text, const RunWidth& width) {
    for (std::size_t at = f.begin; at < f.end;) {
      const std::size_t next = std::min(at + std::max<std::size_t>(core::decode_utf8(text, at).length, 1), f.end);
      const float w = width(f.run, text.substr(at, next - at));
      if (x_ > 0 && x_ + w > line_width_) new_line();
      put({f.run, at, next, w});
      at = next;
    }
  }
  std::vector<PlacedRun> take() { return std::move(placed_); }

 private:
  float line_width_;
  std::size_t line_ = 0;
  float x_ = 0;
  std::vector<PlacedRun> placed_;
};

float text_width(const ImFont* font, std::string_view text) {
  const ImVec2 size = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
  return static_cast<float>(static_cast<int>(size.x + 0.95f));  // as ImGui::CalcTextSize rounds
}

}  // namespace

std::vector<PlacedRun> wrap_runs(std::span<const std::string_view> texts, const RunWidth& width, float line_width) {
  Placer placer(line_width);
  const Word* before = nullptr;
  for (const Word& word : words_of(texts, width)) {
    if (!word.glyphs.empty()) {
      const float spaces = before != nullptr ? before->space_width : 0.0f;
      if (placer.x() > 0 && placer.x() + spaces + word.width > line_width) placer.new_line();
      else if (before != nullptr)
        for (const Fragment& f : before->spaces) placer.put(f);
      for (const Fragment& f : word.glyphs) {
        if (word.width > line_width) placer.put_broken(f, texts[f.run], width);
        else placer.put(f);
      }
    }
    before = &word;
  }
  return placer.take();
}

void draw_wrapped_runs(std::span<const StyledRun> runs, bool frame_aligned) {
  if (runs.empty()) return;
  std::vector<std::string> kept;
  kept.reserve(runs.size());
  std::vector<std::string_view> texts;
  std::vector<ImFont*> fonts;
  for (const StyledRun& run : runs) {
    kept.push_back(drawable_text(run.text));
    fonts.push_back(run.font != nullptr ? run.font : ImGui::GetFont());
  }
  for (const std::string& text : kept) texts.push_back(text);
  const float line_width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const std::vector<PlacedRun> placed = wrap_runs(
      texts, [&](std::size_t run, std::string_view text) { return text_width(fonts[run], text); }, line_width);

  // Each line as tall as its largest font, the runs on one baseline.
  const std::size_t lines = placed.empty() ? 1 : placed.back().line + 1;
  std::vector<float> ascent(lines, 0.0f), height(lines, 0.0f);
  for (const PlacedRun& p : placed) {
    ascent[p.line] = std::max(ascent[p.line], fonts[p.run]->Ascent);
    height[p.line] = std::max(height[p.line], fonts[p.run]->FontSize);
  }
  if (placed.empty()) height[0] = ImGui::GetTextLineHeight();
  // Beside a framed widget the line already has its text lowered to the frame's; Dear ImGui would
  // lower only the first text drawn, so the paragraph does it for its first line itself.
  const float pad =
      std::max(frame_aligned ? ImGui::GetStyle().FramePadding.y : 0.0f, imgui_internals::line_text_offset());
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  std::vector<float> top(lines, origin.y + pad);
  for (std::size_t line = 1; line < lines; ++line) top[line] = top[line - 1] + height[line - 1];

  for (const PlacedRun& p : placed) {
    ImFont* font = fonts[p.run];
    ImGui::SetCursorScreenPos(ImVec2(origin.x + p.x, top[p.line] + ascent[p.line] - font->Ascent));
    ImGui::PushFont(font);
    ImGui::PushStyleColor(ImGuiCol_Text, runs[p.run].colour);
    imgui_internals::clear_line_text_offset();
    ImGui::TextUnformatted(texts[p.run].data() + p.begin, texts[p.run].data() + p.end);
    ImGui::PopStyleColor();
    ImGui::PopFont();
  }
  // One item as tall as the last line (and the frame padding under it) leaves the cursor below.
  ImGui::SetCursorScreenPos(ImVec2(origin.x, top[lines - 1]));
  ImGui::Dummy(ImVec2(0.0f, height[lines - 1] + pad));
}

}  // namespace vantolin::ui
