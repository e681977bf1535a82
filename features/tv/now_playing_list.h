#pragma once

#include "core/models.h"
#include "features/tv/tv_status.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class FloorController;

// The TV board's "what is played where" list: busy devices as rows, one page
// at a time (the board's page counter turns it every 8 s, with a 500 ms
// cross-fade), and the free devices by name under them. Painted from the data
// the board hands it every clock second.
class NowPlayingList : public QWidget
{
    Q_OBJECT

public:
    static constexpr int fadeMs = 500;
    static constexpr int maxFreeNames = 14;

    struct Row
    {
        Device device;
        SessionRow session;
        TvStatus status = TvStatus::playing;
        std::optional<QString> game;
        QDateTime now;
    };
    struct Collected
    {
        std::vector<Row> rows;
        QStringList freeNames;
    };
    struct Paging
    {
        int perPage = 2;
        int pages = 1;
        int shown = 0;
    };

    // The rows and free names of the snapshot at now, in snapshot order;
    // devices under maintenance are left out, games only with showGames.
    static Collected collect(const FloorController &floor, const std::map<qint64, QString> &liveApps,
                             bool showGames, const QDateTime &now);
    // Rows per page for a list of height h at scale s, the page count and the
    // page the board's counter shows.
    static Paging paging(qreal h, qreal s, int rows, bool hasFree, int pageCounter);
    // "استراحت", "آزاد میشود ۱۴:۳۵", "تازه شروع شد", "۱۲ دقیقه است", "۲ ساعت است".
    static QString rightText(const Row &row);
    // Played share of a limited session that still has time, else none.
    static std::optional<double> progress(const Row &row);
    // The free names line: the first 14 joined by the Persian comma (names may end in a figure), then " …".
    static QString freeLine(const QStringList &names);

    explicit NowPlayingList(QWidget *parent = nullptr);

    // New data; a change of the shown page cross-fades.
    void setData(Collected data, qreal s, int pageCounter);
    const Collected &data() const { return m_data; }
    Paging currentPaging() const;
    bool fading() const { return m_fade.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintRows(QPainter &p, const QRectF &area, const std::vector<Row> &rows, int from, int count) const;
    void paintRow(QPainter &p, const QRectF &box, const Row &row) const;

    Collected m_data;
    qreal m_s = 1;
    int m_counter = 0;
    // The page shown before the running fade, and its rows.
    std::optional<int> m_lastShown;
    std::vector<Row> m_fadeFromRows;
    int m_fadeFromStart = 0;
    int m_fadeFromCount = 0;
    QVariantAnimation m_fade;
};
