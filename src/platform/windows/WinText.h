// Text helpers of the Windows platform layer: the interface speaks UTF-8, Win32 UTF-16.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::win {

std::wstring Widen(std::string_view utf8);
// A path for Win32 and the shell: UTF-16 with native separators. The program joins paths
// with '/' in places; the shell and what reads the registry expect backslashes only.
std::wstring WidenPath(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// Without leading and trailing blanks and control characters (everything up to U+0020).
std::wstring TrimBlanks(std::wstring_view text);
// Equal after TrimBlanks, ignoring letter case (the comparison of registry values).
bool SameTrimmedText(std::wstring_view a, std::wstring_view b);

// One argument quoted so that CommandLineToArgvW and the C runtime give it back unchanged.
std::wstring QuoteArgument(std::wstring_view argument);
// The arguments quoted and joined by blanks: the parameter text of a program start.
std::wstring JoinArguments(const std::vector<std::string>& utf8Arguments);
// Explorer's parameters that open a folder with one file selected: /select,"path".
std::wstring ExplorerSelectParameters(std::wstring_view path);

}  // namespace platform::win
