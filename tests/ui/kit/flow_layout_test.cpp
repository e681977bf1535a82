/*
 * Lays out boxes with fixed size hints and compares their rectangles with positions worked out by
 * hand. The cases cover both reading directions, wrapping, a width below that of a single box, and
 * a hidden widget.
 */
#include "ui/kit/flow_layout.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct Box : QWidget
{
    explicit Box(QSize s) : hint(s) {}
    QSize sizeHint() const override { return hint; }
    QSize hint;
};

} // namespace

TEST(FlowLayout, WrapsFromTheLeadingEdge)
{
    struct Case
    {
        const char *name;
        Qt::LayoutDirection direction;
        int width;
        std::vector<QRect> expected;
    };
    // Three boxes 100, 60 and 80 wide with gaps of 8 (and 6 between lines).
    const Case cases[] = {
        {"one line, left to right", Qt::LeftToRight, 300, {{0, 0, 100, 30}, {108, 0, 60, 20}, {176, 0, 80, 30}}},
        {"one line, right to left", Qt::RightToLeft, 300, {{200, 0, 100, 30}, {132, 0, 60, 20}, {44, 0, 80, 30}}},
        {"wrapped, right to left", Qt::RightToLeft, 200, {{100, 0, 100, 30}, {32, 0, 60, 20}, {120, 36, 80, 30}}},
        {"too narrow for one box", Qt::LeftToRight, 90, {{0, 0, 90, 30}, {0, 36, 60, 20}, {0, 62, 80, 30}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        host.setLayoutDirection(c.direction);
        auto *flow = new FlowLayout(&host, 8, 6);
        std::vector<Box *> boxes{new Box({100, 30}), new Box({60, 20}), new Box({80, 30})};
        for (Box *b : boxes)
            flow->addWidget(b);
        flow->setGeometry(QRect(0, 0, c.width, 200));
        for (std::size_t i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(boxes[i]->geometry(), c.expected[i]) << i;
        // QRect::bottom() is the last row inside the rectangle, hence the 1 added to get a height.
        const int bottom = c.expected.back().bottom() + 1;
        EXPECT_EQ(flow->heightForWidth(c.width), bottom);
    }
}

TEST(FlowLayout, HiddenWidgetsTakeNoRoom)
{
    QWidget host;
    host.setLayoutDirection(Qt::LeftToRight);
    auto *flow = new FlowLayout(&host, 8, 8);
    auto *a = new Box({50, 20});
    auto *hidden = new Box({50, 20});
    auto *b = new Box({50, 20});
    flow->addWidget(a);
    flow->addWidget(hidden);
    flow->addWidget(b);
    // An explicit hide() outlasts the host's show().
    hidden->hide();
    host.show();
    flow->setGeometry(QRect(0, 0, 400, 100));
    // 50 + 8 = 58: the hidden box leaves neither its width nor a second gap.
    EXPECT_EQ(b->geometry(), QRect(58, 0, 50, 20));
    EXPECT_EQ(flow->heightForWidth(400), 20);
}
