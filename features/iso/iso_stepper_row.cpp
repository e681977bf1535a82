/*
 * Builds a label, two buttons and a number once, from the value at construction. A tap reads the
 * value afresh and hands the new number to onChanged, but the row does not alter its own text or
 * buttons, so the owner has to make a new row to show the change.
 */
#include "features/iso/iso_stepper_row.h"

#include "core/digits.h"
#include "features/iso/iso_tool_button.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>

IsoStepperRow::IsoStepperRow(const QString &label, std::function<int()> value, std::function<void(int)> onChanged,
                             int max, int min, QWidget *parent)
    : QWidget(parent)
{
    const int now = value();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new TextView(label, TextRole::label(), &LauncherPalette::textMuted, this), 1);
    // Captures by copy, since the taps run long after the constructor's arguments are gone.
    const auto step = [value, onChanged, min, max](int by) {
        return [value, onChanged, min, max, by] {
            const int n = value() + by;
            // Checked again because the buttons keep the state they were built with: with max 8
            // and a row built at 7, a second tap reads 8, gets 9 and is dropped.
            if (n >= min && n <= max && onChanged)
                onChanged(n);
        };
    };
    m_less = new IsoToolButton(QStringLiteral("remove"), QStringLiteral("کمتر"),
                               now > min ? TapArea::Action(step(-1)) : TapArea::Action(), false, this);
    m_less->setRepeatTaps(true, QStringLiteral("less:") + label);
    m_value = new TextView(faDigits(now), TextRole::figure(), &LauncherPalette::text, this);
    m_value->setAlignment(Qt::AlignCenter);
    m_value->setMinimumWidth(34);
    m_more = new IsoToolButton(QStringLiteral("add"), QStringLiteral("بیشتر"),
                               now < max ? TapArea::Action(step(1)) : TapArea::Action(), false, this);
    m_more->setRepeatTaps(true, QStringLiteral("more:") + label);
    row->addWidget(m_less);
    row->addWidget(m_value);
    row->addWidget(m_more);
}

QString IsoStepperRow::valueText() const
{
    return m_value->text();
}
