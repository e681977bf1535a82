#pragma once

#include "core/launcher_palette.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/kit_text.h"

#include <QWidget>

#include <optional>

// A text set in an AppTextStyle, coloured by a palette role (or a fixed
// colour), on one elided line or wrapped over as many lines as it needs.
class TextView : public QWidget
{
    Q_OBJECT

public:
    using Role = QColor LauncherPalette::*;

    TextView(const QString &text, const AppTextStyle &style, Role role = &LauncherPalette::text,
             QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setStyle(const AppTextStyle &style);
    void setRole(Role role);
    // A fixed colour instead of the role.
    void setColor(std::optional<QColor> color);
    void setWrap(bool wrap);
    void setAlignment(Qt::Alignment align);
    void setDirection(Qt::LayoutDirection direction);
    // Wrapped texts stop widening here.
    void setMaxTextWidth(qreal width);
    // Wrapped texts show at most this many lines, the last one elided; 0 for
    // no limit.
    void setMaxLines(int lines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_options.wrap; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();

    QString m_text;
    AppTextStyle m_style;
    Role m_role;
    std::optional<QColor> m_color;
    KitText::Options m_options;
    qreal m_maxTextWidth = 1e6;
};
