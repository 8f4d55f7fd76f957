#pragma once

#include <string>
#include <string_view>

namespace keydeck {

// UTF-8 text of the core as the wide text Win32 takes.
std::wstring WideFromUtf8(std::string_view text);
// Wide text from Win32 (names, device paths) as the core's UTF-8.
std::string Utf8FromWide(std::wstring_view text);

}  // namespace keydeck
