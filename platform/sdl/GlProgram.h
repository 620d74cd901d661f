#pragma once
// A linked GLSL ES 3.00 program and its uniform lookups. Compile errors are logged with the
// shader's name and leave the program invalid (id 0), which draws nothing.
#include <GLES3/gl3.h>

#include <string>

namespace pf {

class GlProgram {
public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  bool build(const char* name, const char* vertexSource, const char* fragmentSource);
  bool isValid() const { return id_ != 0; }
  GLuint id() const { return id_; }
  GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }
  void use() const { glUseProgram(id_); }

private:
  GLuint id_ = 0;
};

}  // namespace pf
