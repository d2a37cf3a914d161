// GLSL 330 sources of the standard and grid programs. The tone mapping is three.js's ACES Filmic
// at exposure 1; both programs are compiled with it in front of their own source.
#include "vantolin-app/view3d/gl_compare_shaders.h"

#include <glad/gl.h>

#include <string>

#include "vantolin-app/view3d/gl_shaders.h"

namespace vantolin::app {

namespace {

// Builds two linked GL programs from the strings below and hands their names back as a pair. Each
// vertex string carries its own version line, while a fragment string gains one from with_tonemap,
// which also puts tone_map ahead of any main that calls it. After linking, the uniform blocks are
// tied to numbered binding points, so buffers bound there reach the shaders. In tone_map each vec3
// of a matrix is a column, and the last clamp matters because the curve gives slightly less than 0
// for black.
constexpr const char* kTonemap = R"(
vec3 tone_map(vec3 c) {
  c *= 1.0 / 0.6;
  const mat3 m_in = mat3(vec3(0.59719, 0.07600, 0.02840), vec3(0.35458, 0.90834, 0.13383),
                         vec3(0.04823, 0.01566, 0.83777));
  const mat3 m_out = mat3(vec3(1.60475, -0.10208, -0.00327), vec3(-0.53108, 1.10813, -0.07276),
                          vec3(-0.07367, -0.00605, 1.07602));
  c = m_in * c;
  c = (c * (c + 0.0245786) - 0.000090537) / (c * (0.983729 * c + 0.4329510) + 0.238081);
  c = m_out * c;
  return clamp(c, 0.0, 1.0);
}
)";

// Clip depth is remapped from 0..w to GL's -w..w: z = 0 becomes -w and z = w stays w. The Frame
// and Draw blocks are declared again in the fragment stage and must match member for member, or
// the program won't link.
constexpr const char* kStandardVertex = R"(#version 330 core
layout(std140) uniform Frame { mat4 projection; mat4 view; vec4 light_dir; vec4 light_color; vec4 ambient; vec4 unused; } frame;
layout(std140) uniform Draw { mat4 model_view; mat4 normal_matrix; vec4 color; vec4 surface; vec4 p0; vec4 p1; vec4 p2; } draw;
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec4 color;
out vec3 v_view_position;
out vec3 v_view_normal;
out vec2 v_uv;
out vec4 v_color;
void main() {
  vec4 p = draw.model_view * vec4(position, 1.0);
  v_view_position = p.xyz;
  v_view_normal = normalize((draw.normal_matrix * vec4(normal, 0.0)).xyz);
  v_uv = vec2(uv.x, 1.0 - uv.y);
  v_color = color;
  gl_Position = frame.projection * p;
  gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
}
)";

// Lighting is done in view space, and light_dir is used as it comes, so it must be a unit vector
// in that space. With metalness 0.25, a diffuse channel of 0.8 leaves 0.6 as albedo and gives an
// f0 of 0.23. The 0.0525 floor on roughness keeps ggx from dividing zero by zero on a
// mirror-smooth surface. The flags in p0 and p1 are tested against 0.5; with p1.w off, alpha is
// written as 1 whatever the diffuse alpha was.
constexpr const char* kStandardFragment = R"(
layout(std140) uniform Frame { mat4 projection; mat4 view; vec4 light_dir; vec4 light_color; vec4 ambient; vec4 unused; } frame;
layout(std140) uniform Draw { mat4 model_view; mat4 normal_matrix; vec4 color; vec4 surface; vec4 p0; vec4 p1; vec4 p2; } draw;
uniform sampler2D map;
in vec3 v_view_position;
in vec3 v_view_normal;
in vec2 v_uv;
in vec4 v_color;
out vec4 out_color;
const float INV_PI = 0.3183098861837907;
vec3 to_linear(vec3 c) {
  return mix(pow(c * 0.9478672986 + 0.0521327014, vec3(2.4)), c * 0.0773993808, lessThanEqual(c, vec3(0.04045)));
}
vec3 ggx(vec3 l, vec3 v, vec3 n, vec3 f0, float f90, float roughness) {
  float alpha = roughness * roughness;
  vec3 h = normalize(l + v);
  float nl = clamp(dot(n, l), 0.0, 1.0);
  float nv = clamp(dot(n, v), 0.0, 1.0);
  float nh = clamp(dot(n, h), 0.0, 1.0);
  float vh = clamp(dot(v, h), 0.0, 1.0);
  float f = exp2((-5.55473 * vh - 6.98316) * vh);
  vec3 fresnel = f0 * (1.0 - f) + f90 * f;
  float a2 = alpha * alpha;
  float gv = nl * sqrt(a2 + (1.0 - a2) * nv * nv);
  float gl = nv * sqrt(a2 + (1.0 - a2) * nl * nl);
  float visibility = 0.5 / max(gv + gl, 0.000001);
  float denom = nh * nh * (a2 - 1.0) + 1.0;
  float distribution = INV_PI * a2 / (denom * denom);
  return fresnel * visibility * distribution;
}
void main() {
  vec3 normal = normalize(v_view_normal);
  if (draw.p0.w > 0.5 && !gl_FrontFacing) normal = -normal;
  vec3 dxy = max(abs(dFdx(normal)), abs(dFdy(normal)));
  float geometry_roughness = max(max(dxy.x, dxy.y), dxy.z);
  vec4 sampled = texture(map, v_uv);
  vec4 diffuse = draw.color;
  if (draw.p0.y > 0.5) diffuse *= sampled;
  if (draw.p0.z > 0.5 && draw.p1.z > 0.5) diffuse *= vec4(to_linear(v_color.rgb), v_color.a);
  if (draw.p0.x > 0.0 && diffuse.a < draw.p0.x) discard;
  vec3 outgoing;
  if (draw.p1.x > 0.5) {
    outgoing = diffuse.rgb;
  } else {
    float metalness = draw.surface.y;
    vec3 albedo = diffuse.rgb * (1.0 - metalness);
    float roughness = min(max(draw.surface.x, 0.0525) + geometry_roughness, 1.0);
    vec3 f0 = mix(vec3(0.04), diffuse.rgb, metalness);
    vec3 v = normalize(-v_view_position);
    vec3 l = frame.light_dir.xyz;
    vec3 irradiance = clamp(dot(normal, l), 0.0, 1.0) * frame.light_color.rgb;
    outgoing = irradiance * INV_PI * albedo + frame.ambient.rgb * INV_PI * albedo +
               irradiance * ggx(l, v, normal, f0, 1.0, roughness);
  }
  float alpha = draw.p1.w > 0.5 ? diffuse.a : 1.0;
  if (draw.p1.y > 0.5) outgoing = tone_map(outgoing);
  out_color = vec4(outgoing, alpha);
}
)";

// Needs no vertex attributes: gl_VertexID 0 to 5 picks the corners of two triangles, so a draw
// must use exactly those six. With params.y = 19 the square spans -10 to 10 in x and z, at height
// params.x.
constexpr const char* kGridVertex = R"(#version 330 core
layout(std140) uniform Grid { mat4 view_projection; vec4 camera; vec4 cell; vec4 section; vec4 params; } grid;
out vec3 v_local;
out vec3 v_world;
const vec2 corners[6] = vec2[6](vec2(-0.5, 0.5), vec2(0.5, 0.5), vec2(0.5, -0.5), vec2(-0.5, 0.5), vec2(0.5, -0.5),
                                vec2(-0.5, -0.5));
void main() {
  vec2 c = corners[gl_VertexID] * (1.0 + grid.params.y);
  v_local = vec3(c.x, 0.0, c.y);
  v_world = vec3(c.x, grid.params.x, c.y);
  gl_Position = grid.view_projection * vec4(v_world, 1.0);
  gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
}
)";

constexpr const char* kGridFragment = R"(
layout(std140) uniform Grid { mat4 view_projection; vec4 camera; vec4 cell; vec4 section; vec4 params; } grid;
in vec3 v_local;
in vec3 v_world;
out vec4 out_color;
float line_value(vec2 r, float k) {
  vec2 w = fwidth(r);
  vec2 g = abs(fract(r - 0.5) - 0.5) / w;
  return 1.0 - min(min(g.x, g.y) + 1.0 - k, 1.0);
}
void main() {
  float g1 = line_value(v_local.xz / grid.cell.w, 0.5);
  float g2 = line_value(v_local.xz / grid.section.w, 1.0);
  float d = 1.0 - min(distance(grid.camera.xyz, v_world) / grid.params.y, 1.0);
  vec3 colour = mix(grid.cell.rgb, grid.section.rgb, min(1.0, g2));
  float alpha = (g1 + g2) * d;
  alpha = mix(0.75 * alpha, alpha, g2);
  if (alpha <= 0.0) discard;
  if (grid.params.z > 0.5) colour = tone_map(colour);
  out_color = vec4(colour, min(alpha, 1.0));
}
)";

// GLSL 330 can't state a block's binding in the source, so it is set here, once the program is
// linked.
void bind_block(GLuint program, const char* block, GLuint binding) {
  const GLuint index = glGetUniformBlockIndex(program, block);
  // A block that is not active in the linked program has no index and is skipped.
  if (index != GL_INVALID_INDEX) glUniformBlockBinding(program, index, binding);
}

// The fragment stages start with the version line and the tone mapping.
std::string with_tonemap(const char* source) { return std::string("#version 330 core\n") + kTonemap + source; }

}  // namespace

// Needs a current GL context. The caller gets both programs or an error, never one alone.
core::Result<CompareShaderPrograms> build_compare_shader_programs() {
  // The joined source is a temporary string that lives until link_program returns, so its c_str()
  // is valid only during the call.
  auto standard = link_program(kStandardVertex, with_tonemap(kStandardFragment).c_str(), "standard");
  if (!standard) return core::fail(standard.error());
  auto grid = link_program(kGridVertex, with_tonemap(kGridFragment).c_str(), "grid");
  if (!grid) {
    // The standard program is already linked here and nothing else holds its name, so it would
    // leak on this return.
    glDeleteProgram(*standard);
    return core::fail(grid.error());
  }
  // These are the binding points the renderer's scene pass uses for its own frame and draw
  // buffers.
  bind_block(*standard, "Frame", kFrameBinding);
  bind_block(*standard, "Draw", kDrawBinding);
  // glUniform1i writes to the program in use, so this one has to be current before its sampler is
  // set to texture unit 0.
  glUseProgram(*standard);
  glUniform1i(glGetUniformLocation(*standard, "map"), 0);
  // Leaves no program in use; one that was current before the call is not restored.
  glUseProgram(0);
  bind_block(*grid, "Grid", kGridBinding);
  // The struct has no destructor, so whoever receives it must delete both programs.
  return CompareShaderPrograms{*standard, *grid};
}

}  // namespace vantolin::app
