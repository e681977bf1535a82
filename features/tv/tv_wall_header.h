#pragma once

#include <QDateTime>
#include <QImage>
#include <QWidget>

class TvImageLoader;
class TvLiveBadge;
class TvTime;

// The TV board's header: the logo box, the gamenet's name with its gradient,
// the live badge and the subtitle, and the clock with the Jalali date.
class TvWallHeader : public QWidget
{
    Q_OBJECT

public:
    TvWallHeader(TvTime &slowTime, TvImageLoader &images, QWidget *parent = nullptr);

    // The logo shows only for http or https with a host; anything else, a
    // failed load or none shows the game-controller emblem.
    void setInfo(const QString &name, const QString &logo);
    void setScale(qreal s);
    void setNow(const QDateTime &now);
    // Whether a logo picture is on show (tests).
    bool showsLogo() const { return !m_logoImage.isNull(); }
    const QString &name() const { return m_name; }
    TvLiveBadge *badge() const { return m_badge; }

    // "دوشنبه" ... "یکشنبه" for 1..7 (Monday first).
    static QString weekdayName(int dayOfWeek);
    // The clock panel's width at scale s.
    static qreal clockWidth(qreal s) { return 230 * s; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Parts
    {
        QRectF logo;
        QRectF clock;
        QRectF name;
        QRectF badge;
        QRectF subtitle;
        QString shownName;
    };
    Parts parts() const;
    void placeBadge();

    const QImage &clockGlow(const QString &text, const QFont &font, const QColor &accent);

    TvTime &m_slowTime;
    TvImageLoader &m_images;
    QString m_name;
    QString m_logo;
    QImage m_logoImage;
    qreal m_s = 1;
    QDateTime m_now;
    QImage m_glow;
    QString m_glowKey;
    TvLiveBadge *m_badge = nullptr;
};
