#pragma once
// GET a URL and hand back the body as text or decoded into a record (through the record codec).
// Callbacks arrive from the HTTP poll of a later frame; destroying the requester cancels its
// requests, which then never call back. Limits come from the services settings.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/log.hpp"
#include "orb_utils/web/web_response.hpp"
#include "persistence/json/record_codec.hpp"
#include "services/http/http_client.hpp"
#include "services/services_settings.hpp"

namespace orb_utils::web {

template <class T>
class IWebRequester {
 public:
  virtual ~IWebRequester() = default;
  // A non-empty body is decoded as T; one that does not decode is a failed response naming the fault.
  virtual void Get(const std::string& url, std::function<void(WebResponse<T>)> callback) = 0;
  // The body as received (possibly empty), without decoding.
  virtual void GetText(const std::string& url, std::function<void(WebResponse<std::string>)> callback) = 0;
};

namespace detail {
// Sends a GET and turns the result into a text response; shared by every WebRequester<T>.
void GetText(const std::string& url, std::function<void(WebResponse<std::string>)> callback,
             const std::weak_ptr<const void>& owner);
}  // namespace detail

template <class T>
class WebRequester : public IWebRequester<T> {
 public:
  void Get(const std::string& url, std::function<void(WebResponse<T>)> callback) override {
    if constexpr (std::is_same_v<T, std::string>) {
      detail::GetText(url, std::move(callback), _alive);  // a text requester decodes nothing
      return;
    }
    detail::GetText(
        url,
        [callback = std::move(callback)](WebResponse<std::string> text) {
          WebResponse<T> response;
          response.ResponseCode = text.ResponseCode;
          response.Error = std::move(text.Error);
          if (response.IsSuccess() && text.Value && !text.Value->empty()) {
            try {
              if constexpr (!std::is_same_v<T, std::string>) response.Value = json::RecordCodec<T>::Read(*text.Value);
            } catch (const std::exception& e) {
              response.Error = std::string("body does not decode: ") + e.what();
            }
          }
          if (callback) callback(std::move(response));
        },
        _alive);
  }
  void GetText(const std::string& url, std::function<void(WebResponse<std::string>)> callback) override {
    detail::GetText(url, std::move(callback), _alive);
  }

 private:
  std::shared_ptr<const void> _alive = std::make_shared<int>(0);
};

}  // namespace orb_utils::web
