#pragma once

#include <QStringList>
#include <QWidget>

#include <map>

class FloorController;
class Marquee;

// The bottom bar of the TV board: the "اطلاعیه" tag and the scrolling line
// of the operator's message and the games played now.
class TvMarqueeBar : public QWidget
{
    Q_OBJECT

public:
    explicit TvMarqueeBar(QWidget *parent = nullptr);

    // The games played now, in snapshot order, each once: a console's
    // current game, a PC's reported application.
    static QStringList gamesNow(const FloorController &floor, const std::map<qint64, QString> &liveApps);
    // The operator's message (or the welcome line) and, with showGames and
    // at least one game, "الان در حال بازی: " and the first 8 games.
    static QString lineOf(const QString &message, const QStringList &games, bool showGames);

    void setLine(const QString &line, qreal s);
    Marquee &marquee() { return *m_marquee; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    qreal tagWidth() const;

    Marquee *m_marquee;
    qreal m_s = 1;
};
