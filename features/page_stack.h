#pragma once

#include "ui/motion_driver.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <memory>

// The shell's page area: one page at a time. A new page fades in while
// sliding up from 1.5 % of its height below, on an ease-out cubic curve; the
// page it replaces runs the same motion backwards, linearly, and is deleted.
// Both are on screen for the 260 ms of the change.
class PageStack : public QWidget
{
    Q_OBJECT

public:
    static constexpr int slideMs = 260;
    static constexpr qreal slideShare = 0.015;

    explicit PageStack(QWidget *parent = nullptr);
    ~PageStack() override;

    // Puts page on screen (the stack takes it); the first page shows at once.
    void setPage(QWidget *page);
    QWidget *current() const { return m_current; }
    // The page leaving, while the change runs.
    QWidget *outgoing() const { return m_outgoing; }
    QVariantAnimation *animation() { return &m_anim; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void step(double t);
    void finish();

    QPointer<QWidget> m_current;
    QPointer<QWidget> m_outgoing;
    std::unique_ptr<MotionDriver> m_in;
    std::unique_ptr<MotionDriver> m_out;
    QVariantAnimation m_anim;
};
