/*
 * Keeps the settings in one in-memory ini document that the read and write functions reach through
 * Doc, which opens it at first use. With no store open and SettingsFile empty, reads give their
 * default and writes do nothing. Keys removed by reads also reach the disk only through
 * SaveSettings, which must therefore run before CloseSettings.
 */
#include "support/Settings.h"

#include <memory>

#include "support/IniDocument.h"

QString SettingsFile;

namespace {

std::unique_ptr<TIniDocument> Store;  // absent until first used

TIniDocument* Doc() {
    if (!Store) OpenSettings();
    return Store.get();
}

}  // namespace

void OpenSettings() {
    if (SettingsFile.isEmpty()) return;
    // Replaces an open store, so unsaved changes are lost. A failed load still leaves an empty,
    // usable store.
    Store = std::make_unique<TIniDocument>();
    // Without a byte-order mark the file is in the system's code page and is written back so.
    Store->LoadFromFile(SettingsFile, TTextEncoding::System);
}

void SaveSettings() {
    if (!Store || SettingsFile.isEmpty()) return;
    Store->SaveToFile(SettingsFile);
}

void CloseSettings() {
    Store.reset();
}

QString ReadSettingStr(const QString& section, const QString& key, const QString& def) {
    TIniDocument* doc = Doc();
    if (!doc) return def;
    const QString value = doc->ReadString(section, key, def);
    if (value == def) doc->DeleteKey(section, key);
    return value;
}

int ReadSettingInt(const QString& section, const QString& key, int def) {
    TIniDocument* doc = Doc();
    if (!doc) return def;
    const int value = doc->ReadInteger(section, key, def);
    // A value that is no integer reads as the default, so its key is removed too.
    if (value == def) doc->DeleteKey(section, key);
    return value;
}

bool ReadSettingBool(const QString& section, const QString& key, bool def) {
    TIniDocument* doc = Doc();
    if (!doc) return def;
    // Every integer but 0 counts as true.
    const bool value = doc->ReadInteger(section, key, def ? 1 : 0) != 0;
    if (value == def) doc->DeleteKey(section, key);
    return value;
}

void WriteSettingStr(const QString& section, const QString& key, const QString& value,
                     const QString& def) {
    TIniDocument* doc = Doc();
    if (!doc) return;
    if (value == def)
        doc->DeleteKey(section, key);
    else
        doc->WriteString(section, key, value);
}

// Stores the value even if it is the default; a later read that yields its default removes it.
void WriteSettingBool(const QString& section, const QString& key, bool value) {
    if (TIniDocument* doc = Doc())
        doc->WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
