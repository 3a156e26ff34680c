// Bitmaps over DIB sections; pictures decoded and PNGs encoded by GDI+ over
// memory streams.
#include <cstring>
#include <mutex>
#include <string>

#include "platform/draw/Icon.h"
#include "platform/draw/IconFile.h"
#include "platform/draw/Pixels.h"
#include "platform/draw/gdi/GdiPlus.h"

#include <shlwapi.h>

namespace plat {

// GDI+ has to be started before any GDI+ object is made; each function here that makes one calls
// this first, and call_once keeps concurrent first calls from starting it twice.
void EnsureGdiplus() {
    // Started once and never shut down: bitmaps and fonts live until the
    // process ends.
    static std::once_flag once;
    std::call_once(once, [] {
        ULONG_PTR token = 0;
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
    });
}

std::unique_ptr<Gdiplus::Bitmap> PixelView(const Bitmap& b, const RECT& part) {
    EnsureGdiplus();
    // Row-major with the bitmap's width as the pixel step between rows, so part (2, 3, …) of a
    // 10-wide bitmap starts at pixel 3 * 10 + 2 = 32.
    BYTE* first = reinterpret_cast<BYTE*>(BitsOf(b) + size_t(part.top) * size_t(b.Width()) +
                                          size_t(part.left));
    return std::make_unique<Gdiplus::Bitmap>(part.Width(), part.Height(), StrideOf(b),
                                             PixelFormat32bppPARGB, first);
}

// m_data is set even when the size is not positive or the DIB cannot be made, in which case it
// holds no pixels.
Bitmap::Bitmap(int width, int height) {
    auto data = std::make_shared<Data>();
    if (width > 0 && height > 0) {
        BITMAPINFO info = TopDownDibInfo(width, height);
        void* bits = nullptr;
        data->dib = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (data->dib) {
            data->bits = static_cast<uint32_t*>(bits);  // zeroed: transparent black
            data->width = width;
            data->height = height;
        }
    }
    m_data = std::move(data);
}

Bitmap Bitmap::Clone() const {
    if (IsNull()) return {};
    Bitmap copy(Width(), Height());
    if (BitsOf(*this) && BitsOf(copy))
        std::memcpy(BitsOf(copy), BitsOf(*this), size_t(StrideOf(*this)) * size_t(Height()));
    return copy;
}

int Bitmap::Width() const { return m_data ? m_data->width : 0; }
int Bitmap::Height() const { return m_data ? m_data->height : 0; }

uint32_t RawPixel(const Bitmap& b, int x, int y) {
    // Any position outside the bitmap, or a bitmap without pixels, reads as 0.
    if (!BitsOf(b) || x < 0 || y < 0 || x >= b.Width() || y >= b.Height()) return 0;
    return BitsOf(b)[size_t(y) * size_t(b.Width()) + size_t(x)];
}

std::vector<uint32_t> Bitmap::ToArgb() const {
    std::vector<uint32_t> out;
    const uint32_t* bits = BitsOf(*this);
    if (!bits) return out;
    const size_t n = size_t(Width()) * size_t(Height());
    out.reserve(n);
    // Stored pixels are premultiplied; callers of ToArgb get straight alpha.
    for (size_t i = 0; i < n; ++i) out.push_back(Unpremultiply(bits[i]));
    return out;
}

Bitmap Bitmap::FromArgb(int width, int height, const std::vector<uint32_t>& argb) {
    // Sizes that are not positive, or a vector with fewer than width * height entries, give a null
    // bitmap; entries past width * height are ignored.
    if (width <= 0 || height <= 0 || argb.size() < size_t(width) * size_t(height)) return {};
    Bitmap b(width, height);
    uint32_t* bits = BitsOf(b);
    if (!bits) return {};
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i) bits[i] = Premultiply(argb[i]);
    return b;
}

void MakeOpaque(const Bitmap& b) {
    uint32_t* bits = BitsOf(b);
    if (!bits) return;
    // Only the alpha byte changes; the colour bytes stay, so premultiplied and straight values
    // coincide afterwards.
    for (size_t i = 0, n = size_t(b.Width()) * size_t(b.Height()); i < n; ++i) bits[i] |= 0xFF000000u;
}

Bitmap BitmapFromDib(HBITMAP source) {
    BITMAP info{};
    if (!source || ::GetObjectW(source, sizeof info, &info) != sizeof info || info.bmWidth <= 0 ||
        info.bmHeight == 0)
        return {};
    // A negative bmHeight marks a top-down DIB; the rows are read top-down into the copy whatever
    // the source's order.
    const int width = info.bmWidth, height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    Bitmap b(width, height);
    if (!BitsOf(b)) return {};
    BITMAPINFO want = TopDownDibInfo(width, height);
    HDC dc = ::CreateCompatibleDC(nullptr);
    // GetDIBits converts the source, whatever its depth, into the 32-bit top-down layout the copy
    // uses; fewer rows than asked counts as failure.
    const int rows = ::GetDIBits(dc, source, 0, UINT(height), BitsOf(b), &want, DIB_RGB_COLORS);
    ::DeleteDC(dc);
    if (rows != height) return {};
    // Pixels with an alpha of their own are taken as the premultiplied ones
    // AlphaBlend wants; a picture whose alpha bytes are all 0 has none.
    bool hasAlpha = false;
    // Only a 32-bit source can carry alpha; anything shallower is made opaque.
    if (info.bmBitsPixel == 32) {
        const uint32_t* bits = BitsOf(b);
        for (size_t i = 0, n = size_t(width) * size_t(height); i < n && !hasAlpha; ++i)
            hasAlpha = (bits[i] >> 24) != 0;
    }
    if (!hasAlpha) MakeOpaque(b);
    return b;
}

namespace {

// GDI+'s encoder for a MIME type.
bool EncoderClsid(const wchar_t* mime, CLSID& out) {
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
    // The encoders' data is the ImageCodecInfo array followed by the strings it points to, so the
    // whole size reported is allocated, not just count entries.
    std::string buffer(size, '\0');
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i)
        if (std::wcscmp(codecs[i].MimeType, mime) == 0) {
            out = codecs[i].Clsid;
            return true;
        }
    return false;
}

// Everything written to the stream, from its start.
std::string StreamBytes(IStream* stream) {
    std::string out;
    STATSTG stat{};
    // The stream's size is taken first, then it is rewound, since after Save the position sits at
    // its end.
    if (stream->Stat(&stat, STATFLAG_NONAME) != S_OK) return out;
    LARGE_INTEGER zero{};
    if (stream->Seek(zero, STREAM_SEEK_SET, nullptr) != S_OK) return out;
    out.resize(size_t(stat.cbSize.QuadPart));
    ULONG read = 0;
    if (!out.empty() && (stream->Read(out.data(), ULONG(out.size()), &read) != S_OK ||
                         read != out.size()))
        out.clear();
    return out;
}

}  // namespace

std::string Bitmap::EncodePng() const {
    std::string out;
    if (IsNull() || !BitsOf(*this)) return out;
    EnsureGdiplus();
    CLSID png;
    if (!EncoderClsid(L"image/png", png)) return out;
    // The encoder is given straight alpha, so that what it writes is exact.
    std::vector<uint32_t> argb = ToArgb();
    Gdiplus::Bitmap straight(Width(), Height(), StrideOf(*this), PixelFormat32bppARGB,
                             reinterpret_cast<BYTE*>(argb.data()));
    IStream* stream = ::SHCreateMemStream(nullptr, 0);
    if (!stream) return out;
    // Any failure on the way (no encoder, no stream, a failed save) gives an empty string.
    if (straight.Save(stream, &png, nullptr) == Gdiplus::Ok) out = StreamBytes(stream);
    stream->Release();
    return out;
}

namespace {

bool IsIconFile(std::string_view bytes) {
    // An icon file's header: a zero reserved word and type 1, then a 16-bit image count, hence at
    // least 6 bytes.
    return bytes.size() >= 6 && bytes.substr(0, 4) == std::string_view("\0\0\1\0", 4);
}

Bitmap DecodeWithGdiplus(std::string_view bytes) {
    EnsureGdiplus();
    IStream* stream =
        ::SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), UINT(bytes.size()));
    if (!stream) return {};
    Bitmap result;
    {
        Gdiplus::Bitmap picture(stream);
        const int w = int(picture.GetWidth()), h = int(picture.GetHeight());
        Gdiplus::BitmapData locked{};
        Gdiplus::Rect all(0, 0, w, h);
        // Straight alpha out of GDI+, premultiplied here the one way every
        // backend does it.
        if (picture.GetLastStatus() == Gdiplus::Ok && w > 0 && h > 0 &&
            picture.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &locked) ==
                Gdiplus::Ok) {
            std::vector<uint32_t> argb(size_t(w) * size_t(h));
            // Rows are copied one at a time because GDI+'s stride need not be w * 4.
            for (int y = 0; y < h; ++y)
                std::memcpy(argb.data() + size_t(y) * size_t(w),
                            static_cast<const BYTE*>(locked.Scan0) + ptrdiff_t(y) * locked.Stride,
                            size_t(w) * 4);
            picture.UnlockBits(&locked);
            result = Bitmap::FromArgb(w, h, argb);
        }
    }
    stream->Release();
    return result;
}

}  // namespace

Bitmap Bitmap::Decode(std::string_view bytes) {
    // The size has to fit the UINT given to SHCreateMemStream; empty input gives a null bitmap.
    if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return {};
    // An icon file with several images gives its largest, as the icon reader
    // picks it; GDI+ would give its first.
    if (IsIconFile(bytes) && (uint8_t(bytes[4]) | uint8_t(bytes[5]) << 8) > 1) {
        const SIZE largest = LargestIconSize(bytes);
        // A zero width from LargestIconSize gives a null bitmap.
        return largest.cx > 0 ? DecodeIconImage(bytes, largest.cx, largest.cy) : Bitmap();
    }
    return DecodeWithGdiplus(bytes);
}

}  // namespace plat
