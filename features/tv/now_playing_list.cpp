/*
 * Shows which devices are in use, what is played on them and which ones are free, one page at a
 * time. collect() sorts the floor's devices into rows and free names, and setData() takes that
 * result with a scale and a page counter. paging() alone decides how many rows fit and which page
 * is shown, and both setData() and paintEvent() ask it. When the page changes, setData() keeps the
 * old rows so that paintEvent() can fade from them to the new ones. Times are counted from the
 * moment stored in each row, not from the time of painting.
 */
#include "features/tv/now_playing_list.h"

#include "core/floor_controller.h"
#include "core/safe_call.h"
#include "core/store.h"
#include "features/common/text_format.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

NowPlayingList::Collected NowPlayingList::collect(const FloorController &floor,
                                                  const std::map<qint64, QString> &liveApps, bool showGames,
                                                  const QDateTime &now)
{
    Collected out;
    for (const Device &device : floor.devices()) {
        const SessionRow *session = floor.sessionOf(device.id);
        const TvStatus status = tvStatusOf(device, session, now);
        if (status == TvStatus::free) {
            out.freeNames << device.name;
            continue;
        }
        // Offline devices appear neither as rows nor as free names. The null check must stay ahead
        // of the row, which dereferences the session.
        if (status == TvStatus::offline || !session)
            continue;
        Row row{device, *session, status, std::nullopt, now};
        if (showGames) {
            // Consoles get their game from the store, other devices from the live app map by
            // device id. Where neither has an entry, the game stays empty and paintRow() shows the
            // status label instead.
            if (device.kind == DeviceKind::console) {
                // Caught per device, so a failed read costs one row its game name and not the
                // whole list.
                try {
                    if (const auto play = floor.store().currentGame(session->id))
                        row.game = play->game;
                } catch (const std::exception &e) {
                    qWarning("NowPlayingList: the game could not be read: %s", e.what());
                }
            } else if (const auto app = liveApps.find(device.id); app != liveApps.end()) {
                row.game = app->second;
            }
        }
        out.rows.push_back(std::move(row));
    }
    return out;
}

NowPlayingList::Paging NowPlayingList::paging(qreal h, qreal s, int rows, bool hasFree, int pageCounter)
{
    // Sets aside the title row, margins and gaps, and below that the free block. With h = 400, s =
    // 1 and free names, 240 remain, which at 58 a row gives 4 rows; 10 rows then make 3 pages, and
    // counter 7 shows index 1, the second page.
    qreal available = h - 36 * s - 40 * s;
    if (hasFree)
        available -= 84 * s;
    Paging p;
    p.perPage = std::clamp(int(std::floor(available / (58 * s))), 2, 7);
    // Rounds up so that a part-filled last page counts. No rows still make one page, which keeps
    // the modulo below from dividing by zero.
    p.pages = rows <= 0 ? 1 : (rows + p.perPage - 1) / p.perPage;
    // The second modulo brings negative counters into range: with 3 pages, -1 gives 2.
    p.shown = ((pageCounter % p.pages) + p.pages) % p.pages;
    return p;
}

QString NowPlayingList::rightText(const Row &row)
{
    if (row.status == TvStatus::paused)
        return QStringLiteral("استراحت");
    const std::optional<qint64> left = row.session.remainingSeconds(row.now);
    // Only a limited session with time left names the hour it ends. One past its limit falls
    // through to the time played, like an unlimited one.
    if (row.session.limitMinutes && left && *left > 0)
        return QStringLiteral("آزاد میشود ") + formatHm(row.now.addSecs(*left));
    const qint64 played = row.session.playedSeconds(row.now);
    if (played < 60)
        return QStringLiteral("تازه شروع شد");
    // Whole units, rounded down: 3599 s reads as 59 minutes and 7300 s as 2 hours.
    if (played < 3600)
        return faDigits(played / 60) + QStringLiteral(" دقیقه است");
    return faDigits(played / 3600) + QStringLiteral(" ساعت است");
}

std::optional<double> NowPlayingList::progress(const Row &row)
{
    if (row.status == TvStatus::paused)
        return std::nullopt;
    const std::optional<qint64> left = row.session.remainingSeconds(row.now);
    // No bar without a limit or once the time is up. This also keeps the remaining time in the
    // division below above zero.
    if (!row.session.limitMinutes || !left || *left <= 0)
        return std::nullopt;
    const double played = double(row.session.playedSeconds(row.now));
    // 1800 s played with 5400 s left gives 0.25.
    return std::clamp(played / (played + double(*left)), 0.0, 1.0);
}

QString NowPlayingList::freeLine(const QStringList &names)
{
    QString line = names.mid(0, maxFreeNames).join(QStringLiteral("، "));
    if (names.size() > maxFreeNames)
        line += QStringLiteral(" …");
    return line;
}

NowPlayingList::NowPlayingList(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    m_fade.setDuration(fadeMs);
    // The value is not passed on; paintEvent() reads it from the animation.
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

NowPlayingList::Paging NowPlayingList::currentPaging() const
{
    // Worked out from the present height each time, so a resize can change the rows per page and
    // the page shown without new data.
    return paging(height(), m_s, int(m_data.rows.size()), !m_data.freeNames.isEmpty(), m_counter);
}

void NowPlayingList::setData(Collected data, qreal s, int pageCounter)
{
    // Must come before the members are replaced, as it describes the page that the old data, scale
    // and counter gave.
    const Paging before = currentPaging();
    const std::vector<Row> oldRows = m_data.rows;
    m_data = std::move(data);
    m_s = s;
    m_counter = pageCounter;
    const Paging after = currentPaging();
    // Fades only when the page index changes. The first data, new data on the same page, and a
    // change from or to an empty list appear at once.
    if (m_lastShown && *m_lastShown != after.shown && !oldRows.empty() && !m_data.rows.empty()) {
        m_fadeFromRows = oldRows;
        // Index 1 with 4 rows a page starts the outgoing rows at 4.
        m_fadeFromStart = before.shown * before.perPage;
        m_fadeFromCount = before.perPage;
        // Stopping first makes a page change during a fade begin again from 0.
        m_fade.stop();
        m_fade.start();
    }
    m_lastShown = after.shown;
    update();
}

void NowPlayingList::paintEvent(QPaintEvent *)
{
    try {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setLayoutDirection(Qt::RightToLeft);
        const PalettePtr pal = PaletteScope::of(this);
        const qreal s = m_s;
        const QRectF all = QRectF(rect()).adjusted(14 * s, 12 * s, -14 * s, -12 * s);
        const Paging pg = currentPaging();

        // Title row.
        const QRectF title(all.left(), all.top(), all.width(), 36 * s);
        const qreal icon = 24 * s;
        Icons::paint(p, QRectF(title.right() - icon, title.top(), icon, title.height()), u"sports_esports", icon,
                     pal->accent);
        QRectF titleText = title.adjusted(0, 0, -(icon + 8 * s), 0);
        // The counter takes the left end of the title row, and the title gives up that width; a
        // single page has no counter.
        if (pg.pages > 1) {
            const QString counter = faDigits(pg.shown + 1) + QStringLiteral(" / ") + faDigits(pg.pages);
            const AppTextStyle cs = appTextStyle(14 * s, pal->textMuted, 1.2).withWeight(700);
            const qreal w = KitText::measure(counter, cs).width() + 2 * s;
            KitText::paint(p, QRectF(title.left(), title.top(), w, title.height()), counter, cs, pal->textMuted);
            titleText.setLeft(title.left() + w + 8 * s);
        }
        KitText::paint(p, titleText, QStringLiteral("الان چه بازی میشود؟"),
                       appTextStyle(18 * s, pal->text, 1.3).withWeight(900), pal->text);

        // Free names at the bottom.
        qreal bottom = all.bottom();
        if (!m_data.freeNames.isEmpty()) {
            // The 84 s height is the same amount paging() takes off for free names; change both
            // together.
            const QRectF freeBox(all.left(), all.bottom() - 84 * s, all.width(), 84 * s);
            p.setPen(QPen(PaletteColor::withOpacity(pal->text, 0.12), 1));
            p.drawLine(QPointF(freeBox.left(), freeBox.top() + 4 * s), QPointF(freeBox.right(), freeBox.top() + 4 * s));
            KitText::paint(p, QRectF(freeBox.left(), freeBox.top() + 8 * s, freeBox.width(), 22 * s),
                           QStringLiteral("آزاد الان"), appTextStyle(14 * s, pal->success, 1.3).withWeight(800),
                           pal->success);
            KitText::Options wrap;
            wrap.wrap = true;
            wrap.maxLines = 3;
            wrap.align = Qt::AlignLeading | Qt::AlignTop;
            KitText::paint(p, QRectF(freeBox.left(), freeBox.top() + 32 * s, freeBox.width(), 52 * s),
                           freeLine(m_data.freeNames), appTextStyle(12.5 * s, pal->text, 1.35).withWeight(600),
                           pal->text, wrap);
            bottom = freeBox.top();
        }

        // Leaves a gap of 6 s above and below the rows. Margins, title and gaps use 72 s in all,
        // within the 76 s that paging() sets aside.
        const QRectF area(all.left(), title.bottom() + 6 * s, all.width(), bottom - title.bottom() - 12 * s);
        if (m_data.rows.empty()) {
            const qreal big = 44 * s;
            Icons::paint(p, QRectF(area.left(), area.center().y() - big - 6 * s, area.width(), big), u"celebration",
                         big, pal->success);
            KitText::Options centred;
            centred.align = Qt::AlignCenter;
            const AppTextStyle cs = appTextStyle(17 * s, pal->text, 1.5).withWeight(800);
            const QStringList lines = QStringLiteral("همهٔ سیستمها آزاد است!\nبیا بازی کن").split(u'\n');
            for (int i = 0; i < lines.size(); ++i)
                KitText::paint(p,
                               QRectF(area.left(), area.center().y() + 4 * s + i * cs.lineHeight(), area.width(),
                                      cs.lineHeight()),
                               lines[i], cs, pal->text, centred);
            // With no rows the message replaces the list, so a fade still running is not drawn.
            return;
        }
        // Outside a fade t is 1, and only the current page is painted, at full opacity.
        const double t = fading() ? m_fade.currentValue().toDouble() : 1.0;
        if (t < 1.0) {
            p.setOpacity(1.0 - t);
            // The outgoing page uses its own start and count, since the new data may fit a
            // different number of rows.
            paintRows(p, area, m_fadeFromRows, m_fadeFromStart, m_fadeFromCount);
            p.setOpacity(t);
        }
        paintRows(p, area, m_data.rows, pg.shown * pg.perPage, pg.perPage);
    } catch (const std::exception &e) {
        qWarning("NowPlayingList: paint failed: %s", e.what());
    }
}

void NowPlayingList::paintRows(QPainter &p, const QRectF &area, const std::vector<Row> &rows, int from,
                               int count) const
{
    const int end = std::min<int>(int(rows.size()), from + count);
    // The last page may be short, and a start beyond the rows gives zero or less and paints
    // nothing.
    const int n = end - from;
    if (n <= 0)
        return;
    const qreal gap = 6 * m_s;
    // Rows share the height after the gaps: 4 rows in 244 px at s = 1 get 56.5 px each. The cap of
    // 72 s keeps one or two rows from stretching over the whole area.
    const qreal h = std::min((area.height() - gap * (n - 1)) / n, 72 * m_s);
    for (int i = 0; i < n; ++i)
        paintRow(p, QRectF(area.left(), area.top() + i * (h + gap), area.width(), h), rows[size_t(from + i)]);
}

void NowPlayingList::paintRow(QPainter &p, const QRectF &box, const Row &row) const
{
    const PalettePtr pal = PaletteScope::of(this);
    const qreal s = m_s;
    const QColor c = tvStatusColor(row.status, *pal);
    QPainterPath shape;
    shape.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 14 * s, 14 * s);
    p.fillPath(shape, PaletteColor::withOpacity(c, 0.10));
    p.setPen(QPen(PaletteColor::withOpacity(c, 0.35), 1));
    p.drawPath(shape);

    const QRectF inner = box.adjusted(12 * s, 6 * s, -12 * s, -6 * s);
    const qreal icon = 26 * s;
    Icons::paint(p, QRectF(inner.right() - icon, inner.top(), icon, inner.height()),
                 row.device.kind == DeviceKind::console ? u"sports_esports" : u"desktop_windows", icon, c);

    const AppTextStyle rs = appTextStyle(12.5 * s, pal->textMuted, 1.3).withWeight(600);
    const QString right = rightText(row);
    // Despite its name this text stands at the left end, with the icon at the right. It takes at
    // most 38 % of the width, so a long one cannot crowd out the device name.
    const qreal rw = std::min(KitText::measure(right, rs).width() + 2 * s, inner.width() * 0.38);
    KitText::paint(p, QRectF(inner.left(), inner.top(), rw, inner.height()), right, rs, pal->textMuted);

    // What is left between the time text and the icon, with 10 s clear on each side.
    const QRectF mid(inner.left() + rw + 10 * s, inner.top(), inner.width() - rw - icon - 20 * s, inner.height());
    const std::optional<double> bar = progress(row);
    const AppTextStyle ns = appTextStyle(15 * s, pal->text, 1.3).withWeight(800);
    const QString second = row.game ? *row.game : tvStatusLabel(row.status);
    const AppTextStyle ss = appTextStyle(12.5 * s, row.game ? pal->accent : pal->textMuted, 1.3).withWeight(600);
    // The bar's 8 s are counted in, so that name, second line and bar are centred as one block.
    const qreal lines = ns.lineHeight() + ss.lineHeight() + (bar ? 8 * s : 0);
    qreal y = mid.center().y() - lines / 2;
    KitText::paint(p, QRectF(mid.left(), y, mid.width(), ns.lineHeight()), row.device.name, ns, pal->text);
    y += ns.lineHeight();
    KitText::Options plain;
    // Game names may be Latin or Persian, so the direction follows the string itself.
    plain.direction = second.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    plain.align = Qt::AlignRight | Qt::AlignVCenter;
    KitText::paint(p, QRectF(mid.left(), y, mid.width(), ss.lineHeight()), second, ss, pal->textMuted, plain);
    y += ss.lineHeight();
    if (bar) {
        const QRectF track(mid.left(), y + 3 * s, mid.width(), 4 * s);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 28));
        p.drawRoundedRect(track, 2 * s, 2 * s);
        p.setBrush(c);
        const qreal w = track.width() * *bar;
        // The bar grows from the right: at 0.25, a 200 px track is filled over its rightmost 50
        // px.
        p.drawRoundedRect(QRectF(track.right() - w, track.top(), w, track.height()), 2 * s, 2 * s);
    }
}
