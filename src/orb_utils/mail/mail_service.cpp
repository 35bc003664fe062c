#include "orb_utils/mail/mail_service.hpp"

#include "engine/core/app.hpp"
#include "services/http/url_escape.hpp"
#include "services/services_settings.hpp"

namespace orb_utils::mail_service {
namespace {
// A typed "+" is already %2B here, so every "+" left stands for a space.
std::string escape(const std::string& text) {
  std::string escaped = ::services::http::EscapeURL(text);
  std::string out;
  out.reserve(escaped.size());
  for (char c : escaped) {
    if (c == '+')
      out += "%20";
    else
      out += c;
  }
  return out;
}
}  // namespace

std::string MailService::BuildLink(const Mail& mail) {
  return "mailto:" + escape(mail.Email) + "?subject=" + escape(mail.Subject) + "&body=" + escape(mail.Body);
}

void MailService::Open(const Mail& mail) {
  ::services::ServicesSettings::Current();  // puts the configured opener in force
  engine::Application::openUrl(BuildLink(mail));
}

}  // namespace orb_utils::mail_service
