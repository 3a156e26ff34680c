// The picture a window paints before it goes onto the window's surface in one
// copy, so that nothing half-drawn is ever shown. One picture serves every
// window of a thread (their paints follow one another), grown to the largest
// client, so that a paint neither allocates nor clears a picture of the
// window's size. What was drawn there before is still there: the painter
// covers the whole client first (an opaque background).
#pragma once

#include <memory>

#include "platform/gfx/Gdi.h"

class COffscreenPaint {
public:
    // A client of this size, clipped to it.
    COffscreenPaint(int width, int height);
    ~COffscreenPaint();
    COffscreenPaint(const COffscreenPaint&) = delete;
    COffscreenPaint& operator=(const COffscreenPaint&) = delete;

    plat::Canvas& Dc() { return *m_canvas; }
    // Ends the painting and copies the client onto the target.
    void CopyTo(plat::Canvas& target);

private:
    int m_width, m_height;
    bool m_borrowed = false;  // the thread's picture, rather than one of its own
    plat::Bitmap m_picture;
    std::unique_ptr<plat::Canvas> m_canvas;
};
