#pragma once

#include "ui/kit/color_ref.h"

#include <QWidget>

#include <optional>

// A labelled figure of the dashboard, aligned to the start: the optional
// icon and the label (muted), 2 px, the value (21, heaviest, in its colour,
// two lines at most) and the optional sub line (muted, two lines at most).
class DashStat : public QWidget
{
    Q_OBJECT

public:
    DashStat(const QString &label, const QString &value, const QString &sub = QString(),
             std::optional<ColorRef> color = std::nullopt, const QString &icon = QString(),
             QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setValue(const QString &value);
    void setSub(const QString &sub);
    void setColor(std::optional<ColorRef> color);

    QString label() const { return m_label; }
    QString value() const { return m_value; }
    QString sub() const { return m_sub; }
    // The value's colour in the palette shown now (text unless given).
    QColor valueColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void changed();
    // The heights of the label line, the value and the sub line at width.
    struct Heights
    {
        qreal label = 0;
        qreal value = 0;
        qreal sub = 0;
    };
    Heights heights(qreal width) const;

    QString m_label;
    QString m_value;
    QString m_sub;
    std::optional<ColorRef> m_color;
    QString m_icon;
};
