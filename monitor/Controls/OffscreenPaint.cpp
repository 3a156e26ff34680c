/*
 * Lends each thread one reusable picture for off-screen painting. A COffscreenPaint marks the
 * picture in use, grows it when a client is larger, and clips its canvas to the requested size. A
 * nested paint on the same thread gets a picture of its own instead. The destructor frees the
 * canvas and ends the borrow.
 */
#include "monitor/Controls/OffscreenPaint.h"

#include <algorithm>

using namespace plat;

namespace {

struct ThreadPicture {
    Bitmap picture;
    bool inUse = false;
};

ThreadPicture& ThisThreadsPicture() {
    thread_local ThreadPicture held;
    return held;
}

}  // namespace

COffscreenPaint::COffscreenPaint(int width, int height) : m_width(width), m_height(height) {
    ThreadPicture& held = ThisThreadsPicture();
    if (held.inUse) {
        // A paint within a paint: a picture of its own.
        m_picture = Bitmap(width, height);
    } else {
        if (held.picture.IsNull() || held.picture.Width() < width ||
            held.picture.Height() < height) {
            // Growth keeps the larger value of each side: a 400 by 300 picture asked for 500 by
            // 200 becomes 500 by 300, so alternating window sizes never shrink it.
            const int w = held.picture.IsNull() ? width : std::max(width, held.picture.Width());
            const int h = held.picture.IsNull() ? height : std::max(height, held.picture.Height());
            held.picture = Bitmap(w, h);
        }
        held.inUse = true;
        m_borrowed = true;
        m_picture = held.picture;
    }
    m_canvas = std::make_unique<Canvas>(m_picture);
    m_canvas->IntersectClipRect({0, 0, width, height});
}

COffscreenPaint::~COffscreenPaint() {
    // The canvas is released before the flag clears, so no canvas still draws on the picture once
    // another paint may borrow it.
    m_canvas.reset();
    if (m_borrowed) ThisThreadsPicture().inUse = false;
}

void COffscreenPaint::CopyTo(Canvas& target) {
    m_canvas.reset();  // flushes what was drawn
    target.BitBlt(0, 0, m_width, m_height, m_picture, 0, 0);
}
