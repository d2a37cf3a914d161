// An OpenGL 3.3 core context on Mesa's surfaceless EGL platform, drawing into a framebuffer object.
#include "vantolin-app/tests/egl_context.h"

#include <glad/gl.h>
// EGL after the loader, so it does not pull in the system GL header.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <memory>

namespace vantolin::app::testing {

// Builds the one OpenGL context that callers in a process share, with a framebuffer object
// standing in for a window. The first successful call sets the size; later calls return the same
// object and ignore their width and height. The steps depend on each other: display, API, config,
// context, making it current, loading the functions, and only then the GL calls. The context stays
// current on the calling thread with the framebuffer bound.
core::Result<EglContext*> EglContext::shared(int width, int height) {
  static std::unique_ptr<EglContext> made;
  if (made) return made.get();
  auto get_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (get_display == nullptr) return core::fail("EGL has no eglGetPlatformDisplayEXT");
  EGLDisplay display = get_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
    return core::fail("no surfaceless EGL display");
  if (!eglBindAPI(EGL_OPENGL_API)) return core::fail("EGL cannot bind the OpenGL API");
  // The surfaceless platform may offer no configs at all; the context then needs none.
  const EGLint config_attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = EGL_NO_CONFIG_KHR;
  EGLint configs = 0;
  // eglChooseConfig can succeed and still find nothing, so the count is checked as well as the
  // result.
  if (!eglChooseConfig(display, config_attributes, &config, 1, &configs) || configs < 1) config = EGL_NO_CONFIG_KHR;
  const EGLint context_attributes[] = {
      EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_attributes);
  if (context == EGL_NO_CONTEXT) return core::fail("no OpenGL 3.3 core context");
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) return core::fail("EGL cannot go surfaceless");
  // The loader reads the version from the current context, so this has to follow eglMakeCurrent.
  if (!gladLoadGL(reinterpret_cast<GLADloadfunc>(eglGetProcAddress))) return core::fail("no OpenGL 3.3 functions");

  made = std::make_unique<EglContext>();
  GLuint colour = 0;
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glGenFramebuffers(1, &made->framebuffer_);
  // Without a surface there is no default framebuffer to draw into, so this one stays bound for
  // the callers.
  glBindFramebuffer(GL_FRAMEBUFFER, made->framebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return core::fail("framebuffer incomplete");
  glViewport(0, 0, width, height);
  return made.get();
}

// glGetString returns null on failure, and a std::string must not be built from null.
std::string EglContext::renderer() const {
  const auto* text = glGetString(GL_RENDERER);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace vantolin::app::testing
