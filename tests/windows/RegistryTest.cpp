// The start-with-Windows value and the package file types under HKEY_CURRENT_USER.
// Rewriting a value turns it into REG_SZ: the REG_EXPAND_SZ values planted here show
// which rows were left alone.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "platform/Platform.h"
#include "platform/windows/WinText.h"

namespace {

using platform::win::Narrow;

constexpr wchar_t RunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// The program's functions take the narrow name and the direct registry calls the wide one. Both
// constants must spell the same name, or the tests would look at a different value from the one
// written.
constexpr char RunValueName[] = "FinnwickTest";
constexpr wchar_t RunValueNameW[] = L"FinnwickTest";
const std::wstring Exe = L"C:\\Program Files\\Finnwick\\finnwick.exe";

// The text is filled for REG_SZ and REG_EXPAND_SZ only. Two values of another type therefore
// compare equal by type alone, whatever data they hold.
struct StoredValue {
    DWORD type = REG_NONE;
    std::wstring text;
    bool operator==(const StoredValue&) const = default;
};

// GoogleTest prints the two sides of a failed comparison through this operator.
std::ostream& operator<<(std::ostream& out, const StoredValue& value) {
    return out << "type " << value.type << " \"" << Narrow(value.text) << "\"";
}

// Reads a value under HKEY_CURRENT_USER; a null name means the key's default value. A missing key,
// a missing value and data too long for the buffer all give nullopt. The key is opened, not
// created, so looking at it does not disturb the tests that check which keys exist.
std::optional<StoredValue> ReadValue(const std::wstring& keyPath, const wchar_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return std::nullopt;
    BYTE data[2048] = {};
    // One wide character is held back from the size offered. As the buffer starts zeroed, the text
    // is terminated even when it was stored without its terminator.
    DWORD size = sizeof(data) - sizeof(wchar_t);
    StoredValue value;
    const LSTATUS status = RegQueryValueExW(key, name, nullptr, &value.type, data, &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return std::nullopt;
    if (value.type == REG_SZ || value.type == REG_EXPAND_SZ)
        value.text = reinterpret_cast<const wchar_t*>(data);
    return value;
}

// Plants a value, creating the key and its parents where needed. For REG_DWORD the text is ignored
// and a fixed number is stored. A failed ASSERT leaves this helper only; the calling test carries
// on.
void WriteValue(const std::wstring& keyPath, const wchar_t* name, DWORD type,
                const std::wstring& text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (type == REG_DWORD) {
        const DWORD number = 42;
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                       sizeof(number));
    } else {
        // The size of registry text is in bytes and includes the terminator: "abc" is stored as (3
        // + 1) * 2 = 8 bytes.
        RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(key);
}

bool KeyExists(const std::wstring& keyPath) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// ---- Run value ---------------------------------------------------------------------------

struct RunCase {
    const char* name;
    // nullopt stands for no value at all: before the call nothing is planted, and after it the
    // value must be absent.
    std::optional<StoredValue> before;
    bool enabled;
    std::optional<StoredValue> after;
};

// Clears the test value before each case as well as after it, so that one left by an interrupted
// run cannot change a result. Remove() is public because a PackageType test uses it too.
class AutoRun : public ::testing::TestWithParam<RunCase> {
protected:
    void SetUp() override { Remove(); }
    void TearDown() override { Remove(); }

public:
    static void Remove() {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, RunKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            // The result is ignored, since the value is often not there to delete.
            RegDeleteValueW(key, RunValueNameW);
            RegCloseKey(key);
        }
    }
};

TEST_P(AutoRun, RunValueEndsAsExpected) {
    const RunCase& c = GetParam();
    if (c.before) WriteValue(RunKey, RunValueNameW, c.before->type, c.before->text);
    platform::SetAutoRun(RunValueName, Narrow(Exe), c.enabled);
    const std::optional<StoredValue> after = ReadValue(RunKey, RunValueNameW);
    // Presence is compared first, so that a value missing on one side is reported here and the
    // dereferences below happen only when both exist.
    EXPECT_EQ(after.has_value(), c.after.has_value());
    if (after && c.after) {
        EXPECT_EQ(*after, *c.after);
    }
}

// The type tells a kept value from a rewritten one: an equal path planted as REG_EXPAND_SZ keeps
// that type, while a differing one ends as REG_SZ. Case and surrounding blanks or tabs do not
// count as a difference, but quotes around the path do. A REG_DWORD under the same name is not
// replaced, even with the setting enabled.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoRun,
    ::testing::Values(
        RunCase{"missing_is_written", std::nullopt, true, StoredValue{REG_SZ, Exe}},
        RunCase{"equal_is_not_rewritten", StoredValue{REG_EXPAND_SZ, Exe}, true,
                StoredValue{REG_EXPAND_SZ, Exe}},
        RunCase{"case_and_blanks_are_left_alone",
                StoredValue{REG_SZ, L"  c:\\program files\\FINNWICK\\Finnwick.EXE \t"}, true,
                StoredValue{REG_SZ, L"  c:\\program files\\FINNWICK\\Finnwick.EXE \t"}},
        RunCase{"moved_program_is_rewritten", StoredValue{REG_EXPAND_SZ, L"D:\\Old\\finnwick.exe"},
                true, StoredValue{REG_SZ, Exe}},
        RunCase{"quoted_path_differs", StoredValue{REG_SZ, L"\"" + Exe + L"\""}, true,
                StoredValue{REG_SZ, Exe}},
        RunCase{"disabled_removes_it", StoredValue{REG_SZ, Exe}, false, std::nullopt},
        RunCase{"disabled_without_value", std::nullopt, false, std::nullopt},
        RunCase{"value_of_another_type_is_left_alone", StoredValue{REG_DWORD, L""}, true,
                StoredValue{REG_DWORD, L""}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- package file types ------------------------------------------------------------------

const std::wstring Ext = L".fwtest";
// Made of two arguments of RegisterPackageType(), the third and the second, joined by a dot:
// "FinnwickTest" + "." + "Finnwick_Test_Pkg".
const std::wstring Identifier = L"FinnwickTest.Finnwick_Test_Pkg";
const std::wstring Classes = L"Software\\Classes\\";
const std::wstring ExtKey = Classes + Ext;
const std::wstring IdKey = Classes + Identifier;
const std::wstring IconKey = IdKey + L"\\DefaultIcon";
const std::wstring OpenKey = IdKey + L"\\Shell\\Open";
const std::wstring CommandKey = IdKey + L"\\Shell\\Open\\Command";
const std::wstring Icon = L"C:\\Program Files\\Finnwick\\res\\Images\\TestPackage.ico";
// The shell puts the path of the opened file in place of %1. Both parts are quoted, so blanks in
// either path do not split it.
const std::wstring Command = L"\"" + Exe + L"\" \"%1\"";

class PackageType : public ::testing::Test {
protected:
    void SetUp() override { Remove(); }
    void TearDown() override { Remove(); }
    // Deleting the identifier's tree takes the icon, open and command keys below it along. A key
    // that is not there merely gives an error code, which is ignored.
    static void Remove() {
        RegDeleteTreeW(HKEY_CURRENT_USER, ExtKey.c_str());
        RegDeleteTreeW(HKEY_CURRENT_USER, IdKey.c_str());
    }
    static void Register(const std::wstring& icon = Icon) {
        platform::RegisterPackageType(Narrow(Ext), "Finnwick_Test_Pkg", "FinnwickTest", Narrow(Exe),
                                      Narrow(icon));
    }
    static std::optional<StoredValue> Default(const std::wstring& key) {
        return ReadValue(key, nullptr);
    }
};

// The extension's default value holds the identifier, which leads the shell to the key with the
// icon and the open command.
TEST_F(PackageType, FreshRegistrationWritesTheFiveRows) {
    Register();
    EXPECT_EQ(Default(ExtKey), (StoredValue{REG_SZ, Identifier}));
    EXPECT_EQ(Default(IdKey), (StoredValue{REG_SZ, Identifier}));
    EXPECT_EQ(Default(IconKey), (StoredValue{REG_SZ, Icon}));
    EXPECT_EQ(Default(OpenKey), (StoredValue{REG_SZ, L"&Open"}));
    EXPECT_EQ(Default(CommandKey), (StoredValue{REG_SZ, Command}));
}

// Four rows are planted equal to the wanted text apart from case or outer blanks, and must keep
// REG_EXPAND_SZ. The command names another folder, so it alone turns into REG_SZ.
TEST_F(PackageType, WritesOnlyWhatDiffers) {
    const std::wstring oldCommand = L"\"D:\\Old\\finnwick.exe\" \"%1\"";
    const std::wstring iconOtherCase =
        L" c:\\PROGRAM FILES\\finnwick\\RES\\images\\testpackage.ICO ";
    WriteValue(ExtKey, nullptr, REG_EXPAND_SZ, Identifier);
    WriteValue(IdKey, nullptr, REG_EXPAND_SZ, L"finnwicktest.FINNWICK_TEST_PKG");
    WriteValue(IconKey, nullptr, REG_EXPAND_SZ, iconOtherCase);
    WriteValue(OpenKey, nullptr, REG_EXPAND_SZ, L"&Open");
    WriteValue(CommandKey, nullptr, REG_EXPAND_SZ, oldCommand);
    Register();
    EXPECT_EQ(Default(ExtKey), (StoredValue{REG_EXPAND_SZ, Identifier}));
    EXPECT_EQ(Default(IdKey), (StoredValue{REG_EXPAND_SZ, L"finnwicktest.FINNWICK_TEST_PKG"}));
    EXPECT_EQ(Default(IconKey), (StoredValue{REG_EXPAND_SZ, iconOtherCase}));
    EXPECT_EQ(Default(OpenKey), (StoredValue{REG_EXPAND_SZ, L"&Open"}));
    EXPECT_EQ(Default(CommandKey), (StoredValue{REG_SZ, Command}));  // the program moved
}

// Shows the order of the rows: the extension is written before the identifier's own row fails, and
// the icon, open and command rows after it are not reached, so even their keys are missing.
TEST_F(PackageType, AFailingRowEndsTheRegistration) {
    WriteValue(IdKey, nullptr, REG_DWORD, L"");  // unreadable as text
    Register();
    EXPECT_EQ(Default(ExtKey), (StoredValue{REG_SZ, Identifier}));  // the row before it
    EXPECT_EQ(Default(IdKey)->type, static_cast<DWORD>(REG_DWORD));
    EXPECT_FALSE(KeyExists(IconKey));
    EXPECT_FALSE(KeyExists(OpenKey));
    EXPECT_FALSE(KeyExists(CommandKey));
}

TEST_F(PackageType, ReadingDoesNotCreateKeys) {
    // An empty icon path equals the missing key's empty value: nothing to write there.
    Register(L"");
    EXPECT_FALSE(KeyExists(IconKey));
    // A row with nothing to write is no failure: the command, which comes after the icon, is still
    // registered.
    EXPECT_EQ(Default(CommandKey), (StoredValue{REG_SZ, Command}));
}

// ---- paths as the program joins them ----------------------------------------------------

std::string WithForwardSlashes(std::wstring path) {
    // The path is a by-value copy, so the caller's constant keeps its backslashes.
    for (wchar_t& c : path)
        if (c == L'\\') c = L'/';
    return Narrow(path);
}

TEST_F(PackageType, PathsAreStoredWithNativeSeparators) {
    platform::RegisterPackageType(Narrow(Ext), "Finnwick_Test_Pkg", "FinnwickTest",
                                  WithForwardSlashes(Exe), WithForwardSlashes(Icon));
    EXPECT_EQ(Default(IconKey), (StoredValue{REG_SZ, Icon}));
    EXPECT_EQ(Default(CommandKey), (StoredValue{REG_SZ, Command}));

    // The PackageType fixture cleans only the class keys, so the Run value is removed by hand
    // before and after its use.
    AutoRun::Remove();
    platform::SetAutoRun(RunValueName, WithForwardSlashes(Exe), true);
    EXPECT_EQ(ReadValue(RunKey, RunValueNameW), (StoredValue{REG_SZ, Exe}));
    AutoRun::Remove();
}

}  // namespace
