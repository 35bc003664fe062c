#pragma once
// Form-style URL escaping: UTF-8 bytes are percent-encoded with upper-case hex except
// A-Z a-z 0-9 - . _ ~, and a space becomes "+". Anything put into a URL goes through here.
#include <string>
#include <string_view>

namespace services::http {

std::string EscapeURL(std::string_view text);

}  // namespace services::http
