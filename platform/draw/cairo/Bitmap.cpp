// Bitmaps over Cairo image surfaces, PNG encoding, and decoding of pictures
// from memory over gdk-pixbuf.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>

#include "platform/draw/Pixels.h"
#include "platform/draw/cairo/CairoInternal.h"

namespace plat {

// Takes over the caller's reference: a surface in an error state is destroyed here and a null
// Bitmap is returned, so the caller must not destroy it in either case.
Bitmap BitmapFromSurface(cairo_surface_t* surface) {
    Bitmap b;
    if (!surface) return b;
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return b;
    }
    auto data = std::make_shared<Bitmap::Data>();
    data->surface = surface;
    return Bitmap::FromData(std::move(data));
}

Bitmap::Bitmap(int width, int height) {
    auto data = std::make_shared<Data>();
    // Negative sizes become 0; the surface is ARGB32, whose pixels are premultiplied, as Pixels.h
    // expects.
    data->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(0, width),
                                               std::max(0, height));
    m_data = std::move(data);
}

Bitmap Bitmap::Clone() const {
    if (IsNull()) return {};
    Bitmap copy(Width(), Height());
    cairo_t* cr = cairo_create(SurfaceOf(copy));
    // SOURCE replaces the copy's pixels with the source's, alpha included, rather than compositing
    // over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, SurfaceOf(*this), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return copy;
}

int Bitmap::Width() const { return m_data ? cairo_image_surface_get_width(m_data->surface) : 0; }
int Bitmap::Height() const { return m_data ? cairo_image_surface_get_height(m_data->surface) : 0; }

uint32_t RawPixel(const Bitmap& b, int x, int y) {
    cairo_surface_t* s = SurfaceOf(b);
    if (!s || x < 0 || y < 0 || x >= b.Width() || y >= b.Height()) return 0;
    // The flush makes pending Cairo drawing reach the memory read below; rows are stride bytes
    // apart, and the stride can exceed 4 * width.
    cairo_surface_flush(s);
    const unsigned char* row =
        cairo_image_surface_get_data(s) + size_t(y) * size_t(cairo_image_surface_get_stride(s));
    return reinterpret_cast<const uint32_t*>(row)[x];
}

std::vector<uint32_t> Bitmap::ToArgb() const {
    std::vector<uint32_t> out;
    cairo_surface_t* s = SurfaceOf(*this);
    if (!s) return out;
    cairo_surface_flush(s);
    int w = Width(), h = Height(), stride = cairo_image_surface_get_stride(s);
    out.reserve(size_t(w) * size_t(h));
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        // Pixels are unpremultiplied on the way out, so a round trip through FromArgb is lossy at
        // low alpha: at alpha 2 a channel of 100 premultiplies to 1 and comes back as 128.
        for (int x = 0; x < w; ++x) out.push_back(Unpremultiply(row[x]));
    }
    return out;
}

Bitmap Bitmap::FromArgb(int width, int height, const std::vector<uint32_t>& argb) {
    // A non-positive size or too few pixels gives a null Bitmap; pixels beyond width * height are
    // ignored.
    if (width <= 0 || height <= 0 || argb.size() < size_t(width) * size_t(height)) return {};
    Bitmap b(width, height);
    cairo_surface_t* s = SurfaceOf(b);
    // The surface is flushed before its memory is written and marked dirty after, so Cairo drops
    // anything it cached of the old pixels.
    cairo_surface_flush(s);
    int stride = cairo_image_surface_get_stride(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < width; ++x) row[x] = Premultiply(argb[size_t(y) * size_t(width) + x]);
    }
    cairo_surface_mark_dirty(s);
    return b;
}

namespace {

// Write callback for Cairo's PNG stream: appends each chunk to the std::string passed as closure
// and never reports failure.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string Bitmap::EncodePng() const {
    std::string out;
    if (IsNull()) return out;
    // A partly written PNG is discarded on failure, so an empty string is the only failure result.
    if (cairo_surface_write_to_png_stream(SurfaceOf(*this), AppendBytes, &out) !=
        CAIRO_STATUS_SUCCESS)
        out.clear();
    return out;
}

Bitmap Bitmap::Decode(std::string_view bytes) {
    // All bytes go to a gdk-pixbuf loader, which detects the format itself; close is called even
    // after a failed write.
    if (bytes.empty()) return {};
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* error = nullptr;
    bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()),
                                      bytes.size(), &error);
    if (error) g_clear_error(&error);
    // Both write and close must succeed, and each GError is cleared so none is kept.
    ok = gdk_pixbuf_loader_close(loader, &error) && ok;
    if (error) g_clear_error(&error);
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    Bitmap result;
    // Only 8-bit RGB pixbufs are converted; any other picture gives a null Bitmap.
    if (pixbuf && gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB &&
        gdk_pixbuf_get_bits_per_sample(pixbuf) == 8) {
        int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
        int n = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
        bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
        const guchar* px = gdk_pixbuf_read_pixels(pixbuf);
        std::vector<uint32_t> argb(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Pixbuf rows are rowstride bytes apart and pixels n bytes wide, so both are read
                // rather than assumed; without alpha every pixel is opaque.
                const guchar* p = px + size_t(y) * size_t(stride) + size_t(x) * size_t(n);
                uint32_t a = alpha ? p[3] : 255;
                argb[size_t(y) * size_t(w) + x] = (a << 24) | (uint32_t(p[0]) << 16) |
                                                  (uint32_t(p[1]) << 8) | uint32_t(p[2]);
            }
        result = FromArgb(w, h, argb);
    }
    // The loader owns the pixbuf, so unreffing the loader releases both; result already holds its
    // own pixels from FromArgb.
    g_object_unref(loader);
    return result;
}

}  // namespace plat
