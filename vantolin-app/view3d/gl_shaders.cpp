// GLSL 330 sources of the scene, lines and blit programs. Clip depth is 0..1 in the matrices the
// views make, so each vertex stage maps it to GL's −1..1.
#include "vantolin-app/view3d/gl_shaders.h"

#include <glad/gl.h>

#include <vector>

namespace vantolin::app {

namespace {

constexpr const char* kVersion = "#version 330 core\n";
// The scene's variants: without the alpha test no fragment is discarded, so depth can be tested
// before shading. The single view's take each instance's matrices from vertex attributes, so one
// draw covers every instance of a mesh and material; the compare view's take them per draw.
constexpr const char* kSceneHeads[5] = {
    "#version 330 core\n#define ALPHA_TEST 1\n", "#version 330 core\n#define INSTANCED 1\n#define ALPHA_TEST 1\n",
    "#version 330 core\n#define INSTANCED 1\n", "#version 330 core\n#define INSTANCED 1\n#define PLAIN 1\n",
    "#version 330 core\n#define INSTANCED 1\n#define PLAIN 1\n#define LIT 1\n"};

// The scene stages' bodies. PLAIN builds the variant for draws with neither a texture nor vertex
// colours, which hands on only the view position and normal: each value a vertex hands on costs
// a software rasteriser set-up work for every triangle. LIT leaves out the unlit and steep-angle
// branches for draws that take neither: a software rasteriser works through both sides of a
// branch for every fragment, whatever the uniform says.
constexpr const char* kSceneVertex = R"(
layout(std140) uniform Frame { mat4 projection; mat4 view; vec4 light_dir; vec4 light_color; vec4 sky; vec4 ground; } frame;
layout(std140) uniform Draw { mat4 model_view; mat4 normal_matrix; vec4 diffuse; vec4 specular; vec4 p0; vec4 p1; vec4 p2; } draw;
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
out vec3 v_view_position;
out vec3 v_view_normal;
#ifndef PLAIN
layout(location = 2) in vec2 uv;
layout(location = 3) in vec4 color;
out vec2 v_uv;
out vec4 v_color;
#endif
#ifdef INSTANCED
layout(location = 4) in mat4 instance_model_view;
layout(location = 8) in mat4 instance_normal;
#endif
void main() {
#ifdef INSTANCED
  vec4 p = instance_model_view * vec4(position, 1.0);
  vec3 n = (instance_normal * vec4(normal, 0.0)).xyz;
#else
  vec4 p = draw.model_view * vec4(position, 1.0);
  vec3 n = (draw.normal_matrix * vec4(normal, 0.0)).xyz;
#endif
  v_view_position = p.xyz;
  v_view_normal = n;
#ifndef PLAIN
  v_uv = vec2(uv.x, 1.0 - uv.y);
  v_color = color;
#endif
  gl_Position = frame.projection * p;
  gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
}
)";

constexpr const char* kSceneFragment = R"(
layout(std140) uniform Frame { mat4 projection; mat4 view; vec4 light_dir; vec4 light_color; vec4 sky; vec4 ground; } frame;
layout(std140) uniform Draw { mat4 model_view; mat4 normal_matrix; vec4 diffuse; vec4 specular; vec4 p0; vec4 p1; vec4 p2; } draw;
in vec3 v_view_position;
in vec3 v_view_normal;
#ifndef PLAIN
uniform sampler2D map;
in vec2 v_uv;
in vec4 v_color;
#endif
out vec4 out_color;
void main() {
  vec3 N = normalize(v_view_normal);
  vec3 V = normalize(-v_view_position);
  // The world normal is the view normal turned back by the view's rotation.
  vec3 Nw = normalize(vec3(dot(frame.view[0].xyz, v_view_normal), dot(frame.view[1].xyz, v_view_normal),
                           dot(frame.view[2].xyz, v_view_normal)));
  vec3 surface = draw.diffuse.rgb;
#ifdef PLAIN
  const vec4 texel = vec4(1.0);
  if (draw.p2.y > 0.5) surface = vec3(1.0);
#else
  vec4 sampled = texture(map, v_uv);
  bool use_map = draw.p1.y > 0.5;
  vec4 texel = use_map ? sampled : vec4(1.0);
  if (use_map) surface *= texel.rgb;
  if (draw.p2.z > 0.5) {
    if (draw.p1.z > 0.5) surface *= v_color.rgb;
    if (draw.p2.y > 0.5) surface = v_color.rgb;
  } else if (draw.p2.y > 0.5) {
    surface = vec3(1.0);
  }
#endif
#ifdef ALPHA_TEST
  if (draw.p1.w > 0.5 && texel.a < draw.p1.x) discard;
#endif
#ifndef LIT
  if (draw.p2.x > 0.5) {
    out_color = vec4(surface, 1.0);
    return;
  }
#endif
  vec3 effective_specular = draw.specular.rgb * mix(vec3(1.0), surface, draw.p0.w);
  vec3 ambient = mix(frame.ground.rgb, frame.sky.rgb, clamp(Nw.y * 0.5 + 0.5, 0.0, 1.0)) * surface;
  vec3 L = frame.light_dir.xyz;
  vec3 radiance = frame.light_color.rgb;
  float raw = dot(N, L);
  float ndl = max(0.0, raw);
  float ndv = max(0.0, dot(N, V));
  float half_lambert = (raw * 0.5 + 0.5) * (raw * 0.5 + 0.5);
  float base = mix(ndl, half_lambert, draw.p0.y);
  float diffuse = base;
#ifndef LIT
  if (draw.p0.z != 0.0) {  // mixing in 0 of it is the base itself
    // Oren–Nayar with sigma squared 1.
    const float A = 1.0 - 0.5 / (1.0 + 0.33);
    const float B = 0.45 / (1.0 + 0.09);
    float s = dot(L, V) - raw * ndv;
    float t = s <= 0.0 ? 1.0 : max(ndl, ndv);
    float oren = ndl * (A + B * s / max(t, 0.0001));
    diffuse = mix(base, oren, draw.p0.z);
  }
#endif
  vec3 H = normalize(L + V);
  float specular_term = pow(max(0.0, dot(N, H)), draw.p0.x);
  out_color = vec4(ambient + surface * radiance * diffuse + effective_specular * radiance * specular_term, 1.0);
}
)";

constexpr const char* kLinesVertex = R"(
layout(std140) uniform LineFrame { mat4 view_projection; } line_frame;
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 color;
out vec4 v_color;
void main() {
  v_color = color;
  gl_Position = line_frame.view_projection * vec4(position, 1.0);
  gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
}
)";

constexpr const char* kLinesFragment = R"(
in vec4 v_color;
out vec4 out_color;
void main() { out_color = v_color; }
)";

// One triangle over the viewport from the vertex index alone; uv (0, 0) is the top left, and
// the resolved image's row 0 is its bottom.
constexpr const char* kBlitVertex = R"(
out vec2 v_uv;
void main() {
  float x = float((gl_VertexID * 2) & 2);
  float y = float(gl_VertexID & 2);
  v_uv = vec2(x, y);
  gl_Position = vec4(2.0 * x - 1.0, 1.0 - 2.0 * y, 0.0, 1.0);
}
)";

constexpr const char* kBlitEncodeFragment = R"(
uniform sampler2D image;
in vec2 v_uv;
out vec4 out_color;
vec3 encode(vec3 c) {
  return mix(1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, 12.92 * c, lessThanEqual(c, vec3(0.0031308)));
}
void main() {
  vec4 linear = texture(image, vec2(v_uv.x, 1.0 - v_uv.y));
  out_color = vec4(encode(linear.rgb), linear.a);
}
)";

// The same copy from a sampler that skips the sRGB decoding: the stored bytes go out as they are,
// which is what decoding and encoding them again gives back.
constexpr const char* kBlitCopyFragment = R"(
uniform sampler2D image;
in vec2 v_uv;
out vec4 out_color;
void main() { out_color = texture(image, vec2(v_uv.x, 1.0 - v_uv.y)); }
)";

// `head` goes first: the version line, and any defines.
core::Result<GLuint> compile(GLenum kind, const char* head, const char* source, const char* name) {
  GLuint shader = glCreateShader(kind);
  const char* parts[2] = {head, source};
  glShaderSource(shader, 2, parts, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(length) + 1, '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    glDeleteShader(shader);
    return core::fail(std::string("The 3D view's ") + name + " shader did not compile: " + log.data());
  }
  return shader;
}

core::Result<GLuint> link(const char* vertex, const char* fragment, const char* name, const char* head = kVersion) {
  auto vs = compile(GL_VERTEX_SHADER, head, vertex, name);
  if (!vs) return core::fail(vs.error());
  auto fs = compile(GL_FRAGMENT_SHADER, head, fragment, name);
  if (!fs) {
    glDeleteShader(*vs);
    return core::fail(fs.error());
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, *vs);
  glAttachShader(program, *fs);
  glLinkProgram(program);
  glDeleteShader(*vs);
  glDeleteShader(*fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(length) + 1, '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    glDeleteProgram(program);
    return core::fail(std::string("The 3D view's ") + name + " shader did not link: " + log.data());
  }
  return program;
}

// GLSL 330 has no binding qualifiers: blocks and samplers are bound here.
void bind_block(GLuint program, const char* block, GLuint binding) {
  const GLuint index = glGetUniformBlockIndex(program, block);
  if (index != GL_INVALID_INDEX) glUniformBlockBinding(program, index, binding);
}

void bind_sampler_unit(GLuint program, const char* sampler) {
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, sampler), 0);
  glUseProgram(0);
}

}  // namespace

core::Result<unsigned> link_program(const char* vertex, const char* fragment, const char* name) {
  return link(vertex, fragment, name, "");
}

core::Result<ShaderPrograms> build_shader_programs() {
  ShaderPrograms programs;
  struct Source {
    unsigned* program;
    const char *vertex, *fragment, *name, *head;
  };
  const Source sources[8] = {{&programs.scene, kSceneVertex, kSceneFragment, "scene", kSceneHeads[0]},
                             {&programs.scene_tested, kSceneVertex, kSceneFragment, "scene", kSceneHeads[1]},
                             {&programs.scene_opaque, kSceneVertex, kSceneFragment, "scene", kSceneHeads[2]},
                             {&programs.scene_plain, kSceneVertex, kSceneFragment, "scene", kSceneHeads[3]},
                             {&programs.scene_plain_lit, kSceneVertex, kSceneFragment, "scene", kSceneHeads[4]},
                             {&programs.lines, kLinesVertex, kLinesFragment, "lines", kVersion},
                             {&programs.blit, kBlitVertex, kBlitEncodeFragment, "blit", kVersion},
                             {&programs.copy, kBlitVertex, kBlitCopyFragment, "blit", kVersion}};
  for (const Source& source : sources) {
    auto program = link(source.vertex, source.fragment, source.name, source.head);
    if (!program) {
      for (const Source& made : sources)
        if (*made.program != 0) glDeleteProgram(*made.program);
      return core::fail(program.error());
    }
    *source.program = *program;
  }
  for (unsigned scene :
       {programs.scene, programs.scene_tested, programs.scene_opaque, programs.scene_plain, programs.scene_plain_lit}) {
    bind_block(scene, "Frame", kFrameBinding);
    bind_block(scene, "Draw", kDrawBinding);
  }
  for (unsigned scene : {programs.scene, programs.scene_tested, programs.scene_opaque}) bind_sampler_unit(scene, "map");
  bind_block(programs.lines, "LineFrame", kLineFrameBinding);
  bind_sampler_unit(programs.blit, "image");
  bind_sampler_unit(programs.copy, "image");
  return programs;
}

}  // namespace vantolin::app
