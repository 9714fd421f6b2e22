// The settings store: "settings.ini" held in memory, written only by SaveSettings.
// A read that yields its default removes the key, so the file keeps only what differs.
#pragma once

#include <QString>

extern QString SettingsFile;

void OpenSettings();
void SaveSettings();
void CloseSettings();  // releases the store without saving (at exit; tests)

QString ReadSettingStr(const QString& section, const QString& key, const QString& def);
int ReadSettingInt(const QString& section, const QString& key, int def);
bool ReadSettingBool(const QString& section, const QString& key, bool def);
void WriteSettingStr(const QString& section, const QString& key, const QString& value,
                     const QString& def);
void WriteSettingBool(const QString& section, const QString& key, bool value);
