// The zip library's functions that reading and writing packages use, reached through a
// table. On Linux the library is loaded when a package is first opened or written: with the
// crypto library it brings, linking it would keep 1.5 MiB resident all day in a program that
// installs something now and then.
#pragma once

#include <zip.h>

#include <QString>

struct TZipLibrary {
    decltype(&::zip_open) open;
    decltype(&::zip_close) close;
    decltype(&::zip_discard) discard;
    decltype(&::zip_get_num_entries) get_num_entries;
    decltype(&::zip_stat_init) stat_init;
    decltype(&::zip_stat_index) stat_index;
    decltype(&::zip_file_get_external_attributes) file_get_external_attributes;
    decltype(&::zip_fopen_index) fopen_index;
    decltype(&::zip_fread) fread;
    decltype(&::zip_fclose) fclose;
    decltype(&::zip_source_file) source_file;
    decltype(&::zip_source_free) source_free;
    decltype(&::zip_file_add) file_add;
    decltype(&::zip_set_file_compression) set_file_compression;
};

// The table, loaded at the first call; nullptr when the library cannot be loaded (then no
// package can be read or written, and the callers report that as for an unreadable file).
const TZipLibrary* ZipLibrary();

// A file name as the zip library takes it: UTF-8 on every system (it speaks UTF-16 to
// Windows itself), where the toolkit's 8-bit names on Windows are in the ANSI code page.
inline QByteArray ZipFileName(const QString& path) {
    return path.toUtf8();
}
