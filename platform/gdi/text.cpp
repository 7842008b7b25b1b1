// Text through pango on cairo.
//   MeasureDeviceText / DrawDeviceText / TextFontMetrics   device-unit work for one DC
//   TextOut / ExtTextOut / GetTextExtentPoint32 / GetTextMetrics / WatchDrawnTexts /
//   CollectDrawnTexts
// A font's height follows the usual rule: positive is the cell (ascent + descent),
// negative the character size (the em); a width other than 0 stretches the face so that
// its average character is that wide. Sizes are taken at the DC's scale, so a report page
// in 0.01 mm measures the same on the preview, the printer and a metafile. Metrics are
// taken unhinted, so that measuring and drawing agree on every target.
#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/gdi/text_watch.h"

namespace plat {
namespace gdi {

thread_local std::vector<INKED_TEXT>* DrawnTexts = nullptr;
thread_local bool InkTexts = true;

namespace {

// Adds the ink of a layout drawn with its baseline's left end at (x, y) to the collection.
void NoteDrawnText(PangoLayout* layout, double x, double y, double baseline, double stretch, const std::string& utf8) {
    PangoRectangle ink;
    pango_layout_get_extents(layout, &ink, nullptr);
    if (ink.width <= 0 || ink.height <= 0) return;
    const double left = x + ink.x / static_cast<double>(PANGO_SCALE) * stretch;
    const double top = y - baseline + ink.y / static_cast<double>(PANGO_SCALE);
    const double right = left + ink.width / static_cast<double>(PANGO_SCALE) * stretch;
    const double bottom = top + ink.height / static_cast<double>(PANGO_SCALE);
    const RECT box{static_cast<std::int32_t>(std::floor(left)), static_cast<std::int32_t>(std::floor(top)),
                   static_cast<std::int32_t>(std::ceil(right)), static_cast<std::int32_t>(std::ceil(bottom))};
    DrawnTexts->push_back({box, box, utf8, {}, static_cast<std::int32_t>(std::lround(y))});
    // The words: the union of the ink of each run of clusters between blanks.
    std::vector<RECT>& words = DrawnTexts->back().words;
    bool inWord = false;
    double wl = 0, wt = 0, wr = 0, wb = 0;
    auto close = [&] {
        if (inWord)
            words.push_back({static_cast<std::int32_t>(std::floor(wl)), static_cast<std::int32_t>(std::floor(wt)),
                             static_cast<std::int32_t>(std::ceil(wr)), static_cast<std::int32_t>(std::ceil(wb))});
        inWord = false;
    };
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        const int index = pango_layout_iter_get_index(iter);
        const char c = index >= 0 && index < static_cast<int>(utf8.size()) ? utf8[static_cast<std::size_t>(index)] : ' ';
        PangoRectangle cluster;
        pango_layout_iter_get_cluster_extents(iter, &cluster, nullptr);
        if (c == ' ' || c == '\t') {
            close();
            continue;
        }
        if (cluster.width <= 0 || cluster.height <= 0) continue;
        const double cl = x + cluster.x / static_cast<double>(PANGO_SCALE) * stretch;
        const double ct = y - baseline + cluster.y / static_cast<double>(PANGO_SCALE);
        const double cr = cl + cluster.width / static_cast<double>(PANGO_SCALE) * stretch;
        const double cb = ct + cluster.height / static_cast<double>(PANGO_SCALE);
        if (!inWord) {
            wl = cl, wt = ct, wr = cr, wb = cb;
            inWord = true;
        } else {
            wl = std::min(wl, cl), wt = std::min(wt, ct), wr = std::max(wr, cr), wb = std::max(wb, cb);
        }
    } while (pango_layout_iter_next_cluster(iter));
    pango_layout_iter_free(iter);
    close();
}

// The face's proportions at an em of 1: ascent, descent, average and widest character.
struct FaceRatios {
    double ascent = 0.905;
    double descent = 0.212;
    double average = 0.5;
    double widest = 1.0;
};

// Unhinted metrics, so that measuring and drawing agree on every target.
void UseUnhintedMetrics(PangoContext* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
}

struct ThreadPango {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    PangoContext* context = nullptr;
    ThreadPango() {
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
        cr = cairo_create(surface);
        context = pango_cairo_create_context(cr);
        UseUnhintedMetrics(context);
    }
    ~ThreadPango() {
        g_object_unref(context);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

ThreadPango& Pango() {
    thread_local ThreadPango p;
    return p;
}

PangoFontDescription* Describe(const LOGFONT& lf, double em) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, DrawingFace(lf.lfFaceName));
    const int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp(lf.lfWeight, 100, 1000);
    pango_font_description_set_weight(d, static_cast<PangoWeight>(weight));
    pango_font_description_set_style(d, lf.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(d, std::max(em, 0.01) * PANGO_SCALE);
    return d;
}

FaceRatios Ratios(const LOGFONT& lf) {
    static std::mutex m;
    static std::map<std::tuple<std::string, int, int>, FaceRatios> cache;
    const std::string face = DrawingFace(lf.lfFaceName);
    const auto key = std::make_tuple(face, lf.lfWeight, static_cast<int>(lf.lfItalic));
    {
        std::lock_guard<std::mutex> lock(m);
        auto it = cache.find(key);
        if (it != cache.end()) return it->second;
    }
    const double reference = 1000.0;
    PangoFontDescription* d = Describe(lf, reference);
    PangoFontMetrics* metrics = pango_context_get_metrics(Pango().context, d, nullptr);
    FaceRatios r;
    r.ascent = pango_font_metrics_get_ascent(metrics) / static_cast<double>(PANGO_SCALE) / reference;
    r.descent = pango_font_metrics_get_descent(metrics) / static_cast<double>(PANGO_SCALE) / reference;
    r.average = pango_font_metrics_get_approximate_char_width(metrics) / static_cast<double>(PANGO_SCALE) / reference;
    r.widest = std::max(r.average, pango_font_metrics_get_approximate_digit_width(metrics) /
                                        static_cast<double>(PANGO_SCALE) / reference) * 2;
    pango_font_metrics_unref(metrics);
    pango_font_description_free(d);
    std::lock_guard<std::mutex> lock(m);
    cache[key] = r;
    return r;
}

// The em and the horizontal stretch of the DC's font in device units.
void DeviceFont(HDC dc, double* em, double* stretch, FaceRatios* ratios) {
    const LOGFONT& lf = dc->s.fontData.font;
    *ratios = Ratios(lf);
    const double sy = std::fabs(ScaleY(dc));
    const double sx = std::fabs(ScaleX(dc));
    double emLogical;
    if (lf.lfHeight > 0) {
        emLogical = lf.lfHeight / (ratios->ascent + ratios->descent);
    } else if (lf.lfHeight < 0) {
        emLogical = -static_cast<double>(lf.lfHeight);
    } else {
        emLogical = 16 / (ratios->ascent + ratios->descent);
    }
    // Glyphs larger than any page are not drawn larger still.
    *em = std::min(emLogical * sy, 8192.0);
    *stretch = 1.0;
    if (lf.lfWidth != 0 && ratios->average > 0) {
        *stretch = (std::fabs(static_cast<double>(lf.lfWidth)) * sx) / (ratios->average * *em);
    } else if (sy > 0) {
        *stretch = sx / sy;
    }
}

std::string ToUtf8(const char* text, int length) {
    if (text == nullptr || length <= 0) return {};
    if (g_utf8_validate(text, length, nullptr)) return std::string(text, static_cast<size_t>(length));
    gsize written = 0;
    gchar* converted = g_convert(text, length, "UTF-8", "WINDOWS-1250", nullptr, &written, nullptr);
    if (converted != nullptr) {
        std::string out(converted, written);
        g_free(converted);
        return out;
    }
    std::string out;
    for (int i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

PangoLayout* Layout(PangoContext* context, HDC dc, const std::string& utf8, double em) {
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* d = Describe(dc->s.fontData.font, em);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    return layout;
}

// A text's logical width in pango units, in the DC's face at the em. A page measures the
// same labels again and again (while it is laid out, and again where each is drawn): each
// thread keeps the widths it has measured, as its measuring context gives the same width for
// the same face, em and text every time.
int LogicalWidth(HDC dc, const std::string& utf8, double em) {
    using Key = std::tuple<std::string, int, int, double, std::string>;
    thread_local std::map<Key, int> widths;
    constexpr std::size_t kMostWidths = 8192;
    const LOGFONT& lf = dc->s.fontData.font;
    Key key{DrawingFace(lf.lfFaceName), lf.lfWeight, lf.lfItalic != 0, em, utf8};
    const auto known = widths.find(key);
    if (known != widths.end()) return known->second;
    PangoLayout* layout = Layout(Pango().context, dc, utf8, em);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    if (widths.size() >= kMostWidths) widths.clear();
    widths.emplace(std::move(key), logical.width);
    return logical.width;
}

}  // namespace

TextBox MeasureDeviceText(HDC dc, const char* text, int length) {
    double em = 0;
    double stretch = 1;
    FaceRatios ratios;
    DeviceFont(dc, &em, &stretch, &ratios);
    TextBox box;
    box.ascent = ratios.ascent * em;
    box.descent = ratios.descent * em;
    const std::string utf8 = ToUtf8(text, length);
    if (utf8.empty()) return box;
    box.width = LogicalWidth(dc, utf8, em) / static_cast<double>(PANGO_SCALE) * stretch;
    return box;
}

void TextFontMetrics(HDC dc, double* ascent, double* descent, double* aveCharWidth, double* maxCharWidth) {
    double em = 0;
    double stretch = 1;
    FaceRatios ratios;
    DeviceFont(dc, &em, &stretch, &ratios);
    *ascent = ratios.ascent * em;
    *descent = ratios.descent * em;
    *aveCharWidth = ratios.average * em * stretch;
    *maxCharWidth = ratios.widest * em * stretch;
}

// (x, y) is the left end of the baseline in device units.
void DrawDeviceText(HDC dc, double x, double y, const char* text, int length, COLORREF color) {
    const std::string utf8 = ToUtf8(text, length);
    if (utf8.empty()) return;
    cairo_t* cr = BeginCairo(dc);
    if (cr == nullptr) return;
    double em = 0;
    double stretch = 1;
    FaceRatios ratios;
    DeviceFont(dc, &em, &stretch, &ratios);
    PangoContext* context = pango_cairo_create_context(cr);
    UseUnhintedMetrics(context);
    PangoLayout* layout = Layout(context, dc, utf8, em);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, stretch, 1.0);
    // The layout takes the final matrix before it is laid out: laid out first, it would be
    // laid out again.
    pango_cairo_update_layout(cr, layout);
    const double baseline = pango_layout_get_baseline(layout) / static_cast<double>(PANGO_SCALE);
    cairo_move_to(cr, 0, -baseline);
    DevSetCairoColor(cr, color);
    if (InkTexts) pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    if (DrawnTexts) NoteDrawnText(layout, x, y, baseline, stretch, utf8);
    const LOGFONT& lf = dc->s.fontData.font;
    if (InkTexts && (lf.lfUnderline || lf.lfStrikeOut)) {
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        const double width = logical.width / static_cast<double>(PANGO_SCALE) * stretch;
        const double thickness = std::max(1.0, em / 14);
        DevSetCairoColor(cr, color);
        if (lf.lfUnderline) cairo_rectangle(cr, x, y + em * 0.1, width, thickness);
        if (lf.lfStrikeOut) cairo_rectangle(cr, x, y - em * 0.3, width, thickness);
        cairo_fill(cr);
    }
    g_object_unref(layout);
    g_object_unref(context);
}

}  // namespace gdi

void CollectDrawnTexts(std::vector<INKED_TEXT>* into, bool ink) {
    gdi::DrawnTexts = into;
    gdi::InkTexts = into == nullptr || ink;
}

namespace {

std::vector<DRAWN_TEXT>* g_watch = nullptr;

void NoteDrawnText(HDC dc, double left, double top, const gdi::TextBox& box, const char* text, int length) {
    if (g_watch == nullptr || dc->window == nullptr || length <= 0) return;
    // Spaces that pad the text's end show nothing: the box ends with its last letter.
    int shown = length;
    while (shown > 0 && text[shown - 1] == ' ') --shown;
    if (shown == 0) return;
    const double width = shown == length ? box.width : gdi::MeasureDeviceText(dc, text, shown).width;
    DRAWN_TEXT t;
    t.text = gdi::ToUtf8(text, shown);
    t.box = RECT{static_cast<int>(std::floor(left)) + dc->originX, static_cast<int>(std::floor(top)) + dc->originY,
                 static_cast<int>(std::ceil(left + width)) + dc->originX,
                 static_cast<int>(std::ceil(top + box.ascent + box.descent)) + dc->originY};
    t.baseline = static_cast<int>(std::lround(top + box.ascent)) + dc->originY;
    // The part of the image the DC draws on: a paint's update area narrows it to what that
    // paint renews, so a watcher takes the widest it saw of one text.
    t.visible = dc->area;
    g_watch->push_back(std::move(t));
}

// Draws with the DC's alignment at the logical point; returns the text's logical width.
bool DrawAligned(HDC dc, int x, int y, unsigned options, const RECT* rect, const char* text, int length) {
    const bool useCurrent = (dc->s.textAlign & TA_UPDATECP) != 0;
    if (useCurrent) {
        x = dc->s.current.x;
        y = dc->s.current.y;
    }
    const gdi::TextBox box = gdi::MeasureDeviceText(dc, text, length);
    const POINT p = gdi::ToDevice(dc, x, y);
    const unsigned horizontal = dc->s.textAlign & TA_CENTER;
    const unsigned vertical = dc->s.textAlign & TA_BASELINE;
    double left = p.x;
    if (horizontal == TA_CENTER) {
        left = p.x - box.width / 2;
    } else if (horizontal == TA_RIGHT) {
        left = p.x - box.width;
    }
    double top = p.y;
    if (vertical == TA_BASELINE) {
        top = p.y - box.ascent;
    } else if (vertical == TA_BOTTOM) {
        top = p.y - box.ascent - box.descent;
    }
    const bool savedClip = dc->s.hasClip;
    const RECT savedRect = dc->s.clip;
    if (rect != nullptr && (options & (ETO_CLIPPED | ETO_OPAQUE)) != 0) {
        const RECT r = gdi::DeviceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
        if (options & ETO_OPAQUE) gdi::DevFillRect(dc, r, dc->s.bkColor);
        if (options & ETO_CLIPPED) gdi::IntersectDeviceClip(dc, r);
    }
    if (dc->s.bkMode == OPAQUE && length > 0) {
        RECT cell{static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)),
                  static_cast<int>(std::ceil(left + box.width)), static_cast<int>(std::ceil(top + box.ascent + box.descent))};
        gdi::DevFillRect(dc, cell, dc->s.bkColor);
    }
    const std::size_t collected = gdi::DrawnTexts ? gdi::DrawnTexts->size() : 0;
    gdi::DrawDeviceText(dc, left, top + box.ascent, text, length, dc->s.textColor);
    NoteDrawnText(dc, left, top, box, text, length);
    if (gdi::DrawnTexts && gdi::DrawnTexts->size() > collected && dc->s.bkMode == OPAQUE) {
        // An opaque text paints its whole cell.
        RECT& cell = gdi::DrawnTexts->back().covered;
        cell.left = std::min(cell.left, static_cast<std::int32_t>(std::floor(left)));
        cell.top = std::min(cell.top, static_cast<std::int32_t>(std::floor(top)));
        cell.right = std::max(cell.right, static_cast<std::int32_t>(std::ceil(left + box.width)));
        cell.bottom = std::max(cell.bottom, static_cast<std::int32_t>(std::ceil(top + box.ascent + box.descent)));
    }
    dc->s.hasClip = savedClip;
    dc->s.clip = savedRect;
    if (useCurrent) {
        const int advance = gdi::LengthToLogical(dc, static_cast<int>(std::lround(box.width)), true);
        if (horizontal == TA_LEFT) dc->s.current.x += gdi::ScaleX(dc) < 0 ? -advance : advance;
        if (horizontal == TA_RIGHT) dc->s.current.x -= gdi::ScaleX(dc) < 0 ? -advance : advance;
    }
    return true;
}

}  // namespace

void WatchDrawnTexts(std::vector<DRAWN_TEXT>* into) { g_watch = into; }

bool TextOut(HDC dc, int x, int y, const char* text, int length) {
    if (dc == nullptr || text == nullptr || length < 0) return false;
    if (gdi::IsMetaFile(dc)) {
        gdi::Record(dc, gdi::MetaOp::kTextOut, {x, y}, std::string(text, static_cast<size_t>(length)));
        return true;
    }
    return DrawAligned(dc, x, y, 0, nullptr, text, length);
}

bool ExtTextOut(HDC dc, int x, int y, unsigned options, const RECT* rect, const char* text, int length) {
    if (dc == nullptr || length < 0 || (text == nullptr && length > 0)) return false;
    if (gdi::IsMetaFile(dc)) {
        RECT r = rect != nullptr ? *rect : RECT{};
        gdi::Record(dc, gdi::MetaOp::kExtTextOut,
                    {x, y, static_cast<std::int32_t>(options), rect != nullptr ? 1 : 0, r.left, r.top, r.right, r.bottom},
                    std::string(text != nullptr ? text : "", static_cast<size_t>(length)));
        return true;
    }
    return DrawAligned(dc, x, y, options, rect, text != nullptr ? text : "", length);
}

// On a metafile DC the extents are in the page's own units: the font's height as given.
bool GetTextExtentPoint32(HDC dc, const char* text, int length, SIZE* size) {
    if (dc == nullptr || size == nullptr || length < 0 || (text == nullptr && length > 0)) return false;
    const gdi::TextBox box = gdi::MeasureDeviceText(dc, text, length);
    const double sx = std::fabs(gdi::ScaleX(dc));
    const double sy = std::fabs(gdi::ScaleY(dc));
    size->cx = static_cast<std::int32_t>(std::lround(box.width / sx));
    size->cy = static_cast<std::int32_t>(std::lround((box.ascent + box.descent) / sy));
    return true;
}

bool GetTextMetrics(HDC dc, TEXTMETRIC* metrics) {
    if (dc == nullptr || metrics == nullptr) return false;
    double ascent = 0;
    double descent = 0;
    double average = 0;
    double widest = 0;
    gdi::TextFontMetrics(dc, &ascent, &descent, &average, &widest);
    const double sx = std::fabs(gdi::ScaleX(dc));
    const double sy = std::fabs(gdi::ScaleY(dc));
    *metrics = TEXTMETRIC{};
    metrics->tmAscent = static_cast<std::int32_t>(std::lround(ascent / sy));
    metrics->tmDescent = static_cast<std::int32_t>(std::lround(descent / sy));
    metrics->tmHeight = static_cast<std::int32_t>(std::lround((ascent + descent) / sy));
    metrics->tmAveCharWidth = static_cast<std::int32_t>(std::lround(average / sx));
    metrics->tmMaxCharWidth = static_cast<std::int32_t>(std::lround(widest / sx));
    metrics->tmWeight = dc->s.fontData.font.lfWeight == 0 ? FW_NORMAL : dc->s.fontData.font.lfWeight;
    return true;
}

}  // namespace plat
