#pragma once

#include "ui/kit/color_ref.h"

#include <QWidget>

#include <optional>

// A label and its value on one line, 5 px above and below: the label (muted)
// in a 118 px column at the start, the value (bold, in its colour, cut with
// an ellipsis) filling the rest. Texts are plain, never rich.
class InfoRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal labelColumn = 118;

    InfoRow(const QString &label, const QString &value, std::optional<ColorRef> color = std::nullopt,
            QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setValue(const QString &value);
    void setColor(std::optional<ColorRef> color);
    // Codes, addresses and ids read left to right.
    void setValueDirection(Qt::LayoutDirection direction);

    QString label() const { return m_label; }
    QString value() const { return m_value; }
    QColor valueColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    QString m_value;
    std::optional<ColorRef> m_color;
    Qt::LayoutDirection m_valueDirection = Qt::LayoutDirectionAuto;
};
