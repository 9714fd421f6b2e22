/*
 * Parses ini text into an ordered list of sections with ordered entries, answers look-ups, and
 * writes the text back. Loading goes from file to bytes to text, where a byte-order mark picks the
 * decoder; saving goes back through ToText and ToBytes. FSectionIndex holds positions in
 * FSections, so the two must change together, as they do in AddSection and Clear. Ignored lines
 * are not stored, so a load followed by a save drops them.
 */
#include "support/IniDocument.h"

#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include "support/Paths.h"

namespace {

#ifdef _WIN32
const char* const kLineBreak = "\r\n";
#else
const char* const kLineBreak = "\n";
#endif

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

int StrToIntDef(const QString& text, int defaultValue, bool* ok) {
    bool good = false;
    int value = 0;
    // The prefix is cut off before the hexadecimal parse, and a minus sign is applied afterwards:
    // "-0x10" parses "10" as 16 and gives -16. A bare "0x" or a number too large for an int fails
    // and gives the default.
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&good, 16);
    else if (text.startsWith(QLatin1String("-0x"), Qt::CaseInsensitive))
        value = -text.mid(3).toInt(&good, 16);
    else
        value = text.toInt(&good, 10);
    if (ok) *ok = good;
    return good ? value : defaultValue;
}

bool TIniDocument::LoadFromFile(const QString& path, TTextEncoding withoutBom) {
    // Emptied and given its encoding before the read, so a failed load leaves no old entries
    // behind and a later save uses `withoutBom`.
    Clear();
    FEncoding = withoutBom;
    const std::optional<QByteArray> bytes = ReadFileAtMost(path, MaxFileBytes);
    if (!bytes) return false;
    LoadFromBytes(*bytes, withoutBom);
    return true;
}

void TIniDocument::LoadFromBytes(const QByteArray& bytes, TTextEncoding withoutBom) {
    QString text;
    // The mark is cut off before decoding; FEncoding remembers it and ToBytes puts it back.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        FEncoding = TTextEncoding::Utf8Bom;
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        FEncoding = TTextEncoding::Utf16LE;
        QStringDecoder dec(QStringDecoder::Utf16LE);
        text = dec(bytes.mid(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        FEncoding = TTextEncoding::Utf16BE;
        QStringDecoder dec(QStringDecoder::Utf16BE);
        text = dec(bytes.mid(2));
    } else {
        FEncoding = withoutBom;
        text = withoutBom == TTextEncoding::Utf8 ? QString::fromUtf8(bytes)
                                                 : QString::fromLocal8Bit(bytes);
    }
    TTextEncoding keep = FEncoding;
    LoadFromText(text);
    FEncoding = keep;
}

void TIniDocument::LoadFromText(const QString& text) {
    Clear();
    Section* current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        // Trimming also removes the '\r' of a Windows line break, since the text is split at '\n'
        // only.
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // A heading seen before, in whatever letter case, reopens its section, so its entries
            // are added to the first one. AddSection may move the sections in memory, but
            // `current` is replaced at the same moment and never points at an old place.
            current = FindSection(name);
            if (!current) current = AddSection(name);
            continue;
        }
        if (!current) continue;  // entries before the first section are ignored
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;  // a line without '=' never matches a look-up
        const QString name = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // Repeated names are all kept. ReadString returns the first and WriteString changes only
        // the first, while DeleteKey removes every one.
        current->entries.push_back(Entry{name, value});
    }
}

QString TIniDocument::ToText() const {
    QString out;
    for (const Section& s : FSections) {
        out += QLatin1Char('[') + s.name + QLatin1Char(']') + QLatin1String(kLineBreak);
        for (const Entry& e : s.entries)
            out += e.name + QLatin1Char('=') + e.value + QLatin1String(kLineBreak);
        out += QLatin1String(kLineBreak);
    }
    return out;
}

QByteArray TIniDocument::ToBytes() const {
    const QString text = ToText();
    switch (FEncoding) {
        case TTextEncoding::Utf8Bom:
            return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        case TTextEncoding::Utf16LE: {
            // The encoder writes no byte-order mark with its default flags, so it is put in front
            // by hand.
            QStringEncoder enc(QStringEncoder::Utf16LE);
            return QByteArray("\xFF\xFE") + QByteArray(enc(text));
        }
        case TTextEncoding::Utf16BE: {
            QStringEncoder enc(QStringEncoder::Utf16BE);
            return QByteArray("\xFE\xFF") + QByteArray(enc(text));
        }
        case TTextEncoding::Utf8:
            return text.toUtf8();
        case TTextEncoding::System:
            break;
    }
    return text.toLocal8Bit();
}

bool TIniDocument::SaveToFile(const QString& path) const {
    // Written to a temporary file beside the target and renamed over it, so a crash or a
    // concurrent reader never sees half a file. Unbuffered, so that a short write (full
    // disk) shows here: a buffered save file would commit a truncated file as a success.
    const QByteArray bytes = ToBytes();
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    // A write may take only part of the bytes, so the loop goes on from where the last one
    // stopped. An empty document skips the loop and commits an empty file.
    for (qint64 written = 0; written < bytes.size();) {
        const qint64 n = f.write(bytes.constData() + written, bytes.size() - written);
        // Cancelling drops the temporary file, so the existing target stays as it was.
        if (n <= 0) {
            f.cancelWriting();
            return false;
        }
        written += n;
    }
    return f.commit();
}

const TIniDocument::Section* TIniDocument::FindSection(const QString& name) const {
    const auto it = FSectionIndex.constFind(name.toCaseFolded());
    return it == FSectionIndex.cend() ? nullptr : &FSections[*it];
}

// The pointer refers into FSections and holds only until a section is added or the document is
// cleared.
TIniDocument::Section* TIniDocument::FindSection(const QString& name) {
    const auto it = FSectionIndex.constFind(name.toCaseFolded());
    return it == FSectionIndex.cend() ? nullptr : &FSections[*it];
}

// The caller must have found no section of this name: a second one would take over the index entry
// and hide the first from look-ups. The index is filled before the push because the size is then
// the new section's position.
TIniDocument::Section* TIniDocument::AddSection(const QString& name) {
    FSectionIndex.insert(name.toCaseFolded(), FSections.size());
    FSections.push_back(Section{name, {}});
    return &FSections.back();
}

bool TIniDocument::SectionExists(const QString& section) const {
    return FindSection(section) != nullptr;
}

bool TIniDocument::ValueExists(const QString& section, const QString& name) const {
    if (const Section* s = FindSection(section))
        for (const Entry& e : s->entries)
            if (SameName(e.name, name)) return true;
    return false;
}

QString TIniDocument::ReadString(const QString& section, const QString& name,
                                 const QString& defaultValue) const {
    if (const Section* s = FindSection(section))
        for (const Entry& e : s->entries)
            if (SameName(e.name, name)) return e.value;
    return defaultValue;
}

// An entry that is present but holds no integer gives the default as well; "0x1F" gives 31.
int TIniDocument::ReadInteger(const QString& section, const QString& name, int defaultValue) const {
    if (!ValueExists(section, name)) return defaultValue;
    return StrToIntDef(ReadString(section, name, QString()), defaultValue);
}

// An existing entry keeps its place and the spelling of its name; a new one goes to the end of its
// section.
void TIniDocument::WriteString(const QString& section, const QString& name, const QString& value) {
    Section* s = FindSection(section);
    if (!s) s = AddSection(section);
    for (Entry& e : s->entries)
        if (SameName(e.name, name)) {
            e.value = value;
            return;
        }
    s->entries.push_back(Entry{name, value});
}

// The section stays even when its last entry goes, so the positions in FSectionIndex remain right
// and ToText still writes its heading.
void TIniDocument::DeleteKey(const QString& section, const QString& name) {
    if (Section* s = FindSection(section))
        std::erase_if(s->entries, [&](const Entry& e) { return SameName(e.name, name); });
}

QStringList TIniDocument::Sections() const {
    QStringList out;
    for (const Section& s : FSections) out << s.name;
    return out;
}

// FEncoding is left alone, so a document that is emptied and refilled from text is still written
// in the same encoding.
void TIniDocument::Clear() {
    FSections.clear();
    FSectionIndex.clear();
}
