// Reading settings records from the notation, driven by each record's field list.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/notation/key_path.h"
#include "vantolin-core/common/notation/notation_reader.h"
#include "vantolin-core/common/settings/image_fields.h"
#include "vantolin-core/common/settings/mesh_fields.h"
#include "vantolin-core/common/settings/record_codec.h"

namespace vantolin::core::recipe_notation {

// The type name an unknown-variant error gives; the recipe texts name some enumerations
// otherwise than the settings records do.
std::string_view enumeration_name(std::string_view settings_type);

// Turns notation text into settings records, choosing the reader for each field from its C++ type
// at compile time. Reading a record opens the struct, starts from a default record and matches the
// keys found against the field list; the field's reader may in turn read a nested record the same
// way. The unknown-key collector and the key path are handed down through these calls. A field is
// assigned only once its value has been read without error. For enumerations, the position in the
// name list is also the row in the EnumText table, so both must keep the same order.
template <SettingsEnum E>
Result<E> read_enum(NotationReader& r) {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (const auto& n : EnumText<E>::names) out.push_back(n.serial);
    return out;
  }();
  Result<std::size_t> index = r.read_variant_name(enumeration_name(EnumText<E>::type), names);
  if (!index) return fail(index.error());
  return EnumText<E>::names[*index].value;
}

Result<std::vector<std::string>> read_string_list(NotationReader& r);
// Written as a bare number, not as a variant name, which is why it does not go through read_enum.
Result<BayerMatrix> read_bayer_matrix(NotationReader& r);
Result<std::int32_t> read_i32(NotationReader& r);
// "(", the payload read by `read`, an optional ",", ")".
Result<void> read_payload(NotationReader& r, std::string_view variant, const std::function<Result<void>()>& read);
// The one required field "crease" of rebuild(crease: x), other keys recorded and skipped.
Result<double> read_crease(NotationReader& r, UnknownKeys& unknown, const KeyPath& path);

// A HUBO precision: a variant name, with its number or its crease in parentheses.
template <settings_codec::Precision P>
Result<P> read_precision(NotationReader& r, UnknownKeys& unknown, const KeyPath& path) {
  // The null pointer is never dereferenced; it only lets the compiler deduce the variant's
  // alternatives. The names and the calls of try_one are expanded from the same pack, so a name's
  // index is also its alternative's position.
  return [&]<class... A>(std::variant<A...>*) -> Result<P> {
    static const std::vector<std::string_view> names = {settings_codec::PrecisionVariant<A>::serial...};
    Result<std::size_t> index = r.read_variant_name(P::type, names);
    if (!index) return fail(index.error());
    // Filled by the one call whose position equals the index. The dereference at the end relies on
    // that index lying within `names`, which has one entry for each alternative.
    std::optional<Result<P>> found;
    std::size_t i = 0;
    auto try_one = [&]<class Alt>(Alt*) {
      // Counts the alternatives as they go past, so just one of them reads from the text. For
      // index 1, the first call sees 0 and returns, the second sees 1 and reads, and any later
      // call returns at once.
      if (i++ != *index) return;
      using V = settings_codec::PrecisionVariant<Alt>;
      using Kind = settings_codec::PayloadKind;
      if constexpr (V::kind == Kind::Unit) {
        found.emplace(P{Alt{}});
      } else if constexpr (V::kind == Kind::Crease) {
        // read_crease takes its own parentheses because the value stands behind a key, so
        // read_payload is not used here.
        Result<double> crease = read_crease(r, unknown, path);
        if (crease) found.emplace(P{Alt{*crease}});
        else found.emplace(fail(crease.error()));
      } else {
        // Filled through the lambda's capture and used only if the whole payload, closing
        // parenthesis included, was read.
        Alt alt{};
        Result<void> payload = read_payload(r, V::serial, [&]() -> Result<void> {
          if constexpr (V::kind == Kind::Count) {
            // 255 is the largest value a std::uint8_t holds, so the cast below loses nothing.
            Result<std::uint64_t> n = r.read_unsigned(255);
            if (!n) return fail(n.error());
            alt.count = static_cast<std::uint8_t>(*n);
          } else {
            Result<double> x = r.read_f64();
            if (!x) return fail(x.error());
            alt.value = *x;
          }
          return ok();
        });
        if (payload) found.emplace(P{alt});
        else found.emplace(fail(payload.error()));
      }
    };
    (try_one(static_cast<A*>(nullptr)), ...);
    return std::move(*found);
  }(static_cast<decltype(P::value)*>(nullptr));
}

// Declared ahead of its definition because the two call each other: a field that is itself a
// record is read by read_record, which reads its own fields through read_field_value.
template <settings_codec::Record R>
Result<R> read_record(NotationReader& r, UnknownKeys& unknown, const KeyPath& path);

// One field's value at the reader's position, in the form of its type.
template <class T>
Result<void> read_field_value(NotationReader& r, UnknownKeys& unknown, const KeyPath& path, T& field) {
  // The order of the tests counts. The exact types come first, so a BayerMatrix is read as a
  // number even if it also has a name table. A type that matches none of them must be a Record, or
  // the last branch does not compile.
  Result<T> value = [&]() -> Result<T> {
    if constexpr (std::is_same_v<T, bool>) {
      return r.read_bool();
    } else if constexpr (std::is_same_v<T, double>) {
      return r.read_f64();
    } else if constexpr (std::is_same_v<T, std::string>) {
      return r.read_string();
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
      return read_string_list(r);
    } else if constexpr (std::is_same_v<T, BayerMatrix>) {
      return read_bayer_matrix(r);
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
      return read_i32(r);
    } else if constexpr (settings_codec::Precision<T>) {
      return read_precision<T>(r, unknown, path);
    } else if constexpr (std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint32_t>) {
      // The limit follows the field's type, 255 or 4294967295, so the narrowing cast keeps the
      // value.
      Result<std::uint64_t> n = r.read_unsigned(std::numeric_limits<T>::max());
      if (!n) return fail(n.error());
      return static_cast<T>(*n);
    } else if constexpr (SettingsEnum<T>) {
      return read_enum<T>(r);
    } else {
      return read_record<T>(r, unknown, path);
    }
  }();
  if (!value) return fail(value.error());
  field = std::move(*value);
  return ok();
}

// The keys of a record, in declaration order.
template <settings_codec::Record R>
const std::vector<std::string_view>& record_keys() {
  // Built once for each record type, on the first call, and shared afterwards. The order is that
  // of visit, which read_record_fields depends on to find a field by its index.
  static const std::vector<std::string_view> keys = [] {
    std::vector<std::string_view> out;
    // Its values are not used; visit needs an object to walk, and only the keys are collected.
    const R defaults{};
    auto collect = [&](std::string_view key, std::string_view, const auto&, auto...) { out.push_back(key); };
    settings_codec::RecordFields<R>::visit(defaults, collect);
    return out;
  }();
  return keys;
}

// The fields of a struct already opened, up to its ")" (not taken); absent keys keep the
// values `record` holds. `name` is the struct's name in messages.
template <settings_codec::Record R>
Result<void> read_record_fields(NotationReader& r, UnknownKeys& unknown, const KeyPath& path, R& record,
                                std::string_view name = settings_codec::RecordFields<R>::name) {
  return r.read_fields(name, record_keys<R>(), path, unknown,
                       [&](std::size_t wanted, const KeyPath& key_path) -> Result<void> {
                         Result<void> result = ok();
                         std::size_t index = 0;
                         // The fields differ in type and cannot be indexed at run time, so the
                         // visitor walks all of them and counts. With `wanted` at 2, the first two
                         // are passed over, the third is read, and the rest leave `result` as it
                         // is.
                         auto visit = [&](std::string_view, std::string_view, auto& field, auto...) {
                           if (index++ == wanted) {
                             result = read_field_value(r, unknown, key_path, field);
                           }
                         };
                         settings_codec::RecordFields<R>::visit(record, visit);
                         return result;
                       });
}

// A whole struct: its optional name, "(", the fields and ")".
template <settings_codec::Record R>
Result<R> read_record(NotationReader& r, UnknownKeys& unknown, const KeyPath& path) {
  const std::string_view name = settings_codec::RecordFields<R>::name;
  if (Result<void> open = r.open_struct(name); !open) return fail(open.error());
  // Starts from the member defaults, so a struct written without any keys gives the default
  // record.
  R record{};
  if (Result<void> fields = read_record_fields(r, unknown, path, record); !fields) {
    return fail(fields.error());
  }
  if (Result<void> close = r.close_struct(name); !close) return fail(close.error());
  return record;
}

}  // namespace vantolin::core::recipe_notation
