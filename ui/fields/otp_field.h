#pragma once

#include <QWidget>

#include <vector>

class KitLineEdit;
class LayerEffect;
class OtpCell;

// The one-time-code input: n boxes (five for the sign-in code) drawn over
// one hidden input that takes the typing, pasting and deleting. Digits typed
// on any keyboard layout arrive as ASCII; the boxes show them in Persian,
// the first digit in the leftmost box.
class OtpField : public QWidget
{
    Q_OBJECT

public:
    explicit OtpField(int length = 5, QWidget *parent = nullptr);

    QString text() const;
    int length() const { return m_length; }
    void setAutofocus(bool autofocus) { m_autofocus = autofocus; }
    KitLineEdit *input() const { return m_input; }
    OtpCell *cell(int i) const { return m_cells.at(std::size_t(i)); }

    // Where cell i stands, unscaled.
    QRectF cellRect(int i) const;

    QSize sizeHint() const override;

signals:
    // The digits after every change.
    void changed(const QString &digits);
    // The digits once all n are there.
    void completed(const QString &digits);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshCells();
    void paintCells(QPainter &p);

    int m_length;
    bool m_autofocus = true;
    bool m_autofocusDone = false;
    KitLineEdit *m_input;
    std::vector<OtpCell *> m_cells;
    LayerEffect *m_effect;
};
