#pragma once

#include "ui/kit/toast.h"

#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

// One toast on screen: a card centred at the bottom of its window that rises
// in (300 ms), rests until 3200 ms after it was shown, then sinks out
// (420 ms) and calls its finish callback.
class ToastView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int inMs = 300;
    static constexpr int outMs = 420;
    static constexpr int lifeMs = 3200;

    ToastView(QWidget *window, const QString &message, ToastKind kind, const QString &icon,
              std::function<void()> onFinished);
    ~ToastView() override;

    QString message() const { return m_message; }
    ToastKind kind() const { return m_kind; }
    QString icon() const { return m_icon; }
    // The card's rectangle in the window.
    QRect cardGeometry() const;
    // Animation value 0..1 (0 hidden, 1 resting).
    qreal progress() const { return m_t; }
    bool isLeaving() const { return m_leaving; }
    const QTimer &lifeTimer() const { return m_timer; }

public slots:
    // Plays the exit, then finishes (what the life timer does).
    void leave();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    QSizeF cardSize() const;
    void runTo(qreal target, int fullMs);

    QString m_message;
    ToastKind m_kind;
    QString m_icon;
    std::function<void()> m_onFinished;
    QVariantAnimation m_anim;
    QTimer m_timer;
    qreal m_t = 0;
    bool m_leaving = false;
};
