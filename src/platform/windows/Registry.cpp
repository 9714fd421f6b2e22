// Per-user registry entries: the Run value and the file types of the package files.
// Values are read first and written only when they differ, so a start that finds
// everything in place writes nothing.
#include <windows.h>

#include <array>
#include <optional>

#include "platform/Platform.h"
#include "platform/windows/WinText.h"

namespace platform {
namespace {

constexpr wchar_t RunKeyPath[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t ClassesPath[] = L"Software\\Classes\\";

class RegistryKey {
public:
    RegistryKey() = default;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    ~RegistryKey() {
        if (handle_) RegCloseKey(handle_);
    }

    LSTATUS Open(const std::wstring& path, REGSAM access) {
        return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, &handle_);
    }
    LSTATUS Create(const std::wstring& path, REGSAM access) {
        return RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, access, nullptr,
                               &handle_, nullptr);
    }
    HKEY get() const { return handle_; }

private:
    HKEY handle_ = nullptr;
};

// A string value; a missing value reads as empty, a value of another type as a failure.
std::optional<std::wstring> ReadString(HKEY key, const wchar_t* name) {
    DWORD type = 0;
    DWORD bytes = 0;
    LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes);
    if (status == ERROR_FILE_NOT_FOUND) return std::wstring();
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    status =
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes);
    if (status != ERROR_SUCCESS) return std::nullopt;
    text.resize(bytes / sizeof(wchar_t));
    // Stored strings need not end with a terminator, and may carry several.
    const std::size_t end = text.find(L'\0');
    if (end != std::wstring::npos) text.resize(end);
    return text;
}

bool WriteString(HKEY key, const wchar_t* name, const std::wstring& value) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
}

// Reads the key's default value without creating the key (a missing key reads as empty);
// writes `wanted` when the value differs. False on any failure.
bool EnsureDefaultValue(const std::wstring& path, const std::wstring& wanted) {
    std::wstring current;
    {
        RegistryKey key;
        const LSTATUS status = key.Open(path, KEY_QUERY_VALUE);
        if (status == ERROR_SUCCESS) {
            std::optional<std::wstring> value = ReadString(key.get(), nullptr);
            if (!value) return false;
            current = std::move(*value);
        } else if (status != ERROR_FILE_NOT_FOUND) {
            return false;
        }
    }
    if (win::SameTrimmedText(current, wanted)) return true;
    RegistryKey key;
    if (key.Create(path, KEY_SET_VALUE) != ERROR_SUCCESS) return false;
    return WriteString(key.get(), nullptr, wanted);
}

}  // namespace

void SetAutoRun(const std::string& valueName, const std::string& exePath, bool enabled) {
    RegistryKey key;
    if (key.Create(RunKeyPath, KEY_QUERY_VALUE | KEY_SET_VALUE) != ERROR_SUCCESS) return;
    const std::wstring name = win::Widen(valueName);
    if (!enabled) {
        RegDeleteValueW(key.get(), name.c_str());
        return;
    }
    const std::wstring path = win::WidenPath(exePath);
    const std::optional<std::wstring> current = ReadString(key.get(), name.c_str());
    if (!current) return;  // a value of another type: left alone
    if (!win::SameTrimmedText(*current, path)) WriteString(key.get(), name.c_str(), path);
}

void RegisterPackageType(const std::string& ext, const std::string& typeName,
                         const std::string& appName, const std::string& exePath,
                         const std::string& iconPath) {
    const std::wstring identifier = win::Widen(appName) + L'.' + win::Widen(typeName);
    const std::wstring identifierKey = ClassesPath + identifier;
    const std::array<std::pair<std::wstring, std::wstring>, 5> rows = {{
        {ClassesPath + win::Widen(ext), identifier},
        {identifierKey, identifier},
        {identifierKey + L"\\DefaultIcon", win::WidenPath(iconPath)},
        {identifierKey + L"\\Shell\\Open", L"&Open"},
        {identifierKey + L"\\Shell\\Open\\Command", L"\"" + win::WidenPath(exePath) + L"\" \"%1\""},
    }};
    for (const auto& [path, wanted] : rows) {
        if (!EnsureDefaultValue(path, wanted)) return;  // a failure ends this type
    }
}

}  // namespace platform
