// Program file, temporary and Documents folders, and the version text of program files.
#include <gtest/gtest.h>
#include <windows.h>

#include <shlobj.h>

#include <string>

#include "TestSupport.h"
#include "platform/Platform.h"
#include "platform/windows/WinText.h"

namespace {

using platform::win::Narrow;
using platform::win::Widen;

// INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so without the first comparison
// a missing path would count as a folder.
bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(SystemFolders, ExecutablePathNamesThisProgram) {
    const std::string path = platform::ExecutablePath();
    EXPECT_EQ(path, Narrow(fwtest::ExecutableFile()));
    // With both lengths given as -1 the strings are read up to their terminator, and the TRUE
    // makes the comparison ignore case, as Windows file names do.
    EXPECT_EQ(CompareStringOrdinal(Widen(path.substr(path.rfind('\\') + 1)).c_str(), -1,
                                   L"test_windows.exe", -1, TRUE),
              CSTR_EQUAL);
}

TEST(SystemFolders, TempAndDocumentsAreFoldersEndingWithBackslash) {
    for (const std::string& folder : {platform::TempFolder(), platform::DocumentsFolder()}) {
        ASSERT_FALSE(folder.empty());
        EXPECT_EQ(folder.back(), '\\') << folder;
        EXPECT_TRUE(IsFolder(folder)) << folder;
    }
    wchar_t personal[MAX_PATH] = {};
    // SHGFP_TYPE_CURRENT asks for the folder's present place, not its default one, so a redirected
    // Documents folder is expected from DocumentsFolder() as well. The shell's path comes without
    // the closing backslash, which is added below for the comparison.
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, personal),
              S_OK);
    EXPECT_EQ(platform::DocumentsFolder(), Narrow(personal) + "\\");
}

// ---- version text ------------------------------------------------------------------------

struct VersionCase {
    const char* name;
    std::wstring file;  // relative to this program's folder
    std::string text;
};

class VersionText : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionText, ReadsTheFixedVersion) {
    // ExecutableFolder() keeps its closing backslash, so the file name is appended directly.
    const std::string path = Narrow(fwtest::ExecutableFolder() + GetParam().file);
    EXPECT_EQ(platform::FileVersionText(path), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Files, VersionText,
    ::testing::Values(VersionCase{"stamped", L"test_windows.exe", FINNWICK_TEST_FILE_VERSION_TEXT},
                      VersionCase{"without_resource", L"fw_unversioned.exe", "1.0.0.0"},
                      VersionCase{"missing_file", L"no such program.exe", "1.0.0.0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VersionTextPath, NonAsciiPathAndNonProgramFile) {
    fwtest::ScratchFolder folder;
    // The name mixes blanks, a Latin letter with an umlaut and a CJK character. The copy is found
    // only if the narrow path converts back to exactly this wide name.
    const std::wstring copy = folder.File(L"Fisch \u00fc \u9b5a.exe");
    ASSERT_TRUE(CopyFileW(fwtest::ExecutableFile().c_str(), copy.c_str(), FALSE));
    EXPECT_EQ(platform::FileVersionText(Narrow(copy)), FINNWICK_TEST_FILE_VERSION_TEXT);
    const std::wstring text = folder.File(L"notes.exe");
    // The first two bytes are those of a program file, but no headers follow, so there is no
    // version to read and the result is the same as for a missing file.
    ASSERT_TRUE(fwtest::WriteFileBytes(text, "MZ but nothing else"));
    EXPECT_EQ(platform::FileVersionText(Narrow(text)), "1.0.0.0");
}

// The program's resource script also brings its icon and the DPI-aware manifest.
TEST(ProgramResources, IconAndManifestAreEmbedded) {
    EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)),
              nullptr);  // RT_GROUP_ICON
    HRSRC manifest =
        FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    ASSERT_NE(manifest, nullptr);
    // The resource is raw bytes without a promised terminator, so the string below takes its
    // length from SizeofResource.
    const char* text = static_cast<const char*>(LockResource(LoadResource(nullptr, manifest)));
    const std::string manifestText(text, SizeofResource(nullptr, manifest));
    EXPECT_NE(manifestText.find("PerMonitorV2"), std::string::npos);
    EXPECT_NE(manifestText.find("true/pm"), std::string::npos);
}

}  // namespace
