// An ini text held in memory: the settings file, the language files and "skin.ini".
// Lines are trimmed; empty lines and lines starting with ';' are ignored; "[name]" opens a
// section; "name=value" (both trimmed, split at the first '=') is an entry; lines before
// the first section are ignored. Section and entry names match without regard to case.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

enum class TTextEncoding {
    System,   // no byte-order mark: the system's code page (UTF-8 on Linux)
    Utf8,     // no byte-order mark, UTF-8 whatever the system uses
    Utf8Bom,  // UTF-8 with its byte-order mark
    Utf16LE,  // UTF-16 little endian with its mark
    Utf16BE,  // UTF-16 big endian with its mark
};

class TIniDocument {
public:
    // Larger files are not read (an empty document, as for a missing file).
    static constexpr qint64 MaxFileBytes = 1024 * 1024;

    // Reads a file; a missing, unreadable or too large file gives an empty document (returns
    // false).
    // The byte-order mark decides the encoding; without one, `withoutBom`.
    bool LoadFromFile(const QString& path, TTextEncoding withoutBom = TTextEncoding::System);
    void LoadFromBytes(const QByteArray& bytes, TTextEncoding withoutBom = TTextEncoding::System);
    void LoadFromText(const QString& text);

    // Writes every section in order ("[name]", its name=value lines, one empty line) in the
    // encoding it was read with. The file is replaced atomically. Returns false on failure.
    bool SaveToFile(const QString& path) const;
    QByteArray ToBytes() const;
    QString ToText() const;

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& name) const;
    QString ReadString(const QString& section, const QString& name,
                       const QString& defaultValue) const;
    int ReadInteger(const QString& section, const QString& name, int defaultValue) const;
    void WriteString(const QString& section, const QString& name, const QString& value);
    void DeleteKey(const QString& section, const QString& name);
    QStringList Sections() const;
    void Clear();

    TTextEncoding Encoding() const { return FEncoding; }
    void SetEncoding(TTextEncoding e) { FEncoding = e; }

private:
    struct Entry {
        QString name, value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };
    const Section* FindSection(const QString& name) const;
    Section* FindSection(const QString& name);
    Section* AddSection(const QString& name);

    std::vector<Section> FSections;
    QHash<QString, std::size_t> FSectionIndex;  // case-folded name -> place in FSections
    TTextEncoding FEncoding = TTextEncoding::System;
};

// "0x1F" reads as hexadecimal; anything that is no integer gives `ok` false.
int StrToIntDef(const QString& text, int defaultValue, bool* ok = nullptr);
