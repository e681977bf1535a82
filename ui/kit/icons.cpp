/*
 * Turns icon names into glyphs of the icon font and draws them centred. A name is looked up by
 * binary search in a table fixed at compile time; glyph turns the code point into text, or falls
 * back to the name itself, and paint sets that text in the font built by font. The painter's state
 * is saved and restored around the drawing, so callers get it back as it was.
 */
#include "ui/kit/icons.h"

#include "ui/kit/app_fonts.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <array>
#include <string_view>

namespace {

struct Row
{
    std::string_view name;
    char32_t code;
};

// Sorted by name. Code points of the "Material Icons Round" font.
constexpr Row table[] = {
    {"account_balance_wallet", 0xE850},
    {"add", 0xE145},
    {"add_business", 0xE729},
    {"add_circle", 0xE147},
    {"alarm_on", 0xE858},
    {"arrow_back", 0xE5C4},
    {"arrow_back_ios_new", 0xE2EA},
    {"arrow_drop_down", 0xE5C5},
    {"arrow_forward", 0xE5C8},
    {"badge", 0xEA67},
    {"bar_chart", 0xE26B},
    {"block", 0xE14B},
    {"bolt", 0xEA0B},
    {"build", 0xE869},
    {"build_circle", 0xEF48},
    {"category", 0xE574},
    {"celebration", 0xEA65},
    {"check", 0xE5CA},
    {"check_circle", 0xE86C},
    {"check_circle_outline", 0xE92D},
    {"chevron_left", 0xE5CB},
    {"chevron_right", 0xE5CC},
    {"close", 0xE5CD},
    {"cloud_done", 0xE2BF},
    {"cloud_off", 0xE2C1},
    {"computer", 0xE30A},
    {"contacts", 0xE0BA},
    {"content_copy", 0xE14D},
    {"crop_square", 0xE3C6},
    {"dark_mode", 0xE51C},
    {"delete", 0xE872},
    {"delete_outline", 0xE92E},
    {"desktop_windows", 0xE30C},
    {"devices_other", 0xE337},
    {"dns", 0xE875},
    {"done", 0xE876},
    {"download", 0xF090},
    {"edit", 0xE3C9},
    {"error", 0xE000},
    {"event", 0xE878},
    {"expand_less", 0xE5CE},
    {"expand_more", 0xE5CF},
    {"folder", 0xE2C7},
    {"folder_open", 0xE2C8},
    {"grid_view", 0xE9B0},
    {"group", 0xE7EF},
    {"groups", 0xF233},
    {"help_outline", 0xE8FD},
    {"history", 0xE889},
    {"home", 0xE88A},
    {"hourglass_bottom", 0xEA5C},
    {"inbox", 0xE156},
    {"info", 0xE88E},
    {"insights", 0xF092},
    {"inventory_2", 0xE1A1},
    {"key", 0xE73C},
    {"lan", 0xEB2F},
    {"layers", 0xE53B},
    {"light_mode", 0xE518},
    {"local_cafe", 0xE541},
    {"lock", 0xE897},
    {"login", 0xEA77},
    {"logout", 0xE9BA},
    {"map", 0xE55B},
    {"memory", 0xE322},
    {"message", 0xE0C9},
    {"monitor", 0xEF5B},
    {"more_horiz", 0xE5D3},
    {"more_vert", 0xE5D4},
    {"notifications", 0xE7F4},
    {"open_in_new", 0xE89E},
    {"open_with", 0xE89F},
    {"password", 0xF042},
    {"pause", 0xE034},
    {"pause_circle", 0xE1A2},
    {"payments", 0xEF63},
    {"person", 0xE7FD},
    {"person_add", 0xE7FE},
    {"person_outline", 0xE7FF},
    {"person_search", 0xF106},
    {"phone_iphone", 0xE325},
    {"play_arrow", 0xE037},
    {"play_circle", 0xE1C4},
    {"point_of_sale", 0xF17E},
    {"qr_code", 0xEF6B},
    {"receipt_long", 0xEF6E},
    {"refresh", 0xE5D5},
    {"remove", 0xE15B},
    {"remove_circle", 0xE15C},
    {"schedule", 0xE8B5},
    {"search", 0xE8B6},
    {"search_off", 0xEA76},
    {"sell", 0xF05B},
    {"send", 0xE163},
    {"settings", 0xE8B8},
    {"shield", 0xE9E0},
    {"shopping_cart", 0xE8CC},
    {"sms", 0xE625},
    {"sports_esports", 0xEA28},
    {"star", 0xE838},
    {"stop", 0xE047},
    {"storage", 0xE1DB},
    {"storefront", 0xEA12},
    {"swap_horiz", 0xE8D4},
    {"sync", 0xE627},
    {"system_update", 0xE62A},
    {"timer", 0xE425},
    {"today", 0xE8DF},
    {"trending_up", 0xE8E5},
    {"tune", 0xE429},
    {"tv", 0xE333},
    {"update", 0xE923},
    {"upload", 0xF09B},
    {"verified", 0xEF76},
    {"videogame_asset", 0xE338},
    {"view_in_ar", 0xE9FE},
    {"view_list", 0xE8EF},
    {"visibility", 0xE8F4},
    {"visibility_off", 0xE8F5},
    {"warning", 0xE002},
    {"warning_amber", 0xF083},
    {"wifi", 0xE63E},
    {"wifi_off", 0xE648},
};

// The binary search in codePoint relies on this order. The comparison is strict, so a name entered
// twice fails the build just as a misplaced one does.
constexpr bool sortedByName()
{
    for (std::size_t i = 1; i < std::size(table); ++i) {
        if (!(table[i - 1].name < table[i].name))
            return false;
    }
    return true;
}
static_assert(sortedByName(), "the icon table must stay sorted by name");

} // namespace

char32_t Icons::codePoint(QStringView name)
{
    // The view below points into this array, so it must live until the search is over. Characters
    // outside Latin-1 are replaced in the conversion.
    const QByteArray key = name.toLatin1();
    const std::string_view wanted(key.constData(), std::size_t(key.size()));
    const auto *end = std::end(table);
    const auto *at = std::lower_bound(std::begin(table), end, wanted,
                                      [](const Row &row, std::string_view n) { return row.name < n; });
    // lower_bound yields the first name not less than the wanted one, which need not be a match:
    // "adds" lands on "alarm_on" and "zoom" on the end. Both cases give 0.
    return at != end && at->name == wanted ? at->code : 0;
}

QString Icons::glyph(QStringView name)
{
    const char32_t code = codePoint(name);
    if (code == 0)
        return name.toString();
    return QString::fromUcs4(&code, 1);
}

// A size of 24 becomes 18 points.
QFont Icons::font(qreal size)
{
    QFont f(AppFonts::iconFamily);
    // Sizes are logical pixels; points are 3/4 of a pixel at 96 dpi.
    f.setPointSizeF(size * 0.75);
    // Without this, Qt could take a character the icon font lacks from some other font.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

void Icons::paint(QPainter &p, const QPointF &center, QStringView name, qreal size, const QColor &color)
{
    // The square around the point has the icon's size as its side: centre (50, 20) at size 24
    // gives a corner at (38, 8).
    paint(p, QRectF(center.x() - size / 2, center.y() - size / 2, size, size), name, size, color);
}

// size alone sets how large the glyph is; rect only supplies the centre and does not clip, so an
// icon larger than rect sticks out evenly.
void Icons::paint(QPainter &p, const QRectF &rect, QStringView name, qreal size, const QColor &color)
{
    if (color.alpha() == 0)
        return;
    p.save();
    p.setFont(font(size));
    p.setPen(color);
    // The glyphs fill their em square: centre the em box, not the ink.
    const QFontMetricsF fm(p.font());
    const QString text = glyph(name);
    const qreal width = fm.horizontalAdvance(text);
    const qreal x = rect.center().x() - width / 2;
    // drawText wants the baseline, so the ascent is added to the top of the centred box. With
    // centre 50, ascent 22 and descent 2 the box starts at 38 and the baseline is at 60.
    const qreal y = rect.center().y() - (fm.ascent() + fm.descent()) / 2 + fm.ascent();
    // Keeps a right-to-left painter from passing its direction on to the glyph or the ligature
    // name; restore brings the old direction back.
    p.setLayoutDirection(Qt::LeftToRight);
    p.drawText(QPointF(x, y), text);
    p.restore();
}
