// Fonts as GDI fonts. The windows ask for the system's own faces by name and
// the system draws them, with its font linking for the characters a face
// lacks: the family lists name the face itself.
#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/Text.h"
#include "platform/draw/FontFaces.h"
#include "platform/draw/gdi/GdiInternal.h"

namespace plat {

namespace {

// A memory DC per thread for measuring, with nothing drawn on it.
HDC MeasureDc() {
    struct Holder {
        HDC dc = ::CreateCompatibleDC(nullptr);
        ~Holder() { ::DeleteDC(dc); }
    };
    thread_local Holder holder;
    return holder.dc;
}

}  // namespace

LOGFONTW LogFontOf(const Font& font) {
    LOGFONTW lf{};
    // The cell height. The Chinese faces have no internal leading, so their
    // cell height is their em size, and they are asked for by it (negative):
    // a stand-in face with leading would otherwise come out smaller, between
    // the sizes its hinted bitmaps are made for.
    lf.lfHeight = IsCjkFace(font.Face()) ? -std::max(1, font.Height()) : std::max(1, font.Height());
    lf.lfWeight = font.Weight();
    lf.lfItalic = font.Italic() ? TRUE : FALSE;
    lf.lfUnderline = font.Underline() ? TRUE : FALSE;
    // The Chinese faces asked for by their Chinese names are found under
    // them only with their character set.
    lf.lfCharSet = IsCjkFace(font.Face()) ? GB2312_CHARSET : DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    // Smoothed in grey: ClearType's colour fringes need a background to
    // match, and text is drawn on pixels with alpha. The song face's own
    // bitmaps at the small sizes still come first where the system has them;
    // an outline face drawn without smoothing at 12 pixels loses strokes.
    lf.lfQuality = ANTIALIASED_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    const std::u16string& face = font.Face();
    const size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
    std::copy_n(face.data(), n, reinterpret_cast<char16_t*>(lf.lfFaceName));
    return lf;
}

HFONT FontHandle(const Font& font) {
    static std::mutex lock;
    static auto* fonts = new std::vector<std::pair<Font, HFONT>>;  // for the whole process
    std::lock_guard<std::mutex> l(lock);
    for (const auto& [known, handle] : *fonts)
        if (known == font) return handle;
    const LOGFONTW lf = LogFontOf(font);
    HFONT handle = ::CreateFontIndirectW(&lf);
    fonts->emplace_back(font, handle);
    drawcount::Fonts(1);  // kept for the whole process
    return handle;
}

std::string Font::FamilyList() const { return Utf16ToUtf8(m_face); }

// The system's font linking draws what the face lacks; a Latin face draws its
// own ASCII characters.
std::string Font::AsciiFamilyList() const {
    return IsCjkFace(m_face) ? std::string() : Utf16ToUtf8(m_face);
}

// The system's faces draw their own quotes.
std::string Font::QuoteFamilyList() const { return std::string(); }

double Font::PixelSize() const {
    HDC dc = MeasureDc();
    HGDIOBJ old = ::SelectObject(dc, FontHandle(*this));
    TEXTMETRICW tm{};
    const bool ok = ::GetTextMetricsW(dc, &tm);
    ::SelectObject(dc, old);
    return ok ? double(tm.tmHeight - tm.tmInternalLeading) : double(std::max(1, m_height));
}

SIZE MeasureText(std::u16string_view text, const Font& font) {
    HDC dc = MeasureDc();
    HGDIOBJ old = ::SelectObject(dc, FontHandle(font));
    ::SIZE size{};
    ::GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(text.data()), int(text.size()),
                            &size);
    ::SelectObject(dc, old);
    return {int(size.cx), int(size.cy)};
}

int LineHeight(const Font& font) { return MeasureText(u"国Ag", font).cy; }

}  // namespace plat
