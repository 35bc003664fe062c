/*
 * Compiles and links a GL program from two source strings and sets its matrix uniforms by name or
 * by a known location. A failed compile or link throws with the driver's log after deleting what
 * was created, so a constructor that returns leaves a linked program. Lookups by name are kept in
 * locations_ after the first one.
 */
#include "engine/render/gl/shader.hpp"

#include <glm/gtc/type_ptr.hpp>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace engine::render {

namespace {
GLuint compile(GLenum type, const char* source, const char* name) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    glDeleteShader(s);
    throw std::runtime_error(std::string("[Shader] Can't compile ") + name +
                             (type == GL_VERTEX_SHADER ? " (vertex): " : " (fragment): ") + log);
  }
  return s;
}
}  // namespace

Shader::Shader(const char* vs, const char* fs, const char* name) {
  GLuint v = compile(GL_VERTEX_SHADER, vs, name);
  GLuint f = 0;
  try {
    f = compile(GL_FRAGMENT_SHADER, fs, name);
  } catch (...) {
    glDeleteShader(v);
    throw;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, v);
  glAttachShader(program_, f);
  glLinkProgram(program_);
  // Attached shaders are only marked here; GL frees them when the program is deleted.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(program_, sizeof log, nullptr, log);
    // The destructor doesn't run when a constructor throws, so the program is deleted here.
    glDeleteProgram(program_);
    program_ = 0;
    throw std::runtime_error(std::string("[Shader] Can't link ") + name + ": " + log);
  }
}

Shader::~Shader() {
  if (program_) glDeleteProgram(program_);
}

Shader::Shader(Shader&& o) noexcept
    : program_(std::exchange(o.program_, 0)), locations_(std::move(o.locations_)) {}

Shader& Shader::operator=(Shader&& o) noexcept {
  if (this != &o) {
    if (program_) glDeleteProgram(program_);
    program_ = std::exchange(o.program_, 0);
    locations_ = std::move(o.locations_);
  }
  return *this;
}

GLint Shader::location(const char* name) {
  for (const auto& [known, loc] : locations_)
    if (std::strcmp(known.c_str(), name) == 0) return loc;
  GLint loc = glGetUniformLocation(program_, name);
  // A missing uniform's -1 is cached as well; GL ignores writes to location -1.
  locations_.emplace_back(name, loc);
  return loc;
}

// Writes to the program in use, so this one must be current. glm stores matrices by column, hence
// no transpose.
void Shader::set(Uniform u, const Mat4& m) { glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(m)); }

void Shader::set(const char* name, const Mat4& m) { glUniformMatrix4fv(location(name), 1, GL_FALSE, glm::value_ptr(m)); }

}  // namespace engine::render
