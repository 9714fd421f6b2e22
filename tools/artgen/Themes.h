// The bundled themes: a painted wallpaper each and the fish placed on a 1920x1080 screen.
#pragma once

#include <QImage>
#include <QString>
#include <QVector>

struct FishPlacement {
    QString folder;
    int x = 0;
    int y = 0;
    double zoom = 1.0;
};

struct ThemeSpec {
    QString folder;
    QString name;
    QString description;
    QVector<FishPlacement> fish;
    QImage (*paintWall)() = nullptr;
};

inline constexpr int WallWidth = 2560;
inline constexpr int WallHeight = 1440;

QVector<ThemeSpec> BundledThemes();
