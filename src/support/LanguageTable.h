// Translation of every user-visible text. The English text is the key; translations live
// in LangDir + LangName + ".txt", section "Lang". A missing file or entry gives the English.
#pragma once

#include <QString>

class QLocale;

extern QString LangDir;          // folder of the language files, with trailing separator
extern QString LangName;         // chosen language code, e.g. de_DE
extern QString LangFile;         // LangDir + LangName + ".txt"; empty switches translation off
extern QString LangDisplayName;  // the language's own name (entry "LangName")

QString TranslateText(const QString& text, const QString& section = QStringLiteral("Lang"));
void LoadLangFile();
// Locale code of the user: two-letter language, "_", country ("en_US"); "en" at least.
QString GetSystemLangCode();
// The same code for any locale (GetSystemLangCode gives the system's).
QString LangCodeOf(const QLocale& locale);
// Releases the table (at exit; tests use it to start over).
void FreeLanguageTable();
