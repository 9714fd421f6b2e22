/*
 * Translates texts through one ini table that TranslateText loads when first needed, and builds
 * locale codes. The table does not remember which file it came from, so LoadLangFile must be
 * called after LangFile changes, or the old translations stay in use.
 */
#include "support/LanguageTable.h"

#include <QFileInfo>
#include <QLocale>
#include <memory>

#include "support/IniDocument.h"

QString LangDir;
QString LangName;
QString LangFile;
QString LangDisplayName;

namespace {
std::unique_ptr<TIniDocument> LanguageTable;  // absent until the first successful load
}

void LoadLangFile() {
    if (LangFile.isEmpty()) return;
    // Dropped before the load, so a failure leaves no table and TranslateText tries again at its
    // next call.
    LanguageTable.reset();
    auto table = std::make_unique<TIniDocument>();
    if (table->LoadFromFile(LangFile, TTextEncoding::Utf8)) LanguageTable = std::move(table);
}

QString TranslateText(const QString& text, const QString& section) {
    if (LangFile.isEmpty()) return text;
    if (text.trimmed().isEmpty()) return text;
    // Checked on every call: deleting the file switches translation off at once.
    if (!QFileInfo(LangFile).isFile()) return text;
    if (!LanguageTable) LoadLangFile();
    if (!LanguageTable || !LanguageTable->ValueExists(section, text)) return text;
    return LanguageTable->ReadString(section, text, text);
}

QString GetSystemLangCode() {
    return LangCodeOf(QLocale::system());
}

QString LangCodeOf(const QLocale& locale) {
    QString code;
    if (locale.language() != QLocale::C && locale.language() != QLocale::AnyLanguage)
        code = QLocale::languageToCode(locale.language(), QLocale::ISO639Part1);
    // Only the language falls back: one without a two-letter code gives "en_CH" in Switzerland.
    if (code.size() != 2) code = QStringLiteral("en");
    if (locale.territory() != QLocale::AnyTerritory) {
        const QString country = QLocale::territoryToCode(locale.territory());
        if (!country.isEmpty()) code += QLatin1Char('_') + country;
    }
    return code;
}

void FreeLanguageTable() {
    LanguageTable.reset();
}
