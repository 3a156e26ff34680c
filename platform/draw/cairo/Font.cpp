// Fonts and text measurement over Pango with fontconfig. The program asks for
// the faces of the system it was written for; each is drawn with the installed
// faces closest to it.
#include <algorithm>
#include <cmath>

#include "platform/Text.h"
#include "platform/draw/FontFaces.h"
#include "platform/draw/cairo/CairoInternal.h"

namespace plat {

std::string Font::FamilyList() const {
    if (IsSongFace(m_face))
        return "WenQuanYi Zen Hei Sharp,AR PL UMing CN,WenQuanYi Zen Hei,Noto Sans CJK SC,sans-serif";
    if (IsCjkFace(m_face)) return "WenQuanYi Zen Hei,Noto Sans CJK SC,AR PL UMing CN,sans-serif";
    if (IsFaceOneOf(m_face, {u"Arial", u"Tahoma", u"Verdana", u"MS Sans Serif", u"Segoe UI"}))
        return "Liberation Sans,Arimo,DejaVu Sans,WenQuanYi Zen Hei Sharp,sans-serif";
    return Utf16ToUtf8(m_face) + ",Liberation Sans,WenQuanYi Zen Hei Sharp,sans-serif";
}

std::string Font::AsciiFamilyList() const {
    if (IsCjkFace(m_face)) return std::string();
    if (IsFaceOneOf(m_face, {u"Arial", u"Tahoma", u"Verdana", u"MS Sans Serif", u"Segoe UI"}))
        return "Liberation Sans,Arimo,DejaVu Sans";
    return Utf16ToUtf8(m_face) + ",Liberation Sans";
}

std::string Font::QuoteFamilyList() const {
    return IsSongFace(m_face) ? "DejaVu Sans,Liberation Sans" : std::string();
}

double Font::PixelSize() const {
    double h = std::max(1, m_height);
    return IsCjkFace(m_face) ? h : std::round(h / 1.15 * 2) / 2;
}

SIZE MeasureText(std::u16string_view text, const Font& font) {
    std::string utf8 = Utf16ToUtf8(text);
    TextLayoutRequest request;
    request.utf8 = utf8;
    int w = 0, h = 0;
    pango_layout_get_pixel_size(TextLayout(nullptr, font, request), &w, &h);
    return {w, h};
}

int LineHeight(const Font& font) { return MeasureText(u"国Ag", font).cy; }

}  // namespace plat

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps its configuration and pattern caches for the whole life of
// the process; they are not ours to free, so the leak checker is told so for
// every program that lays out text. The same holds for the D-Bus connection
// the viewer's SDL opens for the input method.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
#endif
