/*
 * Sends a GET through the shared client and maps its result onto a text response holding either
 * Value or Error. The owner is passed as a weak pointer, so a pending request doesn't keep its
 * requester alive.
 */
#include "orb_utils/web/web_requester.hpp"

namespace orb_utils::web::detail {

void GetText(const std::string& url, std::function<void(WebResponse<std::string>)> callback,
             const std::weak_ptr<const void>& owner) {
  auto& client = ::services::http::HttpClient::shared();
  client.attachToEngine();
  ::services::http::HttpRequest request;
  request.url = url;
  request.limits = ::services::ServicesSettings::Current().limits();
  client.send(
      std::move(request),
      [callback = std::move(callback)](::services::http::HttpResult r) {
        WebResponse<std::string> response;
        // Set before the branch, so a failed response carries its status too.
        response.ResponseCode = r.status;
        if (r.ok())
          response.Value = std::move(r.body);
        else
          response.Error = std::move(r.error);
        if (callback) callback(std::move(response));
      },
      owner);
}

}  // namespace orb_utils::web::detail
