// The field lists of the mesh, HUBO and animation settings for the record codec, and the
// codec of the HUBO precision variants.
#pragma once

#include <utility>
#include <variant>

#include "vantolin-core/common/settings/animation_settings.h"
#include "vantolin-core/common/settings/hubo_settings.h"
#include "vantolin-core/common/settings/optimize_settings.h"
#include "vantolin-core/common/settings/record_codec.h"

namespace vantolin::core::settings_codec {

// Describes the precision variants and the settings records to the record codec. A payload kind
// says what accompanies a variant's name: nothing for Unit, a small integer for Count, a number
// for Float, an object with a crease member for Crease. precision_payload picks its reading by
// that kind at compile time, and FieldCodec writes the same shape back as a JSON value, text,
// diagnostic or recipe node. Reading starts at FieldCodec::from_json, which leaves the choice of
// alternative to PrecisionCodec. The RecordFields lists stand apart from this: their visit
// functions hand a visitor each field's JSON key, member name and member.
enum class PayloadKind { Float, Count, Unit, Crease };

// Left undefined on purpose of use: an alternative added to a precision variant does not compile
// in the codec until it has a specialization here.
template <class A>
struct PrecisionVariant;
template <>
struct PrecisionVariant<hubo_precision::Millimetres> {
  // serial is the spelling matched on reading and written to JSON and recipes, so changing it
  // breaks stored settings; name appears only in diagnostic().
  static constexpr std::string_view serial = "millimetres", name = "Millimetres";
  static constexpr PayloadKind kind = PayloadKind::Float;
};
template <>
struct PrecisionVariant<hubo_precision::Texels> {
  static constexpr std::string_view serial = "texels", name = "Texels";
  static constexpr PayloadKind kind = PayloadKind::Float;
};
template <>
struct PrecisionVariant<hubo_precision::Degrees> {
  static constexpr std::string_view serial = "degrees", name = "Degrees";
  static constexpr PayloadKind kind = PayloadKind::Float;
};
template <>
struct PrecisionVariant<hubo_precision::Bits> {
  // Carries an integer, so a value of 12 is written as {"bits":12}.
  static constexpr std::string_view serial = "bits", name = "Bits";
  static constexpr PayloadKind kind = PayloadKind::Count;
};
template <>
struct PrecisionVariant<hubo_precision::Float> {
  // The alternative called Float has no payload and is written as the bare string "float"; it is
  // unrelated to PayloadKind::Float.
  static constexpr std::string_view serial = "float", name = "Float";
  static constexpr PayloadKind kind = PayloadKind::Unit;
};
template <>
struct PrecisionVariant<hubo_precision::None> {
  static constexpr std::string_view serial = "none", name = "None";
  static constexpr PayloadKind kind = PayloadKind::Unit;
};
template <>
struct PrecisionVariant<hubo_precision::Rebuild> {
  // The payload is itself an object, giving the nested form {"rebuild":{"crease":...}}.
  static constexpr std::string_view serial = "rebuild", name = "Rebuild";
  static constexpr PayloadKind kind = PayloadKind::Crease;
};

// Selects the types that FieldCodec<P> below takes over. P::type has to be a value, not a nested
// type name, and P::value has to offer index() as std::variant does.
template <class P>
concept Precision = requires(P p) {
  P::type;
  p.value.index();
};

// Turns what came with a variant name into the alternative A. A null payload means that the name
// stood alone, which the Crease, Count and Float kinds refuse before they dereference the pointer.
template <class A>
Result<A> precision_payload(const nlohmann::json* payload) {
  using V = PrecisionVariant<A>;
  if constexpr (V::kind == PayloadKind::Unit) {
    if (auto unit = settings_json::unit_payload(payload); !unit) return fail(unit.error());
    return A{};
  } else if constexpr (V::kind == PayloadKind::Crease) {
    if (!payload) return settings_json::invalid_type("unit variant", "struct variant");
    if (!payload->is_object()) return settings_json::invalid_type(settings_json::describe(*payload), "struct variant");
    // Only crease is looked up, so other members of the object have no effect on the result.
    auto it = payload->find("crease");
    if (it == payload->end()) return settings_json::missing_field("crease");
    auto crease = settings_json::read_f64(*it);
    if (!crease) return fail(crease.error());
    return A{*crease};
  } else {
    if (!payload) return settings_json::invalid_type("unit variant", "newtype variant");
    if constexpr (V::kind == PayloadKind::Count) {
      auto count = settings_json::read_integer<std::uint8_t>(*payload, "u8");
      if (!count) return fail(count.error());
      return A{*count};
    } else {
      auto x = settings_json::read_f64(*payload);
      if (!x) return fail(x.error());
      return A{*x};
    }
  }
}

// The defaulted second parameter exposes the type of P::value, so that the specialization below
// can unpack its list of alternatives.
template <class P, class Variant = decltype(P::value)>
struct PrecisionCodec;

template <class P, class... A>
struct PrecisionCodec<P, std::variant<A...>> {
  // Builds the end of the unknown-variant message. Two names read "`a` or `b`"; three read "one of
  // `a`, `b`, `c`".
  static std::string expected_names() {
    const std::string_view names[] = {PrecisionVariant<A>::serial...};
    std::string out = sizeof...(A) == 2 ? "" : "one of ";
    for (std::size_t i = 0; i < sizeof...(A); ++i) {
      if (i) out += sizeof...(A) == 2 ? " or " : ", ";
      out += "`" + std::string(names[i]) + "`";
    }
    return out;
  }

  static Result<P> from_json(const nlohmann::json& j) {
    auto access = settings_json::variant_access(j);
    if (!access) return fail(access.error());
    std::optional<Result<P>> found;
    // The pointer argument is only a type tag, always null and never dereferenced, so no
    // alternative has to be constructed to test its name.
    auto try_one = [&]<class Alt>(Alt*) {
      // The fold below calls this for every alternative in order; once found is set, the remaining
      // calls return at once.
      if (found || PrecisionVariant<Alt>::serial != access->name) return;
      auto alt = precision_payload<Alt>(access->payload);
      // A payload failure is stored in found as well, so a known name with a bad payload reports
      // that error and not an unknown variant.
      if (alt) found.emplace(P{*alt});
      else found.emplace(fail(alt.error()));
    };
    (try_one(static_cast<A*>(nullptr)), ...);
    if (found) return *found;
    return fail("unknown variant `" + access->name + "`, expected " + expected_names());
  }
};

template <Precision P>
struct FieldCodec<P> {
  static nlohmann::json to_json(const P& p) {
    // The lambda names its return type because the branches return a string or a braced list,
    // while std::visit needs one common type. nlohmann reads {{key, value}} as an object with one
    // member.
    return std::visit(
        [](const auto& a) -> nlohmann::json {
          using V = PrecisionVariant<std::remove_cvref_t<decltype(a)>>;
          const std::string key(V::serial);
          if constexpr (V::kind == PayloadKind::Unit) return key;
          else if constexpr (V::kind == PayloadKind::Count) return {{key, a.count}};
          else if constexpr (V::kind == PayloadKind::Crease)
            return {{key, {{"crease", settings_json::float_value(a.crease)}}}};
          else return {{key, settings_json::float_value(a.value)}};
        },
        p.value);
  }
  // Writes the text directly, without building a JSON value first. Its shapes must stay in step
  // with to_json and with what precision_payload accepts, or saved settings could not be read
  // back.
  static void to_text(std::string& out, const P& p) {
    std::visit(
        [&](const auto& a) {
          using V = PrecisionVariant<std::remove_cvref_t<decltype(a)>>;
          if constexpr (V::kind == PayloadKind::Unit) {
            append_json_string(out, V::serial);
            return;
          } else {
            out += '{';
            append_json_string(out, V::serial);
            out += ':';
            if constexpr (V::kind == PayloadKind::Count) {
              out += std::to_string(a.count);
            } else if constexpr (V::kind == PayloadKind::Crease) {
              out += "{\"crease\":";
              append_json_float(out, a.crease);
              out += '}';
            } else {
              append_json_float(out, a.value);
            }
            out += '}';
          }
        },
        p.value);
  }
  // Uses the display name and parentheses, as in "Bits(12)"; a unit alternative is its name alone.
  static void diagnostic(std::string& out, const P& p) {
    std::visit(
        [&](const auto& a) {
          using V = PrecisionVariant<std::remove_cvref_t<decltype(a)>>;
          out += V::name;
          if constexpr (V::kind == PayloadKind::Count) out += "(" + std::to_string(a.count) + ")";
          else if constexpr (V::kind == PayloadKind::Crease)
            out += " { crease: " + diagnostic_float_text(a.crease) + " }";
          else if constexpr (V::kind == PayloadKind::Float) out += "(" + diagnostic_float_text(a.value) + ")";
        },
        p.value);
  }
  // Keeps the same three shapes as the JSON form: name alone, name with one value, and name with a
  // crease entry.
  static RecipeNode to_recipe(const P& p) {
    return std::visit(
        [](const auto& a) -> RecipeNode {
          using V = PrecisionVariant<std::remove_cvref_t<decltype(a)>>;
          const std::string name(V::serial);
          if constexpr (V::kind == PayloadKind::Unit) return RecipeNode::unit_variant(name);
          else if constexpr (V::kind == PayloadKind::Count)
            return RecipeNode::newtype_variant(name, RecipeNode::unsigned_int(a.count));
          else if constexpr (V::kind == PayloadKind::Crease)
            return RecipeNode::struct_variant(name, {RecipeEntry{"crease", RecipeNode::float64(a.crease)}});
          else return RecipeNode::newtype_variant(name, RecipeNode::float64(a.value));
        },
        p.value);
  }
  static Result<P> from_json(const nlohmann::json& j) { return PrecisionCodec<P>::from_json(j); }
};

template <>
struct RecordFields<HuboSettings> {
  static constexpr std::string_view name = "HuboSettings";
  // Used as the expected type in the error when the JSON text is neither an array nor an object.
  static constexpr std::string_view expecting = "struct HuboSettings";
  // S is deduced as const for a const record, so one list serves visitors that only look, such as
  // FieldKeys, as well as ones that change members. The visitor is taken by reference because it
  // may gather state across the calls.
  template <class S, class V>
  static void visit(S& s, V& v) {
    v("positions", "positions", s.positions);
    v("uvs", "uvs", s.uvs);
    v("normals", "normals", s.normals);
    v("rotations", "rotations", s.rotations);
    v("translations", "translations", s.translations);
    v("reorder", "reorder", s.reorder);
  }
};

// A field left out of such a list is unknown to record_from_json_text, which then skips its value
// instead of checking and collecting it.
template <>
struct RecordFields<QuantizationBits> {
  static constexpr std::string_view name = "QuantizationBits";
  static constexpr std::string_view expecting = "struct QuantizationBits";
  template <class S, class V>
  static void visit(S& s, V& v) {
    v("position", "position", s.position);
    v("normal", "normal", s.normal);
    v("texcoord", "texcoord", s.texcoord);
    v("color", "color", s.color);
    v("generic", "generic", s.generic);
  }
};

template <>
struct RecordFields<DracoSettings> {
  static constexpr std::string_view name = "DracoSettings";
  static constexpr std::string_view expecting = "struct DracoSettings";
  template <class S, class V>
  static void visit(S& s, V& v) {
    v("enabled", "enabled", s.enabled);
    // The first string is the JSON key and the second the member's own name; they part ways
    // wherever a name has several words.
    v("compressionLevel", "compression_level", s.compression_level);
    v("quantization", "quantization", s.quantization);
  }
};

template <>
struct RecordFields<NormalSettings> {
  static constexpr std::string_view name = "NormalSettings";
  static constexpr std::string_view expecting = "struct NormalSettings";
  template <class S, class V>
  static void visit(S& s, V& v) {
    v("enabled", "enabled", s.enabled);
    v("weld", "weld", s.weld);
    v("method", "method", s.method);
    v("weighting", "weighting", s.weighting);
    v("keepSharp", "keep_sharp", s.keep_sharp);
    v("sharpAngle", "sharp_angle", s.sharp_angle);
  }
};

template <>
struct RecordFields<OptimizeSettings> {
  static constexpr std::string_view name = "OptimizeSettings";
  static constexpr std::string_view expecting = "struct OptimizeSettings";
  template <class S, class V>
  static void visit(S& s, V& v) {
    v("decimate", "decimate", s.decimate);
    v("ratio", "ratio", s.ratio);
    v("error", "error", s.error);
    v("lockBorder", "lock_border", s.lock_border);
    v("draco", "draco", s.draco);
    v("normals", "normals", s.normals);
    // The last two fields pass a fourth argument that the others leave out, so a visitor needs a
    // default for it, as FieldKeys has with Write::Always.
    v("format", "format", s.format, Write::UnlessDefault);
    v("hubo", "hubo", s.hubo, Write::UnlessDefault);
  }
};

template <>
struct RecordFields<AnimationOptimizeSettings> {
  static constexpr std::string_view name = "AnimationOptimizeSettings";
  static constexpr std::string_view expecting = "struct AnimationOptimizeSettings";
  template <class S, class V>
  static void visit(S& s, V& v) {
    v("rotDeg", "rot_deg", s.rot_deg);
    v("posRel", "pos_rel", s.pos_rel);
    v("sclEps", "scl_eps", s.scl_eps);
    v("dropDeadTracks", "drop_dead_tracks", s.drop_dead_tracks);
    v("collapseConstant", "collapse_constant", s.collapse_constant);
    v("decimate", "decimate", s.decimate);
    v("quantizeRotations", "quantize_rotations", s.quantize_rotations);
    v("dropUnassignedBones", "drop_unassigned_bones", s.drop_unassigned_bones);
    v("startAtZero", "start_at_zero", s.start_at_zero);
    // Key and member differ by more than casing here: the text says "loop" while the record says
    // loop_fix. The key has to stay as it is for stored settings to be recognized.
    v("loop", "loop_fix", s.loop_fix);
    v("loopBlend", "loop_blend", s.loop_blend);
    v("rootMotion", "root_motion", s.root_motion);
    v("rootBone", "root_bone", s.root_bone);
    v("dropScale", "drop_scale", s.drop_scale);
    v("addBindPose", "add_bind_pose", s.add_bind_pose);
    v("stripGeometry", "strip_geometry", s.strip_geometry);
  }
};

}  // namespace vantolin::core::settings_codec
