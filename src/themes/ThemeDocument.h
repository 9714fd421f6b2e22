// The theme document "theme.fwkt": one JSON object with "info" (the theme's description)
// then "wdgs" (its fish in drawing order). Written as UTF-8 with a byte-order mark and two
// spaces of indentation, always atomically; read in whatever encoding it arrives in.
#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "support/SharedTypes.h"

// Documents are written with their members in the program's order...
using TJson = nlohmann::ordered_json;
// ...and read into sorted objects: an ordered object finds a member by going through all of
// them, which made reading a document of many members take hours.
using TJsonDocument = nlohmann::json;

// What a document may hold to be read at all; beyond it the document is treated as
// malformed (not loaded).
inline constexpr qint64 MaxDocumentBytes = 1024 * 1024;
inline constexpr int MaxDocumentDepth = 64;
inline constexpr std::size_t MaxThemeFish = 10000;

class QDateTime;

inline constexpr const char* ThemeDocumentFile = "theme.fwkt";

// Date and time as the records hold it: days since 1899-12-30 00:00, local wall-clock time.
double DateTimeToDays(const QDateTime& time);

// Text of a document: the byte-order mark decides (UTF-8, UTF-16 LE/BE); without one,
// UTF-16 recognised from the content, else UTF-8 when valid, else Windows-1252.
QString DecodeDocumentText(const QByteArray& bytes);

// Parses a document file; nothing when it is missing, unreadable, no JSON object, larger than
// MaxDocumentBytes, nested deeper than MaxDocumentDepth or with more than MaxThemeFish
// elements in "wdgs".
std::optional<TJsonDocument> ReadJsonDocument(const QString& path);
// The same for a document's text.
std::optional<TJsonDocument> ParseJsonDocument(const std::string& text);

// The "info" object into a record (members missing or not strings stay empty).
TFWKThemeInfo ThemeInfoFromJson(const TJsonDocument& info);
// One "wdgs" element into a record. "zoom" may be a number or a numeric text; missing, not
// a number, or at most 0.1 gives 1.0. A missing "x" or "y" reads as -1, so an element
// without a place goes where a newly added fish goes.
TWidgetInfo WidgetInfoFromJson(const TJsonDocument& element);

TJson ThemeInfoToJson(const TFWKThemeInfo& info);
TJson WidgetInfoToJson(const TWidgetInfo& wi);
// The whole document in the program's layout: BOM, "info" then "wdgs", two-space indent.
QByteArray ThemeDocumentBytes(const TFWKThemeInfo& info, const std::vector<TWidgetInfo>& wdgs);

// Writes through a temporary file in the same folder renamed over the old one, so a crash,
// a full disk or a concurrent reader never sees half a document. False when it failed (the
// previous document is then untouched).
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);
