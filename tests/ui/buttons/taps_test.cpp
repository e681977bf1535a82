// Clicks on the kit's clickable elements as the platform delivers them: a
// double click acts once, also when the first tap rebuilt the element under
// the pointer; where each tap counts, every tap does.
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/icon_button.h"
#include "ui/buttons/kit_switch.h"
#include "ui/buttons/primary_button.h"
#include "ui/buttons/tap_area.h"
#include "ui/buttons/text_button.h"
#include "ui/kit/row_list_view.h"
#include "ui/title_bar/caption_button.h"

#include "support/kit_host.h"
#include "support/pointer.h"

#include <QPointer>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

class Rows : public RowListView
{
public:
    explicit Rows(std::function<void()> onTap) : RowListView(40), m_onTap(std::move(onTap)) { rowsChanged(); }

protected:
    int rowCount() const override { return 3; }
    void paintRow(QPainter &, int, const QRectF &) override {}
    void tapRow(int, const QPoint &) override { m_onTap(); }

private:
    std::function<void()> m_onTap;
};

using Make = std::function<QWidget *(std::function<void()> action)>;

struct Element
{
    const char *name;
    Make make;
    bool repeatTaps;
};

const Element elements[] = {
    {"primary button", [](auto a) { return new PrimaryButton(QStringLiteral("ثبت"), a); }, false},
    {"ghost button", [](auto a) { return new GhostButton(QStringLiteral("توقف موقت"), a); }, false},
    {"icon button", [](auto a) { return new IconButton(QStringLiteral("close"), &LauncherPalette::text, {}, a); },
     false},
    {"text button", [](auto a) { return new TextButton(QStringLiteral("کل بدهی"), &LauncherPalette::accent, 700, a); },
     false},
    {"switch", [](auto a) { return new KitSwitch(false, [a](bool) { a(); }); }, false},
    {"tap area", [](auto a) { return new TapArea(a); }, false},
    {"caption button",
     [](auto a) { return new CaptionButton([] { return QStringLiteral("close"); }, {}, a, true, 16); }, false},
    {"row list", [](auto a) { return new Rows(a); }, false},
    {"stepper",
     [](auto a) {
         auto *b = new IconButton(QStringLiteral("add"), &LauncherPalette::text, {}, a);
         b->setRepeatTaps(true);
         return b;
     },
     true},
    {"tap area, each tap counting",
     [](auto a) {
         auto *t = new TapArea(a);
         t->setRepeatTaps(true);
         return t;
     },
     true},
};

// QTest's own double click through the window: press, release, double-click
// event, release, with no turn of the loop between them.
void qtestDoubleClick(QWidget *w)
{
    QWindow *window = w->window()->windowHandle();
    QTest::mouseDClick(window, Qt::LeftButton, {}, window->mapFromGlobal(w->mapToGlobal(w->rect().center())));
}

class TapsTest : public ::testing::Test
{
protected:
    void SetUp() override { host.show(); }

    QWidget *place(QWidget *w)
    {
        w->setParent(&host.window);
        w->setGeometry(100, 100, 220, 48);
        w->show();
        QApplication::processEvents();
        return w;
    }

    KitHost host;
};

} // namespace

TEST_F(TapsTest, ADoubleClickActsOnceUnlessEachTapCounts)
{
    const struct
    {
        const char *name;
        std::function<void(QWidget *)> input;
        int once;     // taps that act
        int counted;  // the same where each tap counts
    } inputs[] = {
        {"double click", [](QWidget *w) { pointer::doubleClick(w); }, 1, 2},
        {"QTest double click", qtestDoubleClick, 1, 2},
        {"click, then a double click within the interval", [](QWidget *w) { pointer::clickThenDoubleClick(w); }, 1,
         3},
        {"two clicks a second apart", [](QWidget *w) { pointer::clicks(w, {0, 1000}); }, 2, 2},
        {"two separate QTest clicks",
         [](QWidget *w) {
             if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
                 w = area->viewport();
             QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
             QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
         },
         2, 2},
    };
    for (const Element &e : elements) {
        for (const auto &in : inputs) {
            SCOPED_TRACE(std::string(e.name) + ": " + in.name);
            int taps = 0;
            QWidget *w = place(e.make([&taps] { ++taps; }));
            in.input(w);
            EXPECT_EQ(taps, e.repeatTaps ? in.counted : in.once);
            delete w;
        }
    }
}

TEST_F(TapsTest, AnElementRebuiltUnderThePointerDoesNotTakeTheSecondClick)
{
    // The first tap replaces the element by a new one at the same place (a
    // pause button turning into resume); the rest of the clicks reach the new
    // one.
    for (const Element &e : elements) {
        const struct
        {
            const char *name;
            std::function<void(QWidget *)> input;
            int second;   // taps of the new element
        } inputs[] = {
            {"double click", [](QWidget *w) { pointer::doubleClick(w); }, 0},
            {"QTest double click", qtestDoubleClick, 0},
            // The third press is a plain press: where each tap counts it is one.
            {"click, then a double click", [](QWidget *w) { pointer::clickThenDoubleClick(w); },
             e.repeatTaps ? 1 : 0},
        };
        for (const auto &in : inputs) {
            SCOPED_TRACE(std::string(e.name) + ": " + in.name);
            int first = 0;
            int second = 0;
            QPointer<QWidget> old;
            old = place(e.make([&] {
                ++first;
                const QRect at = old->geometry();
                old->hide();
                old->deleteLater();
                QWidget *next = place(e.make([&second] { ++second; }));
                next->setGeometry(at);
            }));
            in.input(old);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(first, 1);
            EXPECT_EQ(second, in.second);
            qDeleteAll(host.window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
        }
    }
}

TEST_F(TapsTest, AStepperBuiltAnewInItsPlaceKeepsCountingOnlyForTheSameThing)
{
    // A stepper whose tap rebuilds its row: the new one in its place counts
    // the second half of a double click when it stands for the same thing
    // (same key); a stepper of another line moved there does not.
    const struct
    {
        const char *name;
        QString first;
        QString next;
        int taps;
    } cases[] = {
        {"same line", QStringLiteral("line-1"), QStringLiteral("line-1"), 2},
        {"another line moved up", QStringLiteral("line-1"), QStringLiteral("line-2"), 1},
        {"no key", QString(), QString(), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int taps = 0;
        QPointer<IconButton> old;
        const auto stepper = [&](const QString &key, std::function<void()> action) {
            auto *b = new IconButton(QStringLiteral("add"), &LauncherPalette::text, {}, std::move(action));
            b->setRepeatTaps(true, key);
            return b;
        };
        old = static_cast<IconButton *>(place(stepper(c.first, [&] {
            ++taps;
            old->hide();
            old->deleteLater();
            place(stepper(c.next, [&taps] { ++taps; }));
        })));
        pointer::doubleClick(old);
        EXPECT_EQ(taps, c.taps);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qDeleteAll(host.window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    }
}
