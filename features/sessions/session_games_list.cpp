/*
 * Lists the games played in a session with the time spent on each. refresh reads the plays from
 * the store, builds new rows only when they differ from those on screen, and then rewrites the
 * durations, so a plain clock step changes texts and no widgets. Times are seconds on the
 * session's own scale, and nowSec is the end of a game still open.
 */
#include "features/sessions/session_games_list.h"

#include "core/digits.h"
#include "core/floor_controller.h"
#include "core/store.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// 2^30 seconds, about 298,000 hours, is the ceiling for a shown duration.
constexpr qint64 kMaxSeconds = qint64(1) << 30;

} // namespace

SessionGamesList::SessionGamesList(FloorController &floor, qint64 sessionId, qint64 nowSec, QWidget *parent)
    : QWidget(parent), m_floor(floor), m_sessionId(sessionId), m_nowSec(nowSec)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
    refresh(nowSec);
}

QString SessionGamesList::durationText(qint64 seconds)
{
    // A negative span counts as 0. Minutes are rounded down: 59 s gives the text for under a
    // minute, and 3700 s gives 1 hour and 61 % 60 = 1 minute.
    const qint64 d = std::clamp<qint64>(seconds, 0, kMaxSeconds);
    const qint64 m = d / 60;
    const qint64 h = d / 3600;
    if (m < 1)
        return QStringLiteral("کمتر از ۱ دقیقه");
    if (h == 0)
        return faDigits(QString::number(m)) + QStringLiteral(" دقیقه");
    return faDigits(QString::number(h)) + QStringLiteral(" ساعت و ") + faDigits(QString::number(m % 60)) +
           QStringLiteral(" دقیقه");
}

QStringList SessionGamesList::durations() const
{
    QStringList out;
    for (const Row &row : m_rows)
        out.append(row.duration->text());
    return out;
}

void SessionGamesList::refresh(qint64 nowSec)
{
    m_nowSec = nowSec;
    try {
        // If the read throws, m_plays keeps the earlier plays and the open game goes on counting.
        m_plays = m_floor.store().sessionGames(m_sessionId);
    } catch (const std::exception &e) {
        qWarning("session games failed: %s", e.what());
    }
    if (m_plays != m_built)
        rebuildRows();
    // A closed game from 600 to 1500 stays at 15 minutes, while an open one from 1500 grows with
    // m_nowSec.
    for (Row &row : m_rows)
        row.duration->setText(durationText((row.open ? m_nowSec : row.toSec) - row.fromSec));
    setVisible(!m_plays.empty());
}

void SessionGamesList::rebuildRows()
{
    m_built = m_plays;
    // The old widgets live on until the event loop deletes them, so they are hidden now and their
    // rows dropped before refresh writes to m_rows again.
    for (Row &row : m_rows) {
        row.widget->hide();
        row.widget->deleteLater();
    }
    m_rows.clear();
    for (const GamePlay &play : m_plays) {
        const bool open = !play.toSec;
        auto *line = new QWidget(this);
        line->setObjectName(open ? QStringLiteral("game-current") : QStringLiteral("game-played"));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 2, 0, 2);
        row->setSpacing(10);
        row->addWidget(new IconView(open ? QStringLiteral("play_circle") : QStringLiteral("check_circle_outline"), 20,
                                    open ? ColorRef(&LauncherPalette::success) : ColorRef(&LauncherPalette::textMuted),
                                    line),
                       0, Qt::AlignTop);
        auto *name = new TextView(play.game, TextRole::bodyLarge().withWeight(open ? 800 : 500).withHeight(1.5),
                                  &LauncherPalette::text, line);
        name->setWrap(true);
        name->setMaxLines(2);
        row->addWidget(name, 1);
        auto *duration = new TextView(QString(), TextRole::bodySmall().withHeight(1.5), &LauncherPalette::textMuted, line);
        row->addWidget(duration, 0, Qt::AlignTop);
        m_column->addWidget(line);
        line->show();
        // The 0 for a missing end is not read: refresh uses m_nowSec for open rows. It also fills
        // in the duration text, which is empty here.
        m_rows.push_back(Row{line, duration, open, play.fromSec, play.toSec.value_or(0)});
    }
}
