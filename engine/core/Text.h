#pragma once
// Text that came from outside (files, scripts, the save) made safe to print or to write as JSON.
#include <string>
#include <string_view>

namespace dt {

// Valid UTF-8 stays as it is; each byte that is not part of a valid UTF-8 sequence becomes the
// four characters "\xNN". The result is always valid UTF-8, so a JSON writer accepts it.
std::string EscapeInvalidUtf8(std::string_view text);

// For a message that quotes input: as EscapeInvalidUtf8, and control characters (newline, tab,
// escape, ...) become "\n", "\r", "\t" or "\xNN", so quoted text can never start a new line or
// drive the terminal.
std::string Printable(std::string_view text);

} // namespace dt
