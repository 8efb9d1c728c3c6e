#pragma once

namespace lumbrix {

// Base address of the promotion server, fixed when the game is built (LUMBRIX_SERVER_URL);
// the list request appends "/vistro_do.jsp?..." to it unchanged.
extern const char* const serverUrl;

} // namespace lumbrix
