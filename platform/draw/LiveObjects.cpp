/*
 * Keeps one process-wide atomic tally per kind of drawing object. Backends add or subtract through
 * the drawcount functions, and LiveDrawObjects reads the three tallies one after another rather
 * than as one snapshot.
 */
#include "platform/draw/LiveObjects.h"

#include <atomic>

namespace plat {

namespace {

std::atomic<int64_t> g_bitmaps{0}, g_canvases{0}, g_fonts{0};

}  // namespace

DrawObjectCounts LiveDrawObjects() {
    DrawObjectCounts counts;
    counts.bitmaps = g_bitmaps.load();
    counts.canvases = g_canvases.load();
    counts.fonts = g_fonts.load();
    return counts;
}

namespace drawcount {

void Bitmaps(int change) { g_bitmaps += change; }
void Canvases(int change) { g_canvases += change; }
void Fonts(int change) { g_fonts += change; }

}  // namespace drawcount

}  // namespace plat
