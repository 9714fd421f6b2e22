// The metrics of the primary screen a swimming fish reads on every step: the screen's width
// (where it turns) and the height of its work area (how low it may drift); and the screen's
// height, which with the width bounds the frames a fish may have.
// Tests replace the source to make swimming exact.
#pragma once

#include <functional>

struct TScreenMetrics {
    int width = 0;
    int workAreaHeight = 0;
    int height = 0;  // 0 when the source tells only the work area
};

using TScreenMetricsSource = std::function<TScreenMetrics()>;

// The current metrics: the replaced source when one is set, else the primary screen.
TScreenMetrics CurrentScreenMetrics();
// Replaces the source; an empty function restores the primary screen.
void SetScreenMetricsSource(TScreenMetricsSource source);
