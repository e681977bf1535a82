#pragma once

#include <QWidget>

class LogoMark;

// The logo with the product name and the tagline, as wide as its content:
// the logo at the start edge, then the two lines aligned to the start edge.
class BrandLockup : public QWidget
{
    Q_OBJECT

public:
    static inline const QString productName = QStringLiteral("Tavrin Brax");
    static inline const QString tagline = QStringLiteral("مدیریت هوشمند گیمنت");
    static constexpr int gap = 14;

    explicit BrandLockup(int logoSize = 40, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void changeEvent(QEvent *event) override;

private:
    void placeLogo();
    qreal textWidth() const;

    LogoMark *m_logo;
    int m_logoSize;
};
