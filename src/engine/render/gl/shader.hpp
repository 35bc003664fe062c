#pragma once
// GLSL program: compile and link with readable errors; uniform locations cached by name.
#include <epoxy/gl.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.hpp"

namespace engine::render {

class Shader {
 public:
  Shader() = default;
  Shader(const char* vertexSource, const char* fragmentSource, const char* name);  // throws std::runtime_error
  ~Shader();
  Shader(Shader&& o) noexcept;
  Shader& operator=(Shader&& o) noexcept;
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  void use() const { glUseProgram(program_); }
  GLint location(const char* name);
  void set(const char* name, int v) { glUniform1i(location(name), v); }
  void set(const char* name, float v) { glUniform1f(location(name), v); }
  void set(const char* name, const Vec2& v) { glUniform2f(location(name), v.x, v.y); }
  void set(const char* name, const Vec3& v) { glUniform3f(location(name), v.x, v.y, v.z); }
  void set(const char* name, const Vec4& v) { glUniform4f(location(name), v.x, v.y, v.z, v.w); }
  void set(const char* name, const Mat4& m);
  // A uniform looked up once: a pass keeps the handles of those it sets every frame. Like the calls by
  // name, these set the program in use.
  struct Uniform {
    GLint location = -1;
  };
  Uniform uniform(const char* name) { return {location(name)}; }
  static void set(Uniform u, int v) { glUniform1i(u.location, v); }
  static void set(Uniform u, float v) { glUniform1f(u.location, v); }
  static void set(Uniform u, const Vec2& v) { glUniform2f(u.location, v.x, v.y); }
  static void set(Uniform u, const Vec3& v) { glUniform3f(u.location, v.x, v.y, v.z); }
  static void set(Uniform u, const Mat4& m);
  GLuint id() const { return program_; }

 private:
  GLuint program_ = 0;
  // A program has a dozen uniforms at most: a scan with early-out compares beats hashing each name.
  std::vector<std::pair<std::string, GLint>> locations_;
};

}  // namespace engine::render
