#pragma once
// A recording stand-in for the GL calls a frame issues: while installed, the loader's entry points of
// every call that draws or changes state append a record (call, argument words) instead of reaching
// the driver; queries and object creation still reach the real context. Buffer and texture uploads
// can also keep a copy of their bytes, so a frame's uploads can be replayed from plain arrays.
#include <epoxy/gl.h>

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace bench_gl {

struct Call {
  void (*replay)(const uint64_t* args);  // issues the same call again through the entry point
  uint32_t firstArg;
  uint32_t argCount;
  int32_t payload;    // index of the copied upload, -1 for none
  uint32_t dataArg;   // the upload's data pointer among the arguments
};

struct Recording {
  std::vector<Call> calls;
  std::vector<uint64_t> args;
  std::vector<std::vector<unsigned char>> payloads;
  bool keepPayloads = false;
  void clear() {
    calls.clear();
    args.clear();
    payloads.clear();
  }
};

inline Recording& recording() {
  static Recording r;
  return r;
}

template <class T>
uint64_t toWord(T v) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<uintptr_t>(v);
  } else if constexpr (std::is_floating_point_v<T>) {
    uint64_t w = 0;
    std::memcpy(&w, &v, sizeof v);
    return w;
  } else {
    return static_cast<uint64_t>(v);
  }
}
template <class T>
T fromWord(uint64_t w) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<T>(static_cast<uintptr_t>(w));
  } else if constexpr (std::is_floating_point_v<T>) {
    T v;
    std::memcpy(&v, &w, sizeof v);
    return v;
  } else {
    return static_cast<T>(w);
  }
}

// Bytes an upload call hands over (0 for calls without data), and where its data pointer is.
struct Upload {
  size_t bytes = 0;
  uint32_t dataArg = 0;
};
inline Upload uploadOf(const void* fn, const uint64_t* a);

template <auto& Entry, class F = std::remove_reference_t<decltype(Entry)>>
struct Hook;

template <auto& Entry, class R, class... A>
struct Hook<Entry, R (*)(A...)> {
  static inline R (*real)(A...) = nullptr;

  static R record(A... a) {
    Recording& r = recording();
    const auto first = static_cast<uint32_t>(r.args.size());
    (r.args.push_back(toWord(a)), ...);
    int32_t payload = -1;
    Upload up;
    if (r.keepPayloads) {
      const uint64_t* words = r.args.data() + first;
      up = uploadOf(reinterpret_cast<const void*>(&record), words);
      const auto* data = reinterpret_cast<const unsigned char*>(static_cast<uintptr_t>(words[up.dataArg]));
      if (up.bytes > 0 && data) {
        payload = static_cast<int32_t>(r.payloads.size());
        r.payloads.emplace_back(data, data + up.bytes);
      }
    }
    r.calls.push_back({&replay, first, static_cast<uint32_t>(sizeof...(A)), payload, up.dataArg});
    if constexpr (!std::is_void_v<R>) return R{};
  }
  template <size_t... I>
  static void replayWith(const uint64_t* args, std::index_sequence<I...>) {
    Entry(fromWord<A>(args[I])...);
  }
  static void replay(const uint64_t* args) { replayWith(args, std::index_sequence_for<A...>{}); }

  static void install() {
    real = Entry;
    Entry = &record;
  }
  static void uninstall() { Entry = real; }
};

#define BENCH_GL_RECORDED(X)                                                                                  \
  X(epoxy_glActiveTexture) X(epoxy_glBindBuffer) X(epoxy_glBindFramebuffer) X(epoxy_glBindTexture)             \
  X(epoxy_glBindVertexArray) X(epoxy_glBlendFuncSeparate) X(epoxy_glBufferData) X(epoxy_glBufferSubData)       \
  X(epoxy_glClear) X(epoxy_glClearColor) X(epoxy_glDepthMask) X(epoxy_glDisable)                              \
  X(epoxy_glDisableVertexAttribArray) X(epoxy_glDrawArrays) X(epoxy_glDrawBuffer) X(epoxy_glDrawElements)     \
  X(epoxy_glDrawElementsInstanced) X(epoxy_glEnable) X(epoxy_glEnableVertexAttribArray) X(epoxy_glFinish)     \
  X(epoxy_glPixelStorei) X(epoxy_glPolygonOffset) X(epoxy_glReadBuffer) X(epoxy_glScissor)                    \
  X(epoxy_glTexImage2D) X(epoxy_glTexParameteri) X(epoxy_glTexSubImage2D) X(epoxy_glUniform1f)               \
  X(epoxy_glUniform1i) X(epoxy_glUniform2f) X(epoxy_glUniform3f) X(epoxy_glUniform4f)                         \
  X(epoxy_glUniformMatrix4fv) X(epoxy_glUseProgram) X(epoxy_glVertexAttrib4f) X(epoxy_glVertexAttribDivisor) \
  X(epoxy_glVertexAttribPointer) X(epoxy_glViewport)

inline Upload uploadOf(const void* fn, const uint64_t* a) {
  // glBufferData(target, size, data, usage), glBufferSubData(target, offset, size, data)
  if (fn == reinterpret_cast<const void*>(&Hook<epoxy_glBufferData>::record)) return {static_cast<size_t>(a[1]), 2};
  if (fn == reinterpret_cast<const void*>(&Hook<epoxy_glBufferSubData>::record)) return {static_cast<size_t>(a[2]), 3};
  return {};  // texture uploads are glyph and sprite caches, filled once
}

// While alive, the hooked calls record instead of drawing.
class Recorder {
 public:
  Recorder() {
#define BENCH_GL_INSTALL(name) Hook<name>::install();
    BENCH_GL_RECORDED(BENCH_GL_INSTALL)
#undef BENCH_GL_INSTALL
  }
  ~Recorder() {
#define BENCH_GL_UNINSTALL(name) Hook<name>::uninstall();
    BENCH_GL_RECORDED(BENCH_GL_UNINSTALL)
#undef BENCH_GL_UNINSTALL
  }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
};

}  // namespace bench_gl
