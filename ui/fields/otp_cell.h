#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class AnimatedValue;
class Caret;
class QPainter;
class QWidget;

// One box of the code field: 54 × 62, showing a digit, the blinking caret
// when active and empty, or nothing. Its field paints it (so its glow and
// scale may reach past the field's edges); the cell keeps the look's state.
class OtpCell : public QObject
{
    Q_OBJECT

public:
    static constexpr int cellWidth = 54;
    static constexpr int cellHeight = 62;

    explicit OtpCell(QWidget *owner);

    // The digit shown (already in Persian digits; empty for none).
    void setState(const QString &digit, bool active, bool filled);
    QString digit() const { return m_digit; }
    bool isActive() const { return m_active; }
    bool isFilled() const { return m_filled; }
    bool showsCaret() const { return m_caret != nullptr; }

    // Paints the cell into rect (its unscaled box), glow included.
    void paint(QPainter &p, const QRectF &rect) const;

private:
    enum class Content { none, digit, caret };
    Content content() const;
    void paintItem(QPainter &p, const QRectF &rect, Content content, const QString &digit, qreal t) const;

    QPointer<QWidget> m_owner;
    QString m_digit;
    bool m_active = false;
    bool m_filled = false;
    AnimatedValue *m_activeLook;
    AnimatedValue *m_filledLook;
    AnimatedValue *m_scale;
    AnimatedValue *m_swap;   // 0 -> 1 as new content comes in
    Content m_shown = Content::none;
    Content m_previous = Content::none;
    QString m_previousDigit;
    Caret *m_caret = nullptr;
};
