// Laid-out texts over Pango, kept per thread (Pango's font maps are per
// thread). A window draws the same captions, names and addresses at every
// paint, and laying a text out (finding its fonts, shaping, breaking it)
// costs far more than drawing it: the layouts of the texts drawn last are
// kept, in the order of their use, and the least recently used goes when
// there are too many. All of them share one context, brought in line with
// the canvas at each use; a change of its transformation or font options
// makes every kept layout lay itself out again.
#include <algorithm>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/draw/cairo/CairoInternal.h"

namespace plat {

namespace {

// Pango places glyphs by HarfBuzz's advances, taken from the outlines, while
// Cairo draws a face's own bitmaps where it has them (the sharp song face at
// the small sizes): their advances differ, so a semicolon went beneath the
// ideograph after it, spaces shrank and letters ran into each other. Every
// font's shaping is given the advances of the glyphs as they are drawn, which
// also makes measured and drawn widths agree.
hb_position_t DrawnAdvance(hb_font_t*, void* font, hb_codepoint_t glyph, void*) {
    PangoRectangle logical;
    pango_font_get_glyph_extents(static_cast<PangoFont*>(font), glyph, nullptr, &logical);
    return logical.width;
}

hb_font_t* (*g_outlineHbFont)(PangoFont*) = nullptr;

hb_font_t* HbFontWithDrawnAdvances(PangoFont* font) {
    static hb_font_funcs_t* const funcs = [] {
        hb_font_funcs_t* f = hb_font_funcs_create();
        hb_font_funcs_set_glyph_h_advance_func(f, DrawnAdvance, nullptr, nullptr);
        hb_font_funcs_make_immutable(f);
        return f;
    }();
    hb_font_t* outline = g_outlineHbFont(font);
    // What is not asked of the advances comes from the outline font beneath.
    hb_font_t* drawn = hb_font_create_sub_font(outline);
    hb_font_destroy(outline);
    // The font owns its HarfBuzz font, so it outlives it: no reference taken.
    hb_font_set_funcs(drawn, funcs, font, nullptr);
    return drawn;
}

// Once per process, before any text is shaped: every font of the Cairo font
// map is of one class.
void ShapeWithDrawnAdvances(PangoContext* context) {
    static std::once_flag once;
    std::call_once(once, [context] {
        PangoFontDescription* desc = pango_font_description_from_string("sans-serif 12px");
        PangoFont* font = pango_context_load_font(context, desc);
        pango_font_description_free(desc);
        if (!font) return;
        PangoFontClass* cls = PANGO_FONT_CLASS(G_OBJECT_GET_CLASS(font));
        if (cls->create_hb_font && cls->create_hb_font != HbFontWithDrawnAdvances) {
            g_outlineHbFont = cls->create_hb_font;
            cls->create_hb_font = HbFontWithDrawnAdvances;
        }
        g_object_unref(font);
    });
}

// The hinting the small skinned texts need to stay sharp.
PangoContext* NewContext() {
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    ShapeWithDrawnAdvances(context);
    return context;
}

PangoFontDescription* NewDescription(const Font& font) {
    PangoFontDescription* desc = pango_font_description_new();
    std::string families = font.FamilyList();
    pango_font_description_set_family(desc, families.c_str());
    pango_font_description_set_absolute_size(desc, font.PixelSize() * PANGO_SCALE);
    pango_font_description_set_weight(desc, PangoWeight(std::clamp(font.Weight(), 100, 1000)));
    pango_font_description_set_style(desc, font.Italic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return desc;
}

// Gives each curly quote of the text (U+2018, U+2019, U+201C, U+201D, three
// bytes each in UTF-8) the families that draw it.
void SetQuoteFamilies(PangoAttrList* attrs, std::string_view utf8, const std::string& families) {
    for (size_t at = utf8.find("\xE2\x80"); at != std::string_view::npos;
         at = utf8.find("\xE2\x80", at + 1)) {
        if (at + 2 >= utf8.size()) break;
        const unsigned char third = static_cast<unsigned char>(utf8[at + 2]);
        if (third != 0x98 && third != 0x99 && third != 0x9C && third != 0x9D) continue;
        PangoAttribute* a = pango_attr_family_new(families.c_str());
        a->start_index = guint(at);
        a->end_index = guint(at + 3);
        pango_attr_list_insert(attrs, a);
    }
}

// Gives each run of printable ASCII characters of the text the families that
// draw them.
void SetAsciiFamilies(PangoAttrList* attrs, std::string_view utf8, const std::string& families) {
    auto ascii = [](char c) { return c >= 0x20 && c <= 0x7E; };
    for (size_t at = 0; at < utf8.size();) {
        if (!ascii(utf8[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < utf8.size() && ascii(utf8[end])) ++end;
        PangoAttribute* a = pango_attr_family_new(families.c_str());
        a->start_index = guint(at);
        a->end_index = guint(end);
        pango_attr_list_insert(attrs, a);
        at = end;
    }
}

// A canvas for measuring without one: the transformation and font options
// of every window's surface.
cairo_t* MeasureContext() {
    struct Holder {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(surface);
        ~Holder() {
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        }
    };
    thread_local Holder holder;
    return holder.cr;
}

template <typename T>
void AppendBytes(std::string& key, const T& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Everything the layout depends on; the text last.
std::string KeyOf(const Font& font, const TextLayoutRequest& request) {
    std::string key;
    key.reserve(64 + request.utf8.size());
    AppendBytes(key, uint32_t(font.Face().size()));
    key.append(reinterpret_cast<const char*>(font.Face().data()),
               font.Face().size() * sizeof(char16_t));
    AppendBytes(key, font.Height());
    AppendBytes(key, font.Weight());
    key += char(font.Italic() ? 1 : 0);
    key += char(font.Underline() ? 1 : 0);
    AppendBytes(key, request.mnemonicStart);
    AppendBytes(key, request.mnemonicEnd);
    key += char(request.singleLine ? 1 : 0);
    key += char(request.ellipsis ? 1 : 0);
    key += char(request.wordBreak ? 1 : 0);
    AppendBytes(key, int(request.wordBreak ? request.alignment : PANGO_ALIGN_LEFT));
    AppendBytes(key, (request.ellipsis || request.wordBreak) ? request.width : 0);
    key.append(request.utf8);
    return key;
}

class ThreadTexts {
public:
    ~ThreadTexts() {
        for (Kept& k : m_kept) g_object_unref(k.layout);
        for (auto& [font, desc] : m_fonts) pango_font_description_free(desc);
        if (m_context) g_object_unref(m_context);
        cairo_font_options_destroy(m_surfaceOptions);
        cairo_font_options_destroy(m_probe);
    }

    PangoLayout* Layout(cairo_t* cr, const Font& font, const TextLayoutRequest& request) {
        if (!m_context) m_context = NewContext();
        Follow(cr);
        std::string key = KeyOf(font, request);
        if (auto found = m_index.find(key); found != m_index.end()) {
            m_kept.splice(m_kept.begin(), m_kept, found->second);
            return found->second->layout;
        }
        PangoLayout* layout = NewLayout(font, request);
        m_kept.push_front({std::move(key), layout});
        m_index.emplace(m_kept.front().key, m_kept.begin());
        if (m_kept.size() > kMaxKept) {
            g_object_unref(m_kept.back().layout);
            m_index.erase(m_kept.back().key);
            m_kept.pop_back();
        }
        return layout;
    }

private:
    // Enough for every text of a few windows in view.
    static constexpr size_t kMaxKept = 1024;
    struct Kept {
        std::string key;
        PangoLayout* layout;
    };

    const PangoFontDescription* Description(const Font& font) {
        for (auto& [known, desc] : m_fonts)
            if (known == font) return desc;
        m_fonts.emplace_back(font, NewDescription(font));
        return m_fonts.back().second;
    }

    PangoLayout* NewLayout(const Font& font, const TextLayoutRequest& request) {
        PangoLayout* layout = pango_layout_new(m_context);
        pango_layout_set_font_description(layout, Description(font));
        pango_layout_set_text(layout, request.utf8.data(), int(request.utf8.size()));
        PangoAttrList* attrs = pango_attr_list_new();
        if (font.Underline())
            pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (request.mnemonicStart >= 0) {
            PangoAttribute* u = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
            u->start_index = guint(request.mnemonicStart);
            u->end_index = guint(request.mnemonicEnd);
            pango_attr_list_insert(attrs, u);
        }
        if (const std::string ascii = font.AsciiFamilyList(); !ascii.empty())
            SetAsciiFamilies(attrs, request.utf8, ascii);
        if (const std::string quotes = font.QuoteFamilyList(); !quotes.empty())
            SetQuoteFamilies(attrs, request.utf8, quotes);
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
        if (request.singleLine) {
            pango_layout_set_single_paragraph_mode(layout, true);
            if (request.ellipsis) {
                pango_layout_set_width(layout, request.width * PANGO_SCALE);
                pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
            }
        } else if (request.wordBreak) {
            pango_layout_set_width(layout, request.width * PANGO_SCALE);
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
            pango_layout_set_alignment(layout, request.alignment);
        }
        return layout;
    }

    // Pango marks the context changed at every update (it sets the matrix
    // anew), which would lay every kept text out again: the context is only
    // updated when the canvas's transformation, translation aside, or its
    // surface's font options differ from the last ones.
    void Follow(cairo_t* cr) {
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        cairo_surface_get_font_options(cairo_get_target(cr), m_probe);
        if (m_followed && m.xx == m_matrix.xx && m.yx == m_matrix.yx && m.xy == m_matrix.xy &&
            m.yy == m_matrix.yy && cairo_font_options_equal(m_probe, m_surfaceOptions))
            return;
        pango_cairo_update_context(cr, m_context);
        m_followed = true;
        m_matrix = m;
        std::swap(m_probe, m_surfaceOptions);
    }

    PangoContext* m_context = nullptr;
    bool m_followed = false;
    cairo_matrix_t m_matrix{};
    cairo_font_options_t* m_surfaceOptions = cairo_font_options_create();
    cairo_font_options_t* m_probe = cairo_font_options_create();
    // Fonts are few; their descriptions are made once.
    std::vector<std::pair<Font, PangoFontDescription*>> m_fonts;
    std::list<Kept> m_kept;  // most recently used first
    std::unordered_map<std::string_view, std::list<Kept>::iterator> m_index;
};

}  // namespace

PangoLayout* TextLayout(cairo_t* cr, const Font& font, const TextLayoutRequest& request) {
    thread_local ThreadTexts texts;
    return texts.Layout(cr ? cr : MeasureContext(), font, request);
}

}  // namespace plat
