/*
 * Fills the table with the addresses of the directly linked libzip functions, so nothing is looked
 * up at run time and the pointer returned here is never null.
 */
#include "themes/ZipLibrary.h"

// Linked as usual: the executable's DLLs are loaded from its own folder at start anyway.
const TZipLibrary* ZipLibrary() {
    // The initialisers are matched to the members by position: their order must follow the
    // declaration order in TZipLibrary.
    static const TZipLibrary table{&::zip_open,
                                   &::zip_close,
                                   &::zip_discard,
                                   &::zip_get_num_entries,
                                   &::zip_stat_init,
                                   &::zip_stat_index,
                                   &::zip_file_get_external_attributes,
                                   &::zip_fopen_index,
                                   &::zip_fread,
                                   &::zip_fclose,
                                   &::zip_source_file,
                                   &::zip_source_free,
                                   &::zip_file_add,
                                   &::zip_set_file_compression};
    return &table;
}
