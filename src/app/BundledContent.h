// The fish and themes that ship with the program, and the first-run step that copies them
// into the user's data folders.
#pragma once

#include <QString>

// Folder of the shipped content, ending with PathDelim: AppDir + "bundled/" when that exists
// (build tree, portable copy), else the installed data folder beside the program.
QString BundledDir();

// When ThemesDir has no "Default" theme or WidgetsDir holds no fish, copies the shipped themes
// into ThemesDir and the shipped fish into WidgetsDir. A file that already exists is never
// replaced, and a theme or fish folder that is already complete (it has its "theme.fwkt" or
// "skin.ini") is left exactly as it is; a partial folder only gains its missing files.
// Errors are swallowed: whatever could be copied stays.
void InstallBundledContent();
