#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace orb_utils::web {

// The outcome of one request. A failed request always carries a non-empty Error.
template <class T>
struct WebResponse {
  std::int64_t ResponseCode = 0;  // 0 when no response arrived
  std::optional<T> Value;
  std::optional<std::string> Error;
  bool IsSuccess() const { return !Error || Error->empty(); }
};

}  // namespace orb_utils::web
