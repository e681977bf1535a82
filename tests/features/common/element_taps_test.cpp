// The screens' own clickable elements take a double click as one tap, as the
// kit's do; chips that add one per tap count every tap.
#include "features/common/filled_button.h"
#include "features/common/option_chip.h"
#include "features/common/sliding_tabs.h"
#include "features/customers/customer_rows.h"
#include "features/gate/gamenet_tile.h"
#include "features/hall/mode_button.h"
#include "features/shell/nav_item.h"
#include "features/shell/session_card.h"

#include "support/kit_host.h"
#include "support/pointer.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The element to click, made with the action its taps run; the widget to
// place and the widget to click, which may lie inside it.
struct Made
{
    // The widget the test reparents into its host window, sizes, shows, and deletes when the round
    // ends. It must not have been given another owner that would delete it too.
    QWidget *placed;
    // A function, not a pointer: it is called only after the placed widget has been shown and
    // events have run, so an inner widget such as a list row is looked up at that moment.
    std::function<QWidget *()> target;
};

// For elements that take the click themselves: the widget placed is also the one clicked.
Made whole(QWidget *w)
{
    return {w, [w] { return w; }};
}

struct Element
{
    const char *name;
    // Runs once per input, so a round starts with a fresh widget and no click state left by the
    // round before.
    std::function<Made(std::function<void()>)> make;
    // Picks the expected count: true reads the input's "counted" column, false its "once" column.
    bool repeatTaps;
};

} // namespace

TEST(ElementTaps, ADoubleClickIsOneTapUnlessEachTapCounts)
{
    const Element elements[] = {
        {"option chip", [](auto a) { return whole(optionChip(QStringLiteral("ساعتی"), false, a)); }, false},
        {"option chip adding one per tap",
         [](auto a) {
             OptionChip *chip = optionChip(QStringLiteral("چای"), false, a);
             chip->setRepeatTaps(true);
             return whole(chip);
         },
         true},
        {"navigation entry", [](auto a) { return whole(new NavItem(Page::customers, false, a)); }, false},
        {"view button",
         [](auto a) { return whole(new ModeButton(QStringLiteral("map"), QStringLiteral("نقشه"), false, a)); }, false},
        {"gamenet tile", [](auto a) { return whole(new GamenetTile(BraxGamenet{}, a)); }, false},
        {"session card",
         [](auto a) {
             // One fixed moment serves as both the session's start and the card's "now", so the
             // values handed to the card don't vary with the clock.
             const QDateTime now = QDateTime::fromMSecsSinceEpoch(1773124200000);
             SessionRow session;
             session.startedAt = now;
             auto *card = new SessionCard(QStringLiteral("PC 1"), session, now, std::nullopt);
             card->setOnTap(a);
             return whole(card);
         },
         false},
        {"filled button",
         [](auto a) {
             auto *button = new FilledButton(QStringLiteral("حذف"), appTextStyle(14), [] {
                 return dialogButtonStyle(Qt::red, Qt::white, 16, QSizeF(0, 46));
             });
             button->setOnTap(a);
             return whole(button);
         },
         false},
        {"sliding tabs",
         [](auto a) {
             // The callback drops the tab's index, since only the number of taps matters here, not
             // which tab was hit.
             return whole(new SlidingTabs({QStringLiteral("رمز عبور"), QStringLiteral("کد پیامکی")},
                                          {QStringLiteral("lock"), QStringLiteral("sms")}, 0, [a](int) { a(); }));
         },
         false},
        {"customer row",
         [](auto a) {
             // The list is what gets placed, but the click goes to its first row. That row needs a
             // customer, so the list is filled before it is returned.
             auto *rows = new CustomerRows([a](const Customer &) { a(); });
             Customer c;
             c.id = 1;
             c.name = QStringLiteral("علی");
             rows->setCustomers({c});
             return Made{rows, [rows] { return rows->rowWidget(0); }};
         },
         false},
    };
    // "once" is the count for elements that fold a double click into one tap, "counted" for those
    // that add one per press. A click followed by a double click is three presses: 3 when counted,
    // still 1 when folded.
    const struct
    {
        const char *name;
        void (*input)(QWidget *);
        int once;
        int counted;
    } inputs[] = {
        {"double click", pointer::doubleClick, 1, 2},
        {"click, then a double click", pointer::clickThenDoubleClick, 1, 3},
    };
    KitHost host;
    host.show();
    for (const Element &e : elements) {
        for (const auto &in : inputs) {
            SCOPED_TRACE(std::string(e.name) + ": " + in.name);
            // Declared before the widget whose action holds a reference to it; the widget is
            // deleted before the counter goes out of scope.
            int taps = 0;
            const Made made = e.make([&taps] { ++taps; });
            // Setting a parent hides a widget in Qt, so show() has to come after it.
            made.placed->setParent(&host.window);
            made.placed->setGeometry(100, 100, 300, 200);
            made.placed->show();
            QApplication::processEvents();
            QWidget *target = made.target();
            ASSERT_TRUE(target);
            in.input(target);
            EXPECT_EQ(taps, e.repeatTaps ? in.counted : in.once);
            // Later rounds use the same rectangle in the same window, so this widget must be gone
            // before the next one is placed there.
            delete made.placed;
        }
    }
}
