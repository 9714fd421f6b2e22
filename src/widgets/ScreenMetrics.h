// The metrics of the desktop a swimming fish reads on every step: the width of the whole
// desktop, every monitor side by side (where it turns), and the height of its work area (how
// low it may drift); and the desktop's height, which with the width bounds the frames a fish
// may have. Tests replace the source to make swimming exact.
#pragma once

#include <QPoint>
#include <QRect>

#include <functional>
#include <vector>

struct TScreenMetrics {
    int width = 0;
    int workAreaHeight = 0;
    int height = 0;  // 0 when the source tells only the work area
};

using TScreenMetricsSource = std::function<TScreenMetrics()>;

// The current metrics: the replaced source when one is set, else the whole desktop.
TScreenMetrics CurrentScreenMetrics();
// Replaces the source; an empty function restores the whole desktop.
void SetScreenMetricsSource(TScreenMetricsSource source);

// Where a fish covering `fish` goes so that it lies within `area` (after monitors went away or
// the desktop became smaller): unchanged when it is inside already, else moved the least way
// in; one larger than the area keeps to its top-left corner.
QPoint PlacedInside(const QRect& fish, const QRect& area);
// The same within the desktop `area`, and then onto a monitor: a fish seen on none of them (in
// a corner of the desktop that no monitor shows, when their sizes differ) goes the least way
// onto the nearest. One seen on a monitor, even in part, stays where it is.
QPoint PlacedInView(const QRect& fish, const QRect& area, const std::vector<QRect>& monitors);
