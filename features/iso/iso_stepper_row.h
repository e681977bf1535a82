#pragma once

#include <QWidget>

#include <functional>

class IsoToolButton;
class TextView;

// A row of the inspector that steps a whole number: its label (muted), a
// "کمتر" button, the value in Persian digits and a "بیشتر" button. "کمتر" is
// enabled only above min and "بیشتر" only below max; each hands the value
// one less or one more to onChanged, the value read when tapped.
class IsoStepperRow : public QWidget
{
    Q_OBJECT

public:
    IsoStepperRow(const QString &label, std::function<int()> value, std::function<void(int)> onChanged, int max,
                  int min, QWidget *parent = nullptr);

    IsoToolButton *less() const { return m_less; }
    IsoToolButton *more() const { return m_more; }
    QString valueText() const;

private:
    IsoToolButton *m_less;
    IsoToolButton *m_more;
    TextView *m_value;
};
