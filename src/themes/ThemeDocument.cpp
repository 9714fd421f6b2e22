/*
 * Turns theme documents from raw bytes into records and back. On reading, ReadJsonDocument caps
 * the file size, DecodeDocumentText settles the encoding and ParseJsonDocument applies the
 * structural limits; the FromJson functions then pick out members leniently, using a default for a
 * missing or mistyped one instead of failing. On writing, ThemeDocumentBytes builds the ordered
 * document from the records, and WriteFileAtomically puts bytes on disk. No state is kept between
 * calls.
 */
#include "themes/ThemeDocument.h"

#include <QDateTime>
#include <QSaveFile>
#include <QStringDecoder>
#include <cmath>

#include "support/Paths.h"

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Gives every byte a character, so it cannot fail and can serve as the last resort in
// DecodeDocumentText. Byte 0x80 takes table entry 0, U+20AC; byte 0xE9 lies outside the table's
// range and becomes U+00E9 directly.
QString FromCp1252(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        // Where char is signed, bytes from 0x80 up are negative and would miss the range test
        // below.
        const auto b = static_cast<unsigned char>(ch);
        out += QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
    }
    return out;
}

QString Decode(QStringDecoder::Encoding encoding, QByteArrayView bytes) {
    QStringDecoder dec(encoding);
    return dec(bytes);
}

// Without a mark, UTF-16 shows as zero bytes in every other position (JSON is mostly ASCII).
std::optional<QStringDecoder::Encoding> GuessUtf16(const QByteArray& bytes) {
    // Clearing the lowest bit drops an odd last byte, which keeps bytes[i + 1] in range. The first
    // 512 bytes are enough of a sample.
    const qsizetype n = std::min<qsizetype>(bytes.size() & ~qsizetype(1), 512);
    if (n < 2) return std::nullopt;
    qsizetype zeroEven = 0, zeroOdd = 0;
    for (qsizetype i = 0; i < n; i += 2) {
        zeroEven += bytes[i] == 0;
        zeroOdd += bytes[i + 1] == 0;
    }
    const qsizetype pairs = n / 2;
    // One side needs zeros in at least 40 % of the pairs and the other in under 10 %. With 256
    // pairs that means 103 or more against 25 or fewer. Zeros in the second byte of a pair mean
    // little-endian, since the high byte comes last there.
    if (zeroOdd * 10 >= pairs * 4 && zeroEven * 10 < pairs) return QStringDecoder::Utf16LE;
    if (zeroEven * 10 >= pairs * 4 && zeroOdd * 10 < pairs) return QStringDecoder::Utf16BE;
    return std::nullopt;
}

// The type is tested first because get<std::string>() throws on a value that is not a string.
QString Str(const TJsonDocument& obj, const char* key) {
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return {};
    return QString::fromStdString(it->get<std::string>());
}

// Accepts numeric text as well, so "12.5" and 12.5 read alike; text that does not convert counts
// as missing.
std::optional<double> Number(const TJsonDocument& obj, const char* key) {
    const auto it = obj.find(key);
    if (it == obj.end()) return std::nullopt;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) {
        bool ok = false;
        const double v = QString::fromStdString(it->get<std::string>()).trimmed().toDouble(&ok);
        if (ok) return v;
    }
    return std::nullopt;
}

int Coordinate(const TJsonDocument& obj, const char* key) {
    const std::optional<double> v = Number(obj, key);
    // Converting a double outside int's range is undefined behaviour, so anything beyond 1e9
    // either way reads as -1, like a missing value. NaN needs its own test because it would pass
    // the comparison.
    if (!v || !std::isfinite(*v) || std::fabs(*v) > 1e9) return -1;
    // Truncates toward zero: 12.9 gives 12 and -3.7 gives -3.
    return static_cast<int>(std::trunc(*v));
}

std::string Utf8(const QString& s) {
    return s.toStdString();
}

}  // namespace

double DateTimeToDays(const QDateTime& time) {
    if (!time.isValid()) return 0;
    const QDateTime local = time.toLocalTime();
    // Whole days come from the date and the fraction from the time of day: 1900-01-01 12:00 is 2
    // days plus 43200000 / 86400000, so 2.5. An invalid time gives 0, the same value as the
    // starting moment itself.
    return static_cast<double>(QDate(1899, 12, 30).daysTo(local.date())) +
           local.time().msecsSinceStartOfDay() / 86400000.0;
}

QString DecodeDocumentText(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) return Decode(QStringDecoder::Utf16LE, bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF")) return Decode(QStringDecoder::Utf16BE, bytes.mid(2));
    // Has to come before the UTF-8 attempt: ASCII text stored as UTF-16 is also valid UTF-8, with
    // a zero character beside each letter, and would be accepted there.
    if (const auto utf16 = GuessUtf16(bytes)) return Decode(*utf16, bytes);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // The error flag is meaningful only after the decoding above has run.
    if (!utf8.hasError()) return text;
    return FromCp1252(bytes);
}

std::optional<TJsonDocument> ReadJsonDocument(const QString& path) {
    const std::optional<QByteArray> bytes = ReadFileAtMost(path, MaxDocumentBytes);
    if (!bytes) return std::nullopt;
    return ParseJsonDocument(DecodeDocumentText(*bytes).toStdString());
}

std::optional<TJsonDocument> ParseJsonDocument(const std::string& text) {
    // The factor 3 covers the worst growth in decoding: a Windows-1252 byte such as 0x80 becomes
    // U+20AC, which takes three bytes in UTF-8.
    if (text.size() > std::size_t(MaxDocumentBytes) * 3) return std::nullopt;  // UTF-8 of 1 MiB
    bool tooDeep = false;
    const TJsonDocument::parser_callback_t depthCheck =
        [&tooDeep](int depth, TJsonDocument::parse_event_t event, TJsonDocument&) {
            // `depth` counts from 0 at the outermost value
            if (depth >= MaxDocumentDepth && (event == TJsonDocument::parse_event_t::object_start ||
                                              event == TJsonDocument::parse_event_t::array_start))
                tooDeep = true;
            // False makes the parser discard the value, so once the limit is hit nothing further
            // is kept. With a limit of 64, depths 0 to 63 pass and the 65th nested level sets the
            // flag.
            return !tooDeep;
        };
    // The last argument turns exceptions off: malformed text yields a discarded value, which is
    // tested below.
    TJsonDocument doc = TJsonDocument::parse(text, depthCheck, false);
    if (tooDeep || doc.is_discarded() || !doc.is_object()) return std::nullopt;
    if (const auto wdgs = doc.find("wdgs"); wdgs != doc.end() && wdgs->size() > MaxThemeFish)
        return std::nullopt;
    return doc;
}

TFWKThemeInfo ThemeInfoFromJson(const TJsonDocument& info) {
    TFWKThemeInfo r;
    if (!info.is_object()) return r;
    r.name = Str(info, "name");
    r.folder = Str(info, "folder");
    r.author = Str(info, "author");
    r.email = Str(info, "email");
    r.url = Str(info, "url");
    r.ver = Str(info, "ver");
    r.description = Str(info, "description");
    return r;
}

TWidgetInfo WidgetInfoFromJson(const TJsonDocument& element) {
    TWidgetInfo r;
    if (!element.is_object()) return r;
    r.name = Str(element, "name");
    r.folder = Str(element, "folder");
    r.x = Coordinate(element, "x");
    r.y = Coordinate(element, "y");
    const std::optional<double> zoom = Number(element, "zoom");
    // No zoom, or one of 0.1 or less, is 1; any other is kept within the range a fish's Zoom
    // menu offers, 20 % to 200 %.
    constexpr double minZoom = 0.2, maxZoom = 2.0;
    // The 0.1 test comes before the bounds, so 0.05 gives 1.0 and not 0.2, while 0.15 is raised to
    // 0.2 and 5 is lowered to 2.0.
    r.zoom =
        zoom && std::isfinite(*zoom) && *zoom > 0.1 ? float(qBound(minZoom, *zoom, maxZoom)) : 1.0f;
    return r;
}

TJson ThemeInfoToJson(const TFWKThemeInfo& info) {
    // TJson keeps insertion order, so the order of these assignments is the order of the members
    // in the file.
    TJson j = TJson::object();
    j["name"] = Utf8(info.name);
    j["folder"] = Utf8(info.folder);
    j["author"] = Utf8(info.author);
    j["email"] = Utf8(info.email);
    j["url"] = Utf8(info.url);
    j["ver"] = Utf8(info.ver);
    j["description"] = Utf8(info.description);
    return j;
}

TJson WidgetInfoToJson(const TWidgetInfo& wi) {
    TJson j = TJson::object();
    j["name"] = Utf8(wi.name);
    j["folder"] = Utf8(wi.folder);
    j["x"] = wi.x;
    j["y"] = wi.y;
    // Seven significant digits: a zoom of 0.9 is written 0.9, not 0.899999976.
    j["zoom"] = QString::number(double(wi.zoom), 'g', 7).toDouble();
    return j;
}

QByteArray ThemeDocumentBytes(const TFWKThemeInfo& info, const std::vector<TWidgetInfo>& wdgs) {
    TJson doc = TJson::object();
    doc["info"] = ThemeInfoToJson(info);
    // Set explicitly so that a theme without fish still gets an empty "wdgs" array.
    doc["wdgs"] = TJson::array();
    for (const TWidgetInfo& wi : wdgs) doc["wdgs"].push_back(WidgetInfoToJson(wi));
    // The replace handler substitutes invalid UTF-8, where the default handler would throw.
    const std::string text = doc.dump(2, ' ', false, TJson::error_handler_t::replace);
    return QByteArray("\xEF\xBB\xBF") + QByteArray::fromStdString(text) + '\n';
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    // Unbuffered, so that a short write (full disk, size limit) shows here: a buffered
    // QSaveFile flushes at commit() and reports success for a truncated file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    qint64 written = 0;
    while (written < bytes.size()) {
        // A write may take only part of the data, so the loop continues from the count reached so
        // far. Empty `bytes` skips the loop and commits an empty file.
        const qint64 n = f.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            // Drops the temporary file's content, so the document already at `path` stays as it
            // was.
            f.cancelWriting();
            return false;
        }
        written += n;
    }
    // The new content replaces the old file here, so a failure at this step must also reach the
    // caller.
    return f.commit();
}
