// Palettes, the theme blend, icons and text styles.
#include "tools/gallery/gallery.h"

#include "core/theme_controller.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"

#include <QPainter>
#include <QWidget>

#include <functional>

namespace {

// Paints with a function, for shots that draw swatches and samples directly.
class Canvas : public QWidget
{
public:
    using Paint = std::function<void(QPainter &, const LauncherPalette &, QWidget *)>;
    // The function is stored by value and called again on each repaint, so whatever it captures
    // has to outlive the widget.
    Canvas(QWidget *parent, Paint paint) : QWidget(parent), m_paint(std::move(paint)) {}

protected:
    // The palette is looked up at each paint and not stored, so a repaint after a theme change
    // uses the new colours. The result is dereferenced, so the canvas must sit where PaletteScope
    // can find a palette.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_paint(p, *PaletteScope::of(this), this);
    }

private:
    Paint m_paint;
};

// Covers host with one canvas. The size is taken once, so host must have its final size by then.
void fill(QWidget *host, Canvas::Paint paint)
{
    auto *canvas = new Canvas(host, std::move(paint));
    canvas->setGeometry(host->rect());
}

// Lays the colours out in a grid of six columns, with cells 110 apart across and 96 apart down,
// below a title line with the palette's label and subtitle.
void swatches(QPainter &p, const LauncherPalette &pal, QWidget *w)
{
    const std::pair<const char *, QColor> colours[] = {
        {"background", pal.background}, {"surface", pal.surface},     {"panel", pal.panel},
        {"panelStrong", pal.panelStrong}, {"border", pal.border},     {"text", pal.text},
        {"textMuted", pal.textMuted},   {"accent", pal.accent},       {"accentDeep", pal.accentDeep},
        {"onAccent", pal.onAccent},     {"glow", pal.glow},           {"accentCyan", pal.accentCyan},
        {"danger", pal.danger},         {"success", pal.success},     {"warning", pal.warning},
        {"selectedFill", pal.selectedFill()}, {"opaquePanel", pal.opaquePanel()},
    };
    KitText::paint(p, QRectF(20, 12, w->width() - 40, 30), pal.label + QStringLiteral(" — ") + pal.subtitle,
                   appTextStyle(18).withWeight(800), pal.text);
    const int cols = 6;
    int i = 0;
    for (const auto &[name, colour] : colours) {
        // For example, i = 7 falls in column 1 of row 1, so the cell starts at x = 20 + 110 = 130
        // and y = 52 + 96 = 148.
        const QRectF cell(20 + (i % cols) * 110, 52 + (i / cols) * 96, 100, 86);
        p.setPen(QPen(pal.border, 1));
        // The surface colour goes down first, so a swatch with alpha is seen blended over it and
        // not over whatever the host shows.
        p.setBrush(pal.surface);
        p.drawRoundedRect(cell.adjusted(0, 0, 0, -30), 12, 12);
        p.setBrush(colour);
        p.drawRoundedRect(cell.adjusted(0, 0, 0, -30), 12, 12);
        const AppTextStyle small = appTextStyle(11).withHeight(1.3);
        // The names and hex codes are Latin text, so the direction is set to left to right
        // explicitly instead of following the right-to-left interface.
        KitText::Options ltr;
        ltr.direction = Qt::LeftToRight;
        ltr.align = Qt::AlignHCenter | Qt::AlignTop;
        // The cell is 86 high and the swatch uses the upper 56. The two 14 px captions fill the
        // last 28, which leaves 2 px between swatch and name.
        KitText::paint(p, QRectF(cell.left(), cell.bottom() - 28, cell.width(), 14), QString::fromLatin1(name),
                       small.withWeight(700), pal.text, ltr);
        KitText::paint(p, QRectF(cell.left(), cell.bottom() - 14, cell.width(), 14),
                       colour.name(QColor::HexArgb).toUpper(), small, pal.textMuted, ltr);
        ++i;
    }
    // The accent gradient, right to left.
    const QRectF bar(20 + (i % cols) * 110, 52 + (i / cols) * 96, 210, 56);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.accentGradient(bar));
    p.drawRoundedRect(bar, 12, 12);
}

// Thirty names fill five rows of six. The last row ends at 14 + 4 * 70 + 64 = 358 in a picture 370
// high, so a further name needs a taller shot.
const char *const iconNames[] = {
    "check_circle", "error", "info", "close", "visibility", "visibility_off", "lock", "message", "warning",
    "account_balance_wallet", "sports_esports", "pause_circle", "hourglass_bottom", "alarm_on", "build_circle",
    "desktop_windows", "videogame_asset", "devices_other", "lan", "light_mode", "dark_mode", "remove",
    "crop_square", "inbox", "payments", "timer", "person", "home", "settings", "not_in_table_but_ligature"};

void icons(QPainter &p, const LauncherPalette &pal, QWidget *)
{
    int i = 0;
    for (const char *name : iconNames) {
        const QRectF cell(16 + (i % 6) * 100, 14 + (i / 6) * 70, 96, 64);
        // Every third icon takes the accent colour. With six to a row, that colours columns 0 and
        // 3 and shows that the glyph follows the given colour.
        Icons::paint(p, QRectF(cell.left(), cell.top(), cell.width(), 36), QString::fromLatin1(name), 26,
                     i % 3 == 0 ? pal.accent : pal.text);
        p.setPen(QPen(pal.border, 1));
        p.setBrush(Qt::NoBrush);
        // Outlines the nominal 26 px square. It starts 5 px down because (36 - 26) / 2 = 5 centres
        // it in the 36 px icon area, so a glyph that is off centre or of the wrong size stands
        // out.
        p.drawRect(QRectF(cell.center().x() - 13, cell.top() + 5, 26, 26));
        KitText::Options ltr;
        ltr.direction = Qt::LeftToRight;
        ltr.align = Qt::AlignHCenter | Qt::AlignTop;
        KitText::paint(p, QRectF(cell.left(), cell.top() + 40, cell.width(), 16), QString::fromLatin1(name),
                       appTextStyle(9.5).withHeight(1.3), pal.textMuted, ltr);
        ++i;
    }
}

// Stacks the samples from top to bottom; y carries the position from one block to the next, so
// inserting a sample moves all that follows.
void texts(QPainter &p, const LauncherPalette &pal, QWidget *w)
{
    struct Sample
    {
        qreal size;
        int weight;
        qreal height;
        QString text;
    };
    const Sample samples[] = {
        {19, 900, 1.3, QStringLiteral("عنوان دیالوگ: ویرایش دستگاه PS5 شماره ۳")},
        {18, 800, 1.3, QStringLiteral("دستگاه‌ها و تعرفه‌ها")},
        {15.5, 800, 1.55, QStringLiteral("شروع جلسه — ۱۲٬۵۰۰ تومان")},
        {14, 700, 1.55, QStringLiteral("جلسه با موفقیت بسته شد")},
        {13.5, 600, 1.9, QStringLiteral("آیا از حذف این مشتری مطمئن هستی؟ این کار برگشت ندارد.")},
        {12, 500, 1.4, QStringLiteral("وزن ۵۰۰، اندازه ۱۲ — Tavrin Brax")},
    };
    qreal y = 14;
    for (const Sample &s : samples) {
        // The third argument is the line height factor and the last one the weight; the optional
        // ones between are left unset.
        const AppTextStyle style = appTextStyle(s.size, std::nullopt, s.height, std::nullopt, {}, s.weight);
        const QRectF line(20, y, w->width() - 40, style.lineHeight());
        p.setPen(QPen(pal.border, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        // The dashed box is the same rectangle the text is painted into, so it shows how the
        // glyphs sit within the line height.
        p.drawRect(line);
        KitText::paint(p, line, s.text, style, pal.text);
        y += style.lineHeight() + 10;
    }
    // A clock stays left to right; a wrapped paragraph of muted text.
    KitText::Options ltr;
    ltr.direction = Qt::LeftToRight;
    // AlignAbsolute pins the clock to the physical right edge, so the alignment is not mirrored by
    // text direction.
    ltr.align = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
    KitText::paint(p, QRectF(20, y, w->width() - 40, 22), QStringLiteral("۰۱:۰۲:۰۵"),
                   appTextStyle(19).withWeight(900).withHeight(1.1), pal.text, ltr);
    // The clock's box is 22 high, so this leaves 8 px before the paragraph.
    y += 30;
    KitText::Options wrap;
    wrap.wrap = true;
    // AlignLeading follows the reading direction, unlike the absolute alignment of the clock
    // above.
    wrap.align = Qt::AlignLeading | Qt::AlignTop;
    // The width is held at 300, although the shot has room for 520, to force the text onto several
    // lines.
    KitText::paint(p, QRectF(20, y, 300, 120),
                   QStringLiteral("متنی طولانی که باید در چند خط شکسته شود تا در عرض محدود جا بگیرد و هیچ بخشی از آن بریده نشود."),
                   appTextStyle(13).withHeight(1.9), pal.textMuted, wrap);
}

// Each lambda binds fill to one paint function; the plain functions convert to Canvas::Paint on
// the way.
gallery::Register shots{
    {.name = QStringLiteral("theme-palette"), .size = {700, 360}, .build = [](QWidget *host) { fill(host, swatches); }},
    {.name = QStringLiteral("theme-icons"), .size = {620, 370}, .build = [](QWidget *host) { fill(host, icons); }},
    {.name = QStringLiteral("theme-text"), .size = {560, 420}, .build = [](QWidget *host) { fill(host, texts); }},
};

} // namespace
