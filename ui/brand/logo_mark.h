#pragma once

#include <QWidget>

// The product logo: the brand icon at size × size, clipped to a rounded square
// whose corner radius is 0.24 × size (40 px in the lockup, 96 on the splash)
// unless another radius is given.
class LogoMark : public QWidget
{
    Q_OBJECT

public:
    static inline const QString assetPath = QStringLiteral(":/assets/brand/brax-icon-512.png");

    explicit LogoMark(int size = 40, QWidget *parent = nullptr);

    int logoSize() const { return m_size; }
    void setCornerRadius(qreal radius);
    qreal cornerRadius() const;
    QSize sizeHint() const override { return {m_size, m_size}; }

    // Paints the logo into a square at topLeft (radius < 0: 0.24 × size); the
    // clipped picture of each size and radius is made once.
    static void paint(QPainter &p, const QPointF &topLeft, qreal size, qreal radius = -1);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int m_size;
    qreal m_radius = -1;
};
