#pragma once

#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

// The shell's page area: one page at a time. A new page fades in while
// sliding up from 1.5 % of its height below, on an ease-out cubic curve; the
// page it replaces runs the same motion backwards, linearly, and is deleted.
// Both are on screen for the 260 ms of the change, as pictures taken when it
// starts (the live pages stay hidden meanwhile, so a frame of the change
// costs two picture copies).
class PageStack : public QWidget
{
    Q_OBJECT

public:
    static constexpr int slideMs = 260;
    static constexpr qreal slideShare = 0.015;
    // The page area reaches this far beyond the shell's content column (at the
    // top it is the gap under the top bar), so that the shadows of a page's
    // cards are not cut at its edge: a page keeps its content this far in.
    static constexpr int bleed = 14;
    // A page that keeps its content bleed px in itself sets this property to
    // true and gets the whole area; any other page is laid inside a frame
    // that keeps it bleed px in.
    static constexpr const char *bleedProperty = "pageBleeds";

    explicit PageStack(QWidget *parent = nullptr);
    ~PageStack() override;

    // Puts page on screen (the stack takes it); the first page shows at once.
    void setPage(QWidget *page);
    QWidget *current() const { return m_page; }
    // The page leaving, while the change runs.
    QWidget *outgoing() const { return m_outgoingPage; }
    bool isChanging() const { return m_anim.state() == QAbstractAnimation::Running; }
    QVariantAnimation *animation() { return &m_anim; }

    // Where the two pages are drawn now: offsets and opacities.
    struct Look
    {
        qreal inShift = 0;
        qreal inOpacity = 1;
        qreal outShift = 0;
        qreal outOpacity = 0;
    };
    Look look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void step(double t);
    void finish();
    // The page as it would be drawn now, laid out at the stack's size.
    QPixmap pictureOf(QWidget *page);

    // The pages, and what lies in the area for each (the page, or its frame).
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_outgoingPage;
    QPointer<QWidget> m_current;
    QPointer<QWidget> m_outgoing;
    QPixmap m_inPicture;
    QPixmap m_outPicture;
    Look m_look;
    QVariantAnimation m_anim;
};
