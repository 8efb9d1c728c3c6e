#pragma once

#include <string>
#include <string_view>

namespace lumbrix {

// Base address of the promotion server for this run; the list request appends
// "/vistro_do.jsp?..." to it unchanged. The build's LUMBRIX_SERVER_URL until the data
// folder's config file or --promo-server names another; empty: there is no server and
// nothing is asked of one.
[[nodiscard]] const std::string& serverUrl();
void setServerUrl(std::string url);

// Whether `url` will do as a server address: empty (none), or http:// or https:// followed
// by at least one character, at most 399 bytes, no blanks or control characters.
[[nodiscard]] bool isServerUrl(std::string_view url);

} // namespace lumbrix
