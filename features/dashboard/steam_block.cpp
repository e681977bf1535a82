/*
 * Paints a summary chip for pending game updates, one line per listed game and a closing count of
 * those not listed. Everything shown is derived from the stored status on each call: header(),
 * lines() and moreText() turn it into texts and palette roles, and colours are resolved only while
 * painting. The chip is measured and drawn by StatRow's static functions, so it looks like the
 * chips there. heightForWidth() and paintEvent() walk the same parts with the same gaps and line
 * heights; a change to one needs the same change in the other, or the content no longer fits its
 * widget.
 */
#include "features/dashboard/steam_block.h"

#include "core/digits.h"
#include "features/dashboard/telemetry_text.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr qreal kLineGap = 6;
constexpr qreal kColumnGap = 10;
constexpr qreal kStateWidth = 92;
constexpr qreal kMinName = 80;

AppTextStyle nameStyle()
{
    return TextRole::bodySmall().withWeight(600).withHeight(1.4);
}

AppTextStyle figureStyle()
{
    return TextRole::bodySmall().withHeight(1.4);
}

} // namespace

SteamBlock::SteamBlock(const SteamStatus &status, QWidget *parent) : QWidget(parent), m_status(status)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void SteamBlock::setStatus(const SteamStatus &status)
{
    // An unchanged status causes no new layout and no repaint.
    if (status == m_status)
        return;
    m_status = status;
    updateGeometry();
    update();
}

// With no updates pending the chip reports that all is current. Otherwise it gives the total
// count, and a single game in progress is enough to turn the wording and the colour: 3 pending
// with 1 updating reads as 3 updating, in the accent.
Stat SteamBlock::header() const
{
    if (m_status.updates <= 0)
        return Stat{QStringLiteral("cloud_done"), QStringLiteral("Steam"), QStringLiteral("همهٔ بازیها بهروز"),
                    &LauncherPalette::success, QString()};
    const bool updating = m_status.anyUpdating();
    return Stat{QStringLiteral("cloud_download"), QStringLiteral("Steam"),
                faDigits(m_status.updates) + QStringLiteral(" بازی ")
                    + (updating ? QStringLiteral("در حال آپدیت") : QStringLiteral("منتظر آپدیت")),
                updating ? &LauncherPalette::accent : &LauncherPalette::warning, QString()};
}

QList<SteamBlock::Line> SteamBlock::lines() const
{
    QList<Line> out;
    // The count decides, not the list: at zero updates no lines appear, even if the list has
    // entries.
    if (m_status.updates <= 0)
        return out;
    for (const SteamUpdate &u : m_status.list) {
        Line line;
        line.name = u.name;
        const bool updating = u.state == SteamState::updating;
        // A queued game gets an empty bar whatever its percentage. For the others the value is
        // held to 0..100 before dividing, so 140 gives a full bar and not one longer than its
        // track.
        line.bar = u.state == SteamState::queued ? 0.0 : std::clamp(u.pct, 0, 100) / 100.0;
        line.barColor = updating ? &LauncherPalette::accent : &LauncherPalette::warning;
        // Only a running update shows its percentage as text; the other states show their name in
        // the warning colour.
        if (updating) {
            line.state = faDigits(u.pct) + QStringLiteral("٪");
            line.stateColor = &LauncherPalette::text;
        } else {
            line.state = steamStateLabel(u.state);
            line.stateColor = &LauncherPalette::warning;
        }
        // Without a positive size the text stays empty, and paintEvent() leaves that column blank.
        if (u.bytes > 0)
            line.size = byteSizeText(u.bytes);
        out << line;
    }
    return out;
}

// With 12 updates and 10 of them listed, this names the 2 left over. When the list covers the
// count the text is empty, and both height and painting leave the line out.
QString SteamBlock::moreText() const
{
    const qsizetype listed = m_status.list.size();
    if (m_status.updates <= listed)
        return QString();
    return QStringLiteral("و ") + faDigits(qint64(m_status.updates - listed)) + QStringLiteral(" بازی دیگر");
}

// The name gets what the bar, two columns of 92 and three gaps of 10 leave over, up to
// nameMaxWidth. Below 80 it stops shrinking.
qreal SteamBlock::nameWidth(qreal width) const
{
    // The name gives way when the line is narrow.
    const qreal rest = barWidth + kStateWidth + kStateWidth + 3 * kColumnGap;
    return std::max(kMinName, std::min(nameMaxWidth, width - rest));
}

// Measured at the width and line limit used for painting, so a name that wraps makes its line
// taller. The figures' line height is the lower bound.
qreal SteamBlock::lineHeight(const Line &line, qreal width) const
{
    const QSizeF name = KitText::measure(line.name, nameStyle(), nameWidth(width), true, 2);
    return std::max(name.height(), figureStyle().lineHeight());
}

// With a chip 28 high and two games of 18 each, the height is 28 + 2 * (6 + 18) = 76; a closing
// count of the same line height makes it 100.
int SteamBlock::heightForWidth(int width) const
{
    qreal h = StatRow::measureStat(header()).height();
    for (const Line &line : lines())
        h += kLineGap + lineHeight(line, width);
    if (!moreText().isEmpty())
        h += kLineGap + figureStyle().lineHeight();
    return int(std::ceil(h));
}

QSize SteamBlock::sizeHint() const
{
    // With games listed, the hint has room for the widest name column and all the others; without
    // them, the chip alone sets it.
    const qreal w = lines().isEmpty() ? StatRow::measureStat(header()).width()
                                      : std::max(StatRow::measureStat(header()).width(),
                                                 nameMaxWidth + barWidth + 2 * kStateWidth + 3 * kColumnGap);
    return QSize(int(std::ceil(w)), heightForWidth(int(std::ceil(w))));
}

QSize SteamBlock::minimumSizeHint() const
{
    return QSize(0, 0);
}

void SteamBlock::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    const Qt::LayoutDirection dir = layoutDirection();
    const bool rtl = dir == Qt::RightToLeft;
    const qreal w = width();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const Stat head = header();
    const QSizeF headSize = StatRow::measureStat(head);
    // A chip wider than the widget is cut to its width, so it does not start outside the left edge
    // in right-to-left layouts.
    const qreal headW = std::min(headSize.width(), w);
    StatRow::paintStat(p, QRectF(rtl ? w - headW : 0, 0, headW, headSize.height()), head, *pal, dir);
    qreal y = headSize.height();

    // A column from the leading edge: x of its start and its width.
    const auto column = [&](qreal from, qreal width) { return rtl ? w - from - width : from; };
    KitText::Options opt;
    opt.direction = dir;
    opt.align = Qt::AlignLeading | Qt::AlignVCenter;
    const qreal nameW = nameWidth(w);
    for (const Line &line : lines()) {
        y += kLineGap;
        const qreal h = lineHeight(line, w);
        KitText::Options nameOpt = opt;
        // Latin names read left to right, still from the line's start.
        nameOpt.direction = line.name.isRightToLeft() || !rtl ? dir : Qt::LeftToRight;
        // Absolute, because a Latin name switches its direction to left to right and a leading
        // alignment would then move it to the wrong side.
        nameOpt.align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
        nameOpt.wrap = true;
        nameOpt.maxLines = 2;
        KitText::paint(p, QRectF(column(0, nameW), y, nameW, h), line.name, nameStyle(), pal->text, nameOpt);
        qreal x = nameW + kColumnGap;
        const QRectF track(column(x, barWidth), y + (h - barHeight) / 2, barWidth, barHeight);
        p.setPen(Qt::NoPen);
        p.setBrush(pal->border);
        p.drawRoundedRect(track, barHeight / 2, barHeight / 2);
        // At zero nothing is drawn over the track, so a queued game shows it empty.
        if (line.bar > 0) {
            const qreal filled = barWidth * line.bar;
            const QRectF bar(rtl ? track.right() - filled : track.left(), track.top(), filled, barHeight);
            p.setBrush((*pal).*line.barColor);
            p.drawRoundedRect(bar, barHeight / 2, barHeight / 2);
        }
        x += barWidth + kColumnGap;
        // The text colour doubles as the mark of a running update, since lines() gives it to no
        // other state. Changing that role there would also lose the bold percentage here.
        const AppTextStyle stateStyle =
            line.stateColor == &LauncherPalette::text ? figureStyle().withWeight(800) : figureStyle();
        KitText::paint(p, QRectF(column(x, kStateWidth), y, kStateWidth, h), line.state, stateStyle,
                       (*pal).*line.stateColor, opt);
        x += kStateWidth + kColumnGap;
        if (!line.size.isEmpty())
            KitText::paint(p, QRectF(column(x, kStateWidth), y, kStateWidth, h), line.size, figureStyle(),
                           pal->textMuted, opt);
        y += h;
    }
    const QString more = moreText();
    if (!more.isEmpty()) {
        // The same gap and line height that heightForWidth() adds for the closing count.
        y += kLineGap;
        KitText::paint(p, QRectF(0, y, w, figureStyle().lineHeight()), more, figureStyle(), pal->textMuted, opt);
    }
}
