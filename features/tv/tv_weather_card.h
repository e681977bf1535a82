#pragma once

#include "tavrin_lan/weather_info.h"

#include <QDateTime>
#include <QWidget>

class TvTime;

// The board's card of the weather now: the animated glyph, the temperature
// and the weather's label, a details line and the invitation line of the
// hour, in a TV panel glowing amber by day and light blue by night. Its
// height follows its content (heightForWidth).
class TvWeatherCard : public QWidget
{
    Q_OBJECT

public:
    TvWeatherCard(const WeatherInfo &weather, TvTime *time, qreal s, const QDateTime &now, QWidget *parent = nullptr);

    // The city, "حس" with the feels-like temperature, "رطوبت" with the
    // humidity and "باد" with the wind of 1 km/h or more, those present,
    // joined by the Persian comma (a figure may end an item).
    static QString detailsOf(const WeatherInfo &weather);
    // The rounded temperature followed by "°", in Persian digits.
    static QString temperatureOf(const WeatherInfo &weather);
    // Amber by day, light blue by night.
    static QColor glowOf(const WeatherInfo &weather);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Layout
    {
        qreal glyph = 0;
        qreal top = 0;      // height of the glyph row
        qreal details = 0;  // height of the details line
        qreal tagline = 0;  // height of the tagline
        qreal height = 0;   // the whole card, glow margins included
    };
    Layout layoutFor(qreal width) const;

    WeatherInfo m_weather;
    TvTime *m_time;
    qreal m_s;
    QString m_temperature;
    QString m_details;
    QString m_tagline;
};
