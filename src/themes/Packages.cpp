#include "themes/Packages.h"

// Installing packages arrives with the package code; until then no argument is a package.
bool OpenPackageFile(const QString&) {
    return true;
}
