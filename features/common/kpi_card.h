#pragma once

#include "ui/glass/glass_panel.h"
#include "ui/kit/color_ref.h"

#include <optional>

// A figure card of the dashboard and the reports: an icon in a tinted box,
// the label, the value (shrunk to fit, never grown) and an optional sub text.
class KpiCard : public GlassPanel
{
    Q_OBJECT

public:
    KpiCard(const QString &icon, const QString &label, const QString &value, const QString &sub = QString(),
            std::optional<ColorRef> color = std::nullopt, QWidget *parent = nullptr);

    void setValue(const QString &value);
    void setSub(const QString &sub);
    QString value() const;
    QString label() const;
    QString sub() const;
    // The scale the value is drawn at (1 when it fits).
    qreal valueScale() const;
    // The sub text fits its line without being cut.
    bool subIsWhole() const;

private:
    QWidget *m_body;
};
