#pragma once

#include "core/models.h"

#include <QWidget>

#include <vector>

class FloorController;
class QVBoxLayout;
class TextView;

// The console games played in a session, each with how long it was played;
// the one still being played (no end) is marked. Shows nothing when the
// session has no game rows.
class SessionGamesList : public QWidget
{
    Q_OBJECT

public:
    // nowSec: the session's played seconds now; it ends the open row.
    SessionGamesList(FloorController &floor, qint64 sessionId, qint64 nowSec, QWidget *parent = nullptr);

    // Reads the rows again with a new played second.
    void refresh(qint64 nowSec);
    const std::vector<GamePlay> &plays() const { return m_plays; }
    // The duration texts as shown, in row order.
    QStringList durations() const;

    // "کمتر از ۱ دقیقه", "۵۹ دقیقه", "۲ ساعت و ۵ دقیقه" for seconds played.
    static QString durationText(qint64 seconds);

private:
    void rebuildRows();

    FloorController &m_floor;
    qint64 m_sessionId;
    qint64 m_nowSec;
    std::vector<GamePlay> m_plays;
    std::vector<GamePlay> m_built;
    QVBoxLayout *m_column;
    struct Row
    {
        QWidget *widget = nullptr;
        TextView *duration = nullptr;
        bool open = false;
        qint64 fromSec = 0;
        qint64 toSec = 0;
    };
    std::vector<Row> m_rows;
};
