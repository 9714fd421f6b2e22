// The Windows wallpaper: set, then read back from the system and its registry values.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

#include "TestSupport.h"
#include "platform/Platform.h"
#include "platform/windows/Wallpaper.h"
#include "platform/windows/WinText.h"

namespace {

using platform::win::Narrow;

// A 2 x 2 24-bit BMP.
std::string TinyBitmap() {
    // The 70 bytes are a 14-byte file header, a 40-byte info header and the pixels. A row needs 2
    // x 3 = 6 bytes but is padded to 8, since BMP rows end on a four-byte boundary, so two rows
    // take 16.
    std::string bytes(14 + 40 + 16, '\0');
    // Writes the lowest byte first, as BMP requires: put32(10, 54) stores 36 00 00 00 in
    // hexadecimal.
    auto put32 = [&](std::size_t at, unsigned value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<unsigned>(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 2);
    put32(22, 2);
    bytes[26] = 1;
    bytes[28] = 24;
    put32(34, 16);
    for (std::size_t i = 54; i < bytes.size(); ++i) bytes[i] = '\x40';
    return bytes;
}

std::wstring CurrentWallpaper() {
    wchar_t path[MAX_PATH] = {};
    SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, path, 0);
    return path;
}

std::wstring DesktopValue(const wchar_t* name) {
    wchar_t text[64] = {};
    DWORD size = sizeof(text);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", name, RRF_RT_REG_SZ, nullptr,
                     text, &size) != ERROR_SUCCESS)
        return L"<none>";
    return text;
}

struct StyleCase {
    int style;
    const wchar_t* wallpaperStyle;  // what the registry holds afterwards
    const wchar_t* tileWallpaper;
};

class SystemWallpaper : public ::testing::TestWithParam<StyleCase> {
protected:
    // The old wallpaper is read before the assertion, because TearDown runs even when SetUp fails
    // and needs it then.
    void SetUp() override {
        original_ = CurrentWallpaper();
        ASSERT_TRUE(fwtest::WriteFileBytes(picture_, TinyBitmap()));
    }
    void TearDown() override {
        // Runs before the members are destroyed, so the system is given the old picture again
        // before folder_ deletes the test's file.
        SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, original_.data(), SPIF_UPDATEINIFILE);
    }
    // Must stay declared before picture_, whose initializer calls it; members are initialized in
    // declaration order.
    fwtest::ScratchFolder folder_;
    const std::wstring picture_ = folder_.File(L"wall \u00e9t\u00e9.bmp");
    std::wstring original_;
};

TEST_P(SystemWallpaper, IsSetWithItsStyle) {
    const platform::win::WallpaperRoute route =
        platform::win::SetWallpaperReportingRoute(picture_, GetParam().style);
    ASSERT_NE(route, platform::win::WallpaperRoute::Failed);
    EXPECT_EQ(Narrow(CurrentWallpaper()), Narrow(picture_));
    EXPECT_EQ(Narrow(DesktopValue(L"WallpaperStyle")), Narrow(GetParam().wallpaperStyle));
    EXPECT_EQ(Narrow(DesktopValue(L"TileWallpaper")), Narrow(GetParam().tileWallpaper));
}

// Tiling (1) shows up as style "0" with tile "1". The values 3 and -1 must end up with the same
// registry texts as 2.
INSTANTIATE_TEST_SUITE_P(Styles, SystemWallpaper,
                         ::testing::Values(StyleCase{0, L"0", L"0"}, StyleCase{1, L"0", L"1"},
                                           StyleCase{2, L"2", L"0"}, StyleCase{6, L"6", L"0"},
                                           StyleCase{10, L"10", L"0"}, StyleCase{3, L"2", L"0"},
                                           StyleCase{-1, L"2", L"0"}));

// The host window sets the wallpaper from a short-lived thread of its own.
TEST_F(SystemWallpaper, WorksFromAFreshThreadAndSaysHow) {
    // Written by the thread and read only after join, so no lock is needed. GetParam must not be
    // called here, as a TEST_F has no parameter.
    bool ok = false;
    std::thread([&] { ok = platform::SetSystemWallpaper(Narrow(picture_), 10); }).join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(Narrow(CurrentWallpaper()), Narrow(picture_));
    // Set again only to learn the route, which is printed and not checked.
    const auto route = platform::win::SetWallpaperReportingRoute(picture_, 10);
    std::printf("[ ROUTE    ] %s\n",
                route == platform::win::WallpaperRoute::ActiveDesktop
                    ? "IActiveDesktop"
                    : "SystemParametersInfoW (IActiveDesktop not implemented)");
}

struct MappingCase {
    int style;
    int normalized;
    unsigned activeDesktop;
};

class WallpaperStyleMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(WallpaperStyleMapping, MapsToBothNumberings) {
    EXPECT_EQ(platform::win::NormalizeWallpaperStyle(GetParam().style), GetParam().normalized);
    // Takes the normalized style, not the raw one: 22 first becomes 2, then maps to 2, while 6
    // stays 6 and maps to 3.
    EXPECT_EQ(platform::win::ActiveDesktopStyle(GetParam().normalized), GetParam().activeDesktop);
}

INSTANTIATE_TEST_SUITE_P(Styles, WallpaperStyleMapping,
                         ::testing::Values(MappingCase{0, 0, 0}, MappingCase{1, 1, 1},
                                           MappingCase{2, 2, 2}, MappingCase{6, 6, 3},
                                           MappingCase{10, 10, 4}, MappingCase{3, 2, 2},
                                           MappingCase{5, 2, 2}, MappingCase{22, 2, 2}));

}  // namespace
