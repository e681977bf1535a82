#pragma once

#include "core/tv_notice.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <vector>

class AnimatedValue;

// The notice board of the board's side column: "پیام مدیریت" with the
// notices two at a time, a new page every period (10 s) cross-fading over
// 600 ms, and a page counter when there is more than one page. Its height
// is that of the page shown (heightForWidth). The page only ever grows; it
// is taken modulo the pages of the list shown.
class TvNoticeBoard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPageFadeMs = 600;

    TvNoticeBoard(std::vector<TvNotice> notices, qreal s, int periodMs = 10000, QWidget *parent = nullptr);

    // A new list keeps the page counter.
    void setNotices(std::vector<TvNotice> notices);
    const std::vector<TvNotice> &notices() const { return m_notices; }

    int page() const { return m_page; }
    int pages() const { return (int(m_notices.size()) + 1) / 2; }
    // The page shown: page modulo pages.
    int shownPage() const;
    // "p / pages" in Persian digits; empty with one page or none.
    QString counterText() const;
    // Turns the page as the timer does.
    void advance();
    QTimer *timer() { return &m_timer; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    qreal pageHeight(int page, qreal width) const;
    void paintPage(QPainter &p, int page, qreal width) const;
    void turnTo(int shown);

    std::vector<TvNotice> m_notices;
    qreal m_s;
    int m_page = 0;
    int m_shown = 0;
    QTimer m_timer;
    QImage m_leaving;
    AnimatedValue *m_fade;
};
