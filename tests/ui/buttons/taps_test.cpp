// Clicks on the kit's clickable elements as the platform delivers them: a
// double click acts once, also when the first tap rebuilt the element under
// the pointer; where each tap counts, every tap does. And the clickable base:
// which pointer and key input taps, the hover and press flags the elements
// paint from, the cursor, and the disabled state.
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
#include <stdexcept>
#include <vector>

namespace {

// A list of three rows that all run the same action, so a row list can stand in the element table
// beside the buttons. rowsChanged() is called from this constructor's body because virtual calls
// made from there reach this class's rowCount(), which they would not do during the base
// constructor.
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

// One kind of clickable element under test. make builds a new widget without a parent on each
// call, wired to the given action; place() then gives it a parent and a position.
struct Element
{
    const char *name;
    Make make;
    // True when the factory turns repeat taps on, so that both halves of a double click act. The
    // tests pick the expected count by it.
    bool repeatTaps;
};

// Factories and not finished widgets, since the tests delete the widget after each input and need
// a new one with its own counter. The switch's callback takes a bool, so its factory wraps the
// plain action and drops the value.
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
    // windowHandle() is null until the top-level widget has a native window, so the host must be
    // shown first, as SetUp() does. The QWindow overload takes window coordinates, hence the way
    // through global ones.
    QWindow *window = w->window()->windowHandle();
    QTest::mouseDClick(window, Qt::LeftButton, {}, window->mapFromGlobal(w->mapToGlobal(w->rect().center())));
}

// A TapArea with the element-side switches in reach.
class Probe : public TapArea
{
public:
    using TapArea::TapArea;
    using TapArea::setActionRequired;
    using TapArea::setKeyTaps;
    using TapArea::setTapCursor;
};

// Pointer input through the window, as the platform delivers it.
class Pointer
{
public:
    // Keeps plain pointers to the element and its window: the host must be shown before, and the
    // element must outlive the last event sent through this object.
    explicit Pointer(QWidget *w) : m_w(w), m_window(w->window()->windowHandle())
    {
        // Starts a full double-click interval after the last QTest mouse event. Otherwise the
        // first press here could pair with a click of an earlier case and arrive as a double
        // click.
        m_time = int(QTest::lastMouseTimestamp) + QTest::mouseDoubleClickInterval;
    }
    // Hands the advanced clock back to QTest with another interval on top, so the next Pointer or
    // QTest click is not taken as the second half of the last click made here.
    ~Pointer() { QTest::lastMouseTimestamp = ulong(m_time + QTest::mouseDoubleClickInterval); }

    // inside: over the element's centre, else 100 px beside it.
    void move(bool inside) { send(inside, m_buttons, Qt::NoButton, QEvent::MouseMove); }
    // The button joins m_buttons before the event goes out, because Qt's press events count the
    // button just pressed among those held. Moves sent afterwards carry the same set, which makes
    // them drags.
    void press(bool inside, Qt::MouseButton button = Qt::LeftButton)
    {
        m_buttons |= button;
        send(inside, m_buttons, button, QEvent::MouseButtonPress);
    }
    // The button leaves the set first, as a release event no longer lists it as held. Other
    // buttons stay: with left and right down, releasing the right one still reports the left.
    void release(bool inside, Qt::MouseButton button = Qt::LeftButton)
    {
        m_buttons &= ~button;
        send(inside, m_buttons, button, QEvent::MouseButtonRelease);
    }

private:
    // Sends one event to the window, not to the widget, so Qt itself finds the receiver and
    // produces enter and leave. The position is worked out anew each time: with place()'s 220 by
    // 48 geometry, outside is the local point (320, 24).
    void send(bool inside, Qt::MouseButtons buttons, Qt::MouseButton button, QEvent::Type type)
    {
        const QPoint local = inside ? m_w->rect().center() : QPoint(m_w->width() + 100, m_w->height() / 2);
        const QPointF at = m_window->mapFromGlobal(m_w->mapToGlobal(local));
        // Events are 40 ms apart, so a press and its release always have rising timestamps.
        m_time += 40;
        qt_handleMouseEvent(m_window, at, m_window->mapToGlobal(at), buttons, button, type, {}, m_time);
        // Runs what the event left in the queue, so the caller can check the element right after
        // the step.
        QApplication::processEvents();
    }

    QWidget *m_w;
    QWindow *m_window;
    int m_time;
    Qt::MouseButtons m_buttons;
};

// Each test gets its own shown host window. Showing it in SetUp() creates the native window that
// the pointer helpers look up.
class TapsTest : public ::testing::Test
{
protected:
    void SetUp() override { host.show(); }

    template <class W>
    W *place(W *w)
    {
        // setParent() hides a widget, so show() has to follow it. The window owns the widget from
        // here on, though a test may delete it earlier. Each one gets the same rectangle, which
        // puts a replacement exactly under the pointer.
        w->setParent(&host.window);
        w->setGeometry(100, 100, 220, 48);
        w->show();
        QApplication::processEvents();
        return w;
    }

    KitHost host;
};

using TapAreaTest = TapsTest;

} // namespace

TEST_F(TapsTest, ADoubleClickActsOnceUnlessEachTapCounts)
{
    // Each input states two counts. A click followed by a double click makes three presses: a
    // plain element acts on the first alone, giving 1, while one with repeat taps acts on all of
    // them, giving 3. Clicks a second apart count separately for both kinds.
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
             // This overload of QTest::mouseClick() delivers to the very widget it is given,
             // without looking for a child under the point. A scroll area takes its mouse input on
             // the viewport, so that is the widget to click.
             if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
                 w = area->viewport();
             // QTest moves its mouse clock past the double-click interval after a click, so these
             // two count as separate although no time passes between them.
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
            // Deleted before the next one is placed on the same rectangle; a leftover would share
            // the spot, and its action refers to a counter that ends with this iteration.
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
        // Built inside the element loop because one expected count depends on whether the element
        // at hand repeats taps.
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
            // The action needs the element it replaces, which does not exist yet while the action
            // is being written. It captures this pointer by reference and reads it only when
            // tapped, after place() has returned.
            QPointer<QWidget> old;
            old = place(e.make([&] {
                ++first;
                const QRect at = old->geometry();
                // Hiding takes the old element out of the way at once, so the following clicks
                // reach the new one. It cannot be deleted here, since its own event handler is
                // still running; deleteLater() puts that off.
                old->hide();
                old->deleteLater();
                QWidget *next = place(e.make([&second] { ++second; }));
                next->setGeometry(at);
            }));
            in.input(old);
            // Turning the loop by hand with processEvents() is not enough to run every deferred
            // deletion, so they are sent explicitly before the window is cleared.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(first, 1);
            EXPECT_EQ(second, in.second);
            // Removes the replacement, which no variable here refers to. Only direct children are
            // listed, because deleting them deletes their own children too; a recursive list would
            // hold widgets already gone by their turn.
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
            // The replacement's action only counts and does not rebuild again, so one double click
            // causes at most one replacement.
            place(stepper(c.next, [&taps] { ++taps; }));
        })));
        pointer::doubleClick(old);
        EXPECT_EQ(taps, c.taps);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qDeleteAll(host.window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    }
}

TEST_F(TapAreaTest, PointerInputTapsOnlyWhenReleasedWhereItWasPressed)
{
    // Each step, then whether the element shows pressed after it.
    struct Step
    {
        std::function<void(Pointer &, Probe *)> input;
        bool pressed;
    };
    // These helpers build steps that run later, so the returned lambdas copy their arguments; a
    // reference to a parameter would dangle by then.
    const auto move = [](bool in) { return [in](Pointer &p, Probe *) { p.move(in); }; };
    const auto press = [](bool in, Qt::MouseButton b = Qt::LeftButton) {
        return [in, b](Pointer &p, Probe *) { p.press(in, b); };
    };
    const auto release = [](bool in, Qt::MouseButton b = Qt::LeftButton) {
        return [in, b](Pointer &p, Probe *) { p.release(in, b); };
    };
    // Dragging out only suspends the press: coming back with the button held shows it again, and
    // the release taps. Disabling, a leave event or losing a required action ends it for good, so
    // a release inside gives no tap. A right click during a left press changes nothing.
    const struct
    {
        const char *name;
        std::vector<Step> steps;
        int taps;
    } cases[] = {
        {"click", {{move(true), false}, {press(true), true}, {release(true), false}}, 1},
        {"released beside it", {{move(true), false}, {press(true), true}, {move(false), false}, {release(false), false}},
         0},
        {"dragged out and back",
         {{move(true), false}, {press(true), true}, {move(false), false}, {move(true), true}, {release(true), false}},
         1},
        {"right button",
         {{move(true), false}, {press(true, Qt::RightButton), false}, {release(true, Qt::RightButton), false}},
         0},
        {"a right click while the left is held",
         {{move(true), false},
          {press(true), true},
          {press(true, Qt::RightButton), true},
          {release(true, Qt::RightButton), true},
          {release(true), false}},
         1},
        {"disabled and enabled again while held",
         {{move(true), false},
          {press(true), true},
          {[](Pointer &, Probe *a) { a->setEnabled(false); }, false},
          {[](Pointer &, Probe *a) { a->setEnabled(true); }, false},
          {release(true), false}},
         0},
        // As when a window opens over it.
        {"a leave while held",
         {{move(true), false},
          {press(true), true},
          {[](Pointer &, Probe *a) {
               // Sent by hand while the pointer stays where it is. The release that follows is
               // therefore inside the element, and only the leave can be the reason for no tap.
               QEvent leave(QEvent::Leave);
               QApplication::sendEvent(a, &leave);
           },
           false},
          {release(true), false}},
         0},
        {"its action taken away while held",
         {{move(true), false},
          {press(true), true},
          {[](Pointer &, Probe *a) {
               // The action must be marked as required first: an area without that mark goes on
               // taking presses even with nothing to call.
               a->setActionRequired(true);
               a->setOnTap({});
           },
           false},
          {release(true), false}},
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int taps = 0;
        Probe *area = place(new Probe([&taps] { ++taps; }));
        {
            // The block ends the Pointer before the area is deleted, as it holds a plain pointer
            // to it.
            Pointer pointer(area);
            for (std::size_t i = 0; i < c.steps.size(); ++i) {
                SCOPED_TRACE(i);
                c.steps[i].input(pointer, area);
                EXPECT_EQ(area->isPressed(), c.steps[i].pressed);
            }
            // Moves off the element so the hover check below has something to prove and the next
            // area, at the same place, does not begin under the pointer.
            pointer.move(false);
        }
        EXPECT_EQ(taps, c.taps);
        EXPECT_FALSE(area->isHovered());
        delete area;
    }
}

TEST_F(TapAreaTest, CursorAndHoverFollowWhetherItTakesTaps)
{
    // action says whether the area is built with a callback, and taps is the count for one input.
    // set runs after placing but before the pointer enters, so the cursor is checked without any
    // hover.
    const struct
    {
        const char *name;
        std::function<void(Probe *)> set;
        bool action;
        Qt::CursorShape cursor;
        bool hovered;
        int taps;
    } cases[] = {
        {"plain", [](Probe *) {}, true, Qt::PointingHandCursor, true, 1},
        {"without an action", [](Probe *) {}, false, Qt::PointingHandCursor, true, 0},
        {"needing an action, with one", [](Probe *a) { a->setActionRequired(true); }, true, Qt::PointingHandCursor,
         true, 1},
        // Still hovered: such buttons light up without an action.
        {"needing an action, without", [](Probe *a) { a->setActionRequired(true); }, false, Qt::ArrowCursor, true, 0},
        {"own cursor", [](Probe *a) { a->setTapCursor(Qt::ArrowCursor); }, true, Qt::ArrowCursor, true, 1},
        {"disabled", [](Probe *a) { a->setEnabled(false); }, true, Qt::ArrowCursor, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int taps = 0;
        Probe *area = place(new Probe(c.action ? TapArea::Action([&taps] { ++taps; }) : TapArea::Action()));
        c.set(area);
        EXPECT_EQ(area->cursor().shape(), c.cursor);
        {
            Pointer pointer(area);
            pointer.move(true);
            EXPECT_EQ(area->isHovered(), c.hovered);
            pointer.press(true);
            pointer.release(true);
            // Called straight after the click and still expected to count, so the plain case ends
            // at 2, one from each way, and the disabled case at 0.
            area->tap();
            pointer.move(false);
        }
        // The click and tap() act alike.
        EXPECT_EQ(taps, 2 * c.taps);
        delete area;
    }
}

TEST_F(TapAreaTest, EnablingUnderThePointerBringsTheHoverBack)
{
    Probe *area = place(new Probe([] {}));
    Pointer pointer(area);
    pointer.move(true);
    ASSERT_TRUE(area->isHovered());
    // No pointer event is sent between the two setEnabled() calls, so the hover seen after the
    // second has to come from the area itself. A press, unlike the hover, does not come back this
    // way, as the step table above shows.
    area->setEnabled(false);
    EXPECT_FALSE(area->isHovered());
    EXPECT_EQ(area->cursor().shape(), Qt::ArrowCursor);
    area->setEnabled(true);
    EXPECT_TRUE(area->isHovered());
    EXPECT_EQ(area->cursor().shape(), Qt::PointingHandCursor);
    pointer.move(false);
    EXPECT_FALSE(area->isHovered());
}

TEST_F(TapAreaTest, KeysTapOnlyWhereTheElementAsksForThem)
{
    const struct
    {
        Qt::Key key;
        int taps;   // with key taps on; none without
    } keys[] = {{Qt::Key_Space, 1}, {Qt::Key_Return, 1}, {Qt::Key_Enter, 1}, {Qt::Key_A, 0}, {Qt::Key_Escape, 0}};
    // The whole key table runs twice. Space gives 1 with key taps on and 0 with them off, while A
    // and Escape give 0 both times.
    for (const bool on : {true, false}) {
        for (const auto &k : keys) {
            SCOPED_TRACE(std::to_string(on) + " " + QKeySequence(k.key).toString().toStdString());
            int taps = 0;
            Probe *area = place(new Probe([&taps] { ++taps; }));
            area->setFocusPolicy(Qt::StrongFocus);
            area->setKeyTaps(on);
            area->setFocus();
            QTest::keyClick(area, k.key);
            EXPECT_EQ(taps, on ? k.taps : 0);
            delete area;
        }
    }
}

// Qt does not support exceptions passing through its event delivery, so the area has to stop them.
// calls goes up before the throw, which proves that the action ran, and the second call shows that
// the area still works after a failure, through tap() as well as through a click.
TEST_F(TapAreaTest, AFailingActionStaysInside)
{
    int calls = 0;
    Probe *area = place(new Probe([&calls] {
        ++calls;
        throw std::runtime_error("no");
    }));
    Pointer pointer(area);
    pointer.move(true);
    pointer.press(true);
    pointer.release(true);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(area->isPressed());
    area->tap();
    EXPECT_EQ(calls, 2);
    pointer.move(false);
}

// Works on TapGuard alone, with no widget: the caller tells it with each event whether the point
// is on the target. A right press between the left press and its release cancels the tap here,
// whereas the TapArea cases above let it pass.
TEST(TapGuard, AShadeTapsOnlyOnAPressAndReleaseOffItsPanel)
{
    // The guard of a shade: its target is everything outside the panel.
    enum Where { outside, panel };
    struct Event
    {
        QEvent::Type type;
        Qt::MouseButton button;
        Where where;
    };
    const Event press{QEvent::MouseButtonPress, Qt::LeftButton, outside};
    const Event release{QEvent::MouseButtonRelease, Qt::LeftButton, outside};
    const struct
    {
        const char *name;
        bool openedByATap;   // a tap at the same spot just before, as the opener's
        std::vector<Event> events;
        int taps;
    } cases[] = {
        {"click outside", false, {press, release}, 1},
        {"pressed on the panel", false, {{QEvent::MouseButtonPress, Qt::LeftButton, panel}, release}, 0},
        {"released on the panel", false, {press, {QEvent::MouseButtonRelease, Qt::LeftButton, panel}}, 0},
        {"a right press in between",
         false,
         {press,
          {QEvent::MouseButtonPress, Qt::RightButton, outside},
          {QEvent::MouseButtonRelease, Qt::RightButton, outside},
          release},
         0},
        {"the second half of the opener's double click",
         true,
         {{QEvent::MouseButtonDblClick, Qt::LeftButton, outside}, release},
         0},
    };
    // Starts well past any earlier mouse event, so the first press cannot be the second half of an
    // older click.
    ulong time = QTest::lastMouseTimestamp + 10 * ulong(QTest::mouseDoubleClickInterval);
    // Hands guard one event, 40 ms after the last, at one spot; true for a tap.
    const auto send = [&time](TapGuard &guard, const Event &e) {
        const Qt::MouseButtons held = e.type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(e.button);
        // Every event has the same coordinates, so the flag given to the guard is the only thing
        // that tells the panel from the outside.
        QMouseEvent m(e.type, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), e.button, held, {});
        time += 40;
        m.setTimestamp(time);
        if (e.type == QEvent::MouseButtonRelease)
            return guard.release(&m, e.where == outside);
        guard.press(&m, e.where == outside);
        return false;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The opener has its own guard, as the shade does not exist yet when its opener is tapped.
        // The double-click press then reaches the new guard 40 ms after the opener's release, and
        // the shade must not close on it.
        if (c.openedByATap) {
            TapGuard opener;
            send(opener, press);
            send(opener, release);
        }
        TapGuard shade;
        int taps = 0;
        for (const Event &e : c.events)
            taps += send(shade, e) ? 1 : 0;
        EXPECT_EQ(taps, c.taps);
        // Separates the cases, so the click that ends one is not taken as the first half of a
        // double click in the next.
        time += 10 * ulong(QTest::mouseDoubleClickInterval);
    }
    // Gives the clock back to QTest, so later tests do not send events with timestamps older than
    // those used here.
    QTest::lastMouseTimestamp = time;
}
