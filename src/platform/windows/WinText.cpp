/*
 * Converts text between the interface's UTF-8 and the UTF-16 of Win32, and builds command-line
 * text from the result. JoinArguments widens each argument and passes it through QuoteArgument,
 * while SameTrimmedText compares what TrimBlanks leaves of both sides. The functions share no
 * state, so they can be called in any order.
 */
#include "platform/windows/WinText.h"

#include <windows.h>

namespace platform::win {

std::wstring Widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    // With no output buffer the call only returns the number of wide characters needed. The length
    // is passed explicitly, so no terminating null is counted and n is exactly the size of the
    // result.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (n <= 0) return {};
    std::wstring result(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, result.data(), n);
    return result;
}

std::wstring WidenPath(std::string_view utf8) {
    std::wstring path = Widen(utf8);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

std::string Narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int size = static_cast<int>(utf16.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string result(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, result.data(), n, nullptr, nullptr);
    return result;
}

std::wstring TrimBlanks(std::wstring_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && text[first] <= L' ') ++first;
    while (last > first && text[last - 1] <= L' ') --last;
    return std::wstring(text.substr(first, last - first));
}

bool SameTrimmedText(std::wstring_view a, std::wstring_view b) {
    const std::wstring left = TrimBlanks(a);
    const std::wstring right = TrimBlanks(b);
    return CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                                static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

std::wstring QuoteArgument(std::wstring_view argument) {
    // An empty argument must still be quoted, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
        return std::wstring(argument);
    // Backslashes are literal except before a quote, where they must be doubled.
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // The pending backslashes are doubled and one more escapes the quote itself: a\"b becomes
        // "a\\\"b".
        if (c == L'"')
            quoted.append(backslashes * 2 + 1, L'\\');
        else
            quoted.append(backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

std::wstring JoinArguments(const std::vector<std::string>& utf8Arguments) {
    std::wstring line;
    for (const std::string& argument : utf8Arguments) {
        if (!line.empty()) line.push_back(L' ');
        line += QuoteArgument(Widen(argument));
    }
    return line;
}

std::wstring ExplorerSelectParameters(std::wstring_view path) {
    // Explorer parses its own command line: the path is always quoted, whatever it holds.
    return L"/select,\"" + std::wstring(path) + L"\"";
}

}  // namespace platform::win
