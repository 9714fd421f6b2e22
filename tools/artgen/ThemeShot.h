// Renders a generated theme the way the program shows it: the wallpaper stretched over the
// screen and every fish of its document drawn at its place and zoom, on one frame of its strip.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

QImage ComposeTheme(const QString& bundledDir, const QString& themeFolder, QSize screen,
                    int frameSeed);
