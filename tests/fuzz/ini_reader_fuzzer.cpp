// Fuzz target of the ini reader, which reads the settings file, the language files and every
// fish's "skin.ini". Besides not crashing, a document the program writes back (the settings
// are rewritten at every change) must read back as the same document, and the settings and
// language readers must keep their values within what the program can use.
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "app/AppConfig.h"
#include "support/IniDocument.h"
#include "support/LanguageTable.h"
#include "support/Settings.h"
#include "widgets/FishFolder.h"

using namespace fuzz_support;

namespace {

QTemporaryDir* Sandbox() {
    static QTemporaryDir dir;
    return &dir;
}

void CheckDocument(const QByteArray& bytes, TTextEncoding withoutBom) {
    TIniDocument doc;
    doc.LoadFromBytes(bytes, withoutBom);
    for (const QString& section : doc.Sections()) {
        FUZZ_CHECK(doc.SectionExists(section));
        doc.ReadString(section, QStringLiteral("name"), QString());
        doc.ReadInteger(section, QStringLiteral("FrameCount"), 20);
    }
    const QByteArray written = doc.ToBytes();
    TIniDocument again;
    again.LoadFromBytes(written, withoutBom);
    FUZZ_CHECK(again.Encoding() == doc.Encoding());
    FUZZ_CHECK(again.Sections() == doc.Sections());
    FUZZ_CHECK(again.ToBytes() == written);

    // The edits the settings store makes.
    again.WriteString(QStringLiteral("Root"), QStringLiteral("ThemeName"), QStringLiteral("Reef"));
    FUZZ_CHECK(again.ReadString(QStringLiteral("root"), QStringLiteral("themename"), QString()) ==
               QStringLiteral("Reef"));
    again.DeleteKey(QStringLiteral("Root"), QStringLiteral("ThemeName"));
    FUZZ_CHECK(!again.ValueExists(QStringLiteral("Root"), QStringLiteral("ThemeName")));
}

// The settings as the start reads them; what it keeps must be usable, and saving and reading
// again must give the same values.
struct TRootValues {
    bool firstRun, autoRun, dblClick, highPerformance, slower, icons;
    QString theme, lang;
    int wrap;
    bool operator==(const TRootValues&) const = default;
};

TRootValues ReadRoot() {
    CloseSettings();
    ReadRootSettings();
    FUZZ_CHECK(IsSafeFolderName(ThemeName));
    FUZZ_CHECK(IsSafeFolderName(LangName));
    FUZZ_CHECK(WallWrapMode >= 0 && WallWrapMode <= 6);
    return {IsFirstRun,         AutoRun,
            IsDblClickShowHide, IsHighPerformanceMode,
            IsSlowerOnBattery,  IsDisplayDesktopIcons,
            ThemeName,          LangName,
            WallWrapMode};
}

void CheckSettingsFile(const QByteArray& bytes) {
    const QString root = Sandbox()->path() + u'/';
    ThemesDir = root + QStringLiteral("Themes/");
    LangDir = root + QStringLiteral("lang/");
    SettingsFile = root + QStringLiteral("settings.ini");
    FUZZ_CHECK(WriteBytes(SettingsFile, bytes));
    const TRootValues first = ReadRoot();
    SaveSettings();
    FUZZ_CHECK(ReadRoot() == first);
    CloseSettings();
}

void CheckLanguageFile(const QByteArray& bytes) {
    LangFile = Sandbox()->path() + QStringLiteral("/lang.txt");
    FUZZ_CHECK(WriteBytes(LangFile, bytes));
    FreeLanguageTable();
    TIniDocument table;
    table.LoadFromBytes(bytes, TTextEncoding::Utf8);
    for (const QString& key : {QStringLiteral("Replace Widget?"), QStringLiteral("Options"),
                               QStringLiteral("UnCompress package failed.")}) {
        const QString text = TranslateText(key);
        FUZZ_CHECK(text == table.ReadString(QStringLiteral("Lang"), key, key));
    }
    FreeLanguageTable();
    LangFile.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CheckDocument(bytes, TTextEncoding::System);
    CheckDocument(bytes, TTextEncoding::Utf8);
    CheckSettingsFile(bytes);
    CheckLanguageFile(bytes);
    return 0;
}
