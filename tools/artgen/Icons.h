// The program's own icons: tray, application and the two package types.
#pragma once

#include <QString>

// Writes tray, application and package icons (PNG and ICO) into `imagesDir`.
bool WriteProgramIcons(const QString& imagesDir);
// Writes the application and package-type icons into a freedesktop hicolor tree
// (`hicolorDir`/<size>x<size>/{apps,mimetypes}/ and scalable/), the application's named appId.
bool WriteHicolorIcons(const QString& hicolorDir, const QString& appId);
