// The program's own icons: tray, application and the two package types.
#pragma once

#include <QString>

// Writes tray, application and package icons (PNG and ICO) into `imagesDir`.
bool WriteProgramIcons(const QString& imagesDir);
