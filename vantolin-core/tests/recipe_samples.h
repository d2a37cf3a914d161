// The "Texture 256" sample recipe as the notation writes it, alone and in a profiles file.
#pragma once

namespace vantolin::core::testing {

// Holds one recipe in two spellings, a bare struct and the sole element of a list, with the same
// fields, values and order in both, so an edit to one text needs the same edit in the other.
inline constexpr const char* kTexture256RecipeText =
    "(\n"
    "    name: \"Texture 256\",\n"
    "    mesh: (\n"
    "        decimate: true,\n"
    "        ratio: 0.25,\n"
    "        hubo: (uvs: texels(0.25), normals: rebuild(crease: 30.0)),\n"
    "    ),\n"
    "    settings: (\n"
    "        resize: (enabled: true),\n"
    "        palette: (size: 32.0),\n"
    "        dither: (method: bayer),\n"
    "    ),\n"
    ")\n";

// Adjacent literals join without a break, so "normals: rebuild(crease: 30.0)" still reads as one
// line of text.
inline constexpr const char* kTexture256ProfilesText =
    "[\n"
    "    (\n"
    "        name: \"Texture 256\",\n"
    "        mesh: (decimate: true, ratio: 0.25, hubo: (uvs: texels(0.25), normals: "
    "rebuild(crease: 30.0))),\n"
    "        settings: (resize: (enabled: true), palette: (size: 32.0), dither: (method: "
    "bayer)),\n"
    "    ),\n"
    "]\n";

}  // namespace vantolin::core::testing
