# Libraries from the system (Debian packages) and sources compiled from them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(nlohmann_json REQUIRED)
# Unicode character properties (general categories, Grapheme_Extend) for the recipe writer.
find_package(ICU REQUIRED COMPONENTS uc)
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
pkg_check_modules(GLFW REQUIRED IMPORTED_TARGET glfw3)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
# A compiled library: its pkg-config flags (the TLS and compression switches) must match its build.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# The PNG writers' whole-buffer deflate compressor (zlib stays for inflating and for ZIP).
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)

# OpenGL 3.3 core loader generated from the packaged registry, so a newer call fails to compile.
find_program(GLAD_EXECUTABLE glad REQUIRED)
set(GLAD_OUT ${CMAKE_BINARY_DIR}/glad)
add_custom_command(
  OUTPUT ${GLAD_OUT}/src/gl.c ${GLAD_OUT}/include/glad/gl.h
  COMMAND ${GLAD_EXECUTABLE} --api gl:core=3.3
          "--extensions=GL_EXT_texture_filter_anisotropic,GL_EXT_texture_sRGB_decode,GL_KHR_debug" --out-path ${GLAD_OUT}
          --reproducible --quiet c
  DEPENDS ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Generating the OpenGL 3.3 core loader"
  VERBATIM)
add_library(vantolin_glad STATIC ${GLAD_OUT}/src/gl.c)
target_include_directories(vantolin_glad SYSTEM PUBLIC ${GLAD_OUT}/include)
target_link_libraries(vantolin_glad PUBLIC ${CMAKE_DL_LIBS})

# Dear ImGui's GLFW and OpenGL3 backends, compiled from the sources the package installs.
set(IMGUI_BACKENDS /usr/share/doc/libimgui-dev/examples/backends)
add_library(vantolin_imgui STATIC
  ${IMGUI_BACKENDS}/imgui_impl_glfw.cpp
  ${IMGUI_BACKENDS}/imgui_impl_opengl3.cpp)
target_include_directories(vantolin_imgui SYSTEM PUBLIC /usr/include/imgui /usr/include/imgui/backends)
target_compile_definitions(vantolin_imgui PUBLIC IMGUI_IMPL_OPENGL_LOADER_CUSTOM)
target_compile_options(vantolin_imgui PRIVATE -include glad/gl.h -w)
target_link_libraries(vantolin_imgui PUBLIC PkgConfig::IMGUI PkgConfig::GLFW vantolin_glad OpenGL::GL)

# meshoptimizer 0.22, unpacked from Debian's source package by scripts/install-deps.sh.
set(MESHOPT_SRC ${CMAKE_SOURCE_DIR}/.deps/meshoptimizer/src)
if(NOT EXISTS ${MESHOPT_SRC}/meshoptimizer.h)
  message(FATAL_ERROR "meshoptimizer source missing: run scripts/install-deps.sh")
endif()
file(GLOB MESHOPT_SOURCES ${MESHOPT_SRC}/*.cpp)
add_library(vantolin_meshoptimizer STATIC ${MESHOPT_SOURCES})
target_include_directories(vantolin_meshoptimizer SYSTEM PUBLIC ${MESHOPT_SRC})
target_compile_options(vantolin_meshoptimizer PRIVATE -w)
# Fuzzing keeps the library's own asserts on, so an input the entries let through is caught.
if(VANTOLIN_FUZZ)
  target_compile_options(vantolin_meshoptimizer PRIVATE -UNDEBUG)
endif()


# The platform codecs behind vantolin-codecs: libjpeg-turbo's libjpeg API, libwebp, OpenEXR's Imf API;
# tinyexr only as an independent reader in the tests.
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
find_package(OpenEXR 3.1 REQUIRED CONFIG)
find_package(tinyexr REQUIRED CONFIG)

# Draco 1.5.5 (libdraco-dev), reached only through draco-bridge/.
find_package(draco 1.5.5 REQUIRED CONFIG)
