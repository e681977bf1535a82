/*
 * Draws three cards from a plain set of figures: figuresOf reads the floor, setFigures keeps the
 * result and the scale, and paintEvent turns them into texts, colours and ring fractions. cardOf
 * and playingFraction hold the arithmetic and touch no widget state, so they can be called without
 * a row. Everything in a card is sized by the scale m_s. The slow clock repaints the row between
 * changes of the figures, because the rings take their time from it.
 */
#include "features/tv/tv_availability_row.h"

#include "core/digits.h"
#include "core/floor_controller.h"
#include "features/tv/tv_panel.h"
#include "features/tv/tv_ring_painter.h"
#include "features/tv/tv_time.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"

#include <QPainter>

#include <algorithm>

TvAvailabilityRow::TvAvailabilityRow(TvTime &slowTime, QWidget *parent) : QWidget(parent), m_slowTime(slowTime)
{
    connect(&m_slowTime, &TvTime::changed, this, [this] { update(); });
}

TvAvailabilityRow::Figures TvAvailabilityRow::figuresOf(const FloorController &floor)
{
    Figures f;
    f.counts = countFreeDevices(floor.devices(), floor.sessions());
    // A device can be taken without counting here: a session in a status other than active adds
    // nothing to playing.
    f.playing = int(std::count_if(floor.sessions().begin(), floor.sessions().end(),
                                  [](const SessionRow &s) { return s.status == SessionStatus::active; }));
    return f;
}

TvAvailabilityRow::Card TvAvailabilityRow::cardOf(int free, int total)
{
    Card c;
    // Without devices free is 0 too, so the total is tested as well; otherwise an empty hall would
    // read as full.
    c.full = total >= 1 && free == 0;
    if (total <= 0) {
        c.value = QStringLiteral("—");
    } else if (c.full) {
        c.value = QStringLiteral("پر است");
        c.fraction = 1;
    } else {
        c.value = faDigits(free);
        c.rest = QStringLiteral("آزاد از ") + faDigits(total);
        // The ring shows the taken share, not the free one: 3 free of 12 gives (12 - 3) / 12 =
        // 0.75. The cast comes before the division, which would otherwise drop the fraction.
        c.fraction = double(total - free) / total;
    }
    return c;
}

double TvAvailabilityRow::playingFraction(const Figures &f)
{
    // Both kinds of device share one total, and 12 playing on 10 devices gives 1.2.
    const qint64 all = f.counts.pcTotal + f.counts.consoleTotal;
    return all <= 0 ? 0.0 : double(f.playing) / double(all);
}

void TvAvailabilityRow::setFigures(const Figures &figures, qreal s)
{
    m_figures = figures;
    m_s = s;
    update();
}

void TvAvailabilityRow::paintEvent(QPaintEvent *)
{
    // An exception must not travel out of a paint event into Qt's event loop, so it ends here as a
    // log line.
    try {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const PalettePtr pal = PaletteScope::of(this);
        const qreal s = m_s;
        const qreal gap = 14 * s;
        const qreal margin = tvPanelGlowMargin(s);
        const QRectF all = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
        // Two gaps part three cards: with 928 usable pixels and a gap of 14, each is (928 - 28) /
        // 3 = 300 wide. Card 0 then starts 300 left of the right edge, card 1 614 and card 2 928,
        // which is the left edge.
        const qreal w = (all.width() - 2 * gap) / 3;
        // Right to left: PCs, consoles, playing.
        const auto boxAt = [&](int i) { return QRectF(all.right() - (i + 1) * w - i * gap, all.top(), w, all.height()); };
        // A total of 0 is tested first, so a missing kind of device is muted rather than shown in
        // the success colour.
        const auto colorOf = [&](int total, const Card &c) {
            return total == 0 ? pal->textMuted : c.full ? pal->danger : pal->success;
        };
        const Card pcs = cardOf(int(m_figures.counts.pcFree), int(m_figures.counts.pcTotal));
        const Card consoles = cardOf(int(m_figures.counts.consoleFree), int(m_figures.counts.consoleTotal));
        paintCard(p, boxAt(0), QStringLiteral("desktop_windows"), QStringLiteral("کامپیوتر"), pcs.value, pcs.rest,
                  colorOf(int(m_figures.counts.pcTotal), pcs), pcs.fraction);
        paintCard(p, boxAt(1), QStringLiteral("sports_esports"), QStringLiteral("کنسول"), consoles.value, consoles.rest,
                  colorOf(int(m_figures.counts.consoleTotal), consoles), consoles.fraction);
        paintCard(p, boxAt(2), QStringLiteral("local_fire_department"), QStringLiteral("الان در حال بازی"),
                  faDigits(m_figures.playing) + QStringLiteral(" نفر"), QString(), pal->accent,
                  playingFraction(m_figures));
    } catch (const std::exception &e) {
        qWarning("TvAvailabilityRow: paint failed: %s", e.what());
    }
}

void TvAvailabilityRow::paintCard(QPainter &p, const QRectF &box, const QString &icon, const QString &label,
                                  const QString &value, const QString &rest, const QColor &color, double fraction)
{
    const PalettePtr pal = PaletteScope::of(this);
    const qreal s = m_s;
    tvPanel(p, box, *pal, s, TvPanelLook{0.3, color, 20});
    const qreal ring = 56 * s;
    const QRectF ringBox(box.right() - 14 * s - ring, box.center().y() - ring / 2, ring, ring);
    p.save();
    // The ring painter is given a size and no position, so the origin is moved to the ring's
    // corner; restore undoes it before the icon, which uses card coordinates.
    p.translate(ringBox.topLeft());
    TvRingPainter painter;
    painter.value = fraction;
    painter.color = color;
    painter.track = QColor(255, 255, 255, 26);
    painter.t = m_slowTime.value();
    painter.paint(p, ringBox.size());
    p.restore();
    Icons::paint(p, ringBox, icon, 24 * s, color);

    // The text takes what the ring leaves. In a card 300 wide at scale 1 the ring starts at 230,
    // so the text runs from 14 to 218.
    const QRectF text(box.left() + 14 * s, box.top() + 8 * s, ringBox.left() - 12 * s - box.left() - 14 * s,
                      box.height() - 16 * s);
    const AppTextStyle ls = appTextStyle(14 * s, pal->textMuted, 1.3).withWeight(700);
    KitText::paint(p, QRectF(text.left(), text.top(), text.width(), ls.lineHeight()), label, ls, pal->textMuted);
    // The figure, scaled down to fit the width.
    AppTextStyle vs = appTextStyle(30 * s, color, 1.15).withWeight(900);
    AppTextStyle rs = appTextStyle(13 * s, pal->textMuted, 1.3).withWeight(600);
    const qreal vw = KitText::measure(value, vs).width();
    const qreal rw = rest.isEmpty() ? 0 : KitText::measure(rest, rs).width() + 8 * s;
    // Value and rest shrink by one factor and never grow. At scale 1 with 204 pixels of room and
    // 255 needed, k is 0.8, and the sizes 30 and 13 become 24 and 10.4. The floor of 1.0 avoids a
    // division by zero.
    const qreal k = std::min(1.0, text.width() / std::max(1.0, vw + rw));
    vs = vs.withSize(vs.size * k);
    rs = rs.withSize(rs.size * k);
    const QRectF valueRow(text.left(), text.top() + ls.lineHeight(), text.width(), text.height() - ls.lineHeight());
    // The width is scaled along with the font instead of being measured again; the 2 extra pixels
    // below absorb small differences.
    const qreal vwk = vw * k;
    KitText::paint(p, QRectF(valueRow.right() - vwk - 2, valueRow.top(), vwk + 2, valueRow.height()), value, vs, color);
    if (!rest.isEmpty())
        KitText::paint(p, QRectF(valueRow.left(), valueRow.top() + 4 * s * k, valueRow.width() - vwk - 8 * s * k,
                                 valueRow.height()),
                       rest, rs, pal->textMuted);
}
