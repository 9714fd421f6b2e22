// Fish and theme packages (zip archives): packing, installing, and the package given on the
// command line at start-up.
#pragma once

#include <QString>

// Start-up handling of the first command-line argument. False means start-up must end
// (a package was given whose installation did not complete).
bool OpenPackageFile(const QString& file);
