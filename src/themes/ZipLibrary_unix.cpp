/*
 * Resolves the libzip functions at run time and hands them out as one table of pointers. The first
 * ZipLibrary() call runs Load(), which opens the library and looks up each name through Find().
 * The outcome, table or failure, is kept for the rest of the process, so callers get either a
 * complete table or null, and a failed load is not tried again.
 */
#include "themes/ZipLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <optional>

namespace {

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

std::optional<TZipLibrary> Load() {
    // The name the build linked against: another major version may differ in its calls.
    void* library = ::dlopen(FINNWICK_ZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "finnwick: %s\n", ::dlerror());
        return std::nullopt;
    }
    TZipLibrary t{};
    // The chain stops at the first name that is missing, so `t` may be only partly filled here; it
    // is returned only when every lookup succeeded.
    const bool found =
        Find(library, "zip_open", t.open) && Find(library, "zip_close", t.close) &&
        Find(library, "zip_discard", t.discard) &&
        Find(library, "zip_get_num_entries", t.get_num_entries) &&
        Find(library, "zip_stat_init", t.stat_init) &&
        Find(library, "zip_stat_index", t.stat_index) &&
        Find(library, "zip_file_get_external_attributes", t.file_get_external_attributes) &&
        Find(library, "zip_fopen_index", t.fopen_index) && Find(library, "zip_fread", t.fread) &&
        Find(library, "zip_fclose", t.fclose) && Find(library, "zip_source_file", t.source_file) &&
        Find(library, "zip_source_free", t.source_free) &&
        Find(library, "zip_file_add", t.file_add) &&
        Find(library, "zip_set_file_compression", t.set_file_compression);
    if (!found) {
        std::fprintf(stderr, "finnwick: %s lacks a function packages use\n", FINNWICK_ZIP_SONAME);
        ::dlclose(library);
        return std::nullopt;
    }
    return t;  // stays loaded: the next package needs it again
}

}  // namespace

const TZipLibrary* ZipLibrary() {
    static const std::optional<TZipLibrary> table = Load();
    return table ? &*table : nullptr;
}
