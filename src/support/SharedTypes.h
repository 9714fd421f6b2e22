// Records shared by the fish, theme, catalogue and package code.
#pragma once

#include <QString>

// One fish: catalogue entry, theme document element and the description a fish is made from.
struct TWidgetInfo {
    QString name;    // display name
    QString folder;  // name of the fish folder
    int x = -1;      // left edge in screen pixels; (-1, -1) marks a fish without a place
    int y = -1;      // top edge in screen pixels
    double dt = 0;   // date and time (days since 1899-12-30, as the documents store it)
    float zoom = 1.0f;
};

// One theme: catalogue entry and the "info" block of a theme document.
struct TFWKThemeInfo {
    QString name, folder, author, email, url, ver, description;
    double dt = 0;
};

// A command word and its argument, left by a package installed at start-up for the main window.
struct TCmdData {
    QString cmd;
    QString param;
};
