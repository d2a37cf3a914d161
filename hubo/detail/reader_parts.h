// The pieces of the HUBO reader, each reading one part of the file through the cursor.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "hubo/detail/section_cursor.h"
#include "hubo/model.h"

namespace hubo::detail {

// Fails the cursor with "{context}: string {index}, but there are {count}" when out of range.
const std::string* lookup_string(SectionCursor& cursor, std::span<const std::string> strings, uint32_t index);

// One mesh record; leaves the cursor after its index data.
Result<StoredMesh> read_mesh(SectionCursor& cursor, std::span<const std::string> strings);

// The optional sections; each fails through its cursor.
std::vector<HuboBone> read_skin(SectionCursor& cursor, std::span<const std::string> strings);
std::vector<HuboImage> read_images(SectionCursor& cursor);

}  // namespace hubo::detail
