#pragma once

#include <QWidget>

#include <functional>

class KitLineEdit;
class TextController;

// A labelled numeric input with an optional unit ("تومان", "عدد") and hint
// ("اختیاری"). Only ASCII, Persian and Arabic-Indic digits get in, and all of
// them arrive in the controller as ASCII digits.
class NumberField : public QWidget
{
    Q_OBJECT

public:
    NumberField(const QString &label, TextController *controller, const QString &suffix = QString(),
                const QString &hint = QString(), QWidget *parent = nullptr);

    // Called without arguments after every change.
    void setOnChanged(std::function<void()> onChanged);
    KitLineEdit *input() const { return m_input; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRectF boxRect() const;

    QString m_label;
    QString m_suffix;
    KitLineEdit *m_input;
    std::function<void()> m_onChanged;
    QString m_lastText;
};
