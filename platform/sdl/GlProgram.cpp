/*
 * Compiles two shaders, links them and owns the resulting program. A new program replaces the held
 * one only after it has linked, so a failed build leaves id_ as it was.
 */
#include "platform/sdl/GlProgram.h"

#include "platform/core/Log.h"

#include <vector>

namespace pf {

namespace {

GLuint compile(const char* name, GLenum type, const char* source) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed byte, so an empty log still prints as a terminated string.
    std::vector<char> text(static_cast<size_t>(std::max(len, 1)));
    glGetShaderInfoLog(s, len, nullptr, text.data());
    log::error("render: {} {} shader does not compile: {}", name,
               type == GL_VERTEX_SHADER ? "vertex" : "fragment", text.data());
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

bool GlProgram::build(const char* name, const char* vertexSource, const char* fragmentSource) {
  GLuint vs = compile(name, GL_VERTEX_SHADER, vertexSource);
  GLuint fs = compile(name, GL_FRAGMENT_SHADER, fragmentSource);
  // Checked after both compilations, so errors in either shader are logged in one go.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Attached shaders are only marked here; GL frees them together with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> text(static_cast<size_t>(std::max(len, 1)));
    glGetProgramInfoLog(p, len, nullptr, text.data());
    log::error("render: {} program does not link: {}", name, text.data());
    glDeleteProgram(p);
    return false;
  }
  if (id_) glDeleteProgram(id_);
  id_ = p;
  return true;
}

}  // namespace pf
