#pragma once
// Opens the device's mail application with a prepared message through a "mailto:" link, handed to
// the engine's URL opener as one argument (no shell).
#include <string>

#include "di/inject.hpp"

namespace orb_utils::mail_service {

struct Mail {
  std::string Email;
  std::string Subject;
  std::string Body;
};

class IMailService {
 public:
  virtual ~IMailService() = default;
  virtual void Open(const Mail& mail) = 0;
};

class MailService final : public IMailService {
 public:
  using Interfaces = di::Interfaces<IMailService>;
  void Open(const Mail& mail) override;
  // "mailto:" + address + "?subject=" + subject + "&body=" + body, each escaped with spaces as %20.
  static std::string BuildLink(const Mail& mail);
};

}  // namespace orb_utils::mail_service
