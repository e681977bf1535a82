// The end-of-session bill, opened from the running view and answered through
// its own buttons.
#include "features/commerce/payment_editor.h"
#include "features/common/balance_pill.h"
#include "features/common/text_format.h"
#include "features/customers/customer_picker.h"
#include "features/customers/customer_rows.h"
#include "features/sessions/session_bill.h"
#include "session_panel_fixture.h"
#include "support/pointer.h"
#include "ui/buttons/ghost_button.h"
#include "ui/fields/text_controller.h"
#include "ui/glass/glass_panel.h"
#include "ui/kit/text_view.h"

#include <limits>

namespace {

class SessionBillTest : public SessionPanelTest
{
protected:
    // Opens the bill of the device's running session.
    SessionBill *openBill(qint64 deviceId)
    {
        DeviceSessionPanel *panel = panelOf(deviceId);
        tap(panel, QStringLiteral("openBill"));
        for (AppDialog *d : host.window.findChildren<AppDialog *>()) {
            if (!d->isClosing())
                dialog = d;
        }
        return dialog ? dialog->findChild<SessionBill *>() : nullptr;
    }

    QPointer<AppDialog> dialog;
};

} // namespace

TEST_F(SessionBillTest, LinesOfTheBill)
{
    const qint64 cake = store->saveProduct(u("کیک"), std::nullopt, 500, false, 0, 0);
    const qint64 tea = store->saveProduct(u("چای"), std::nullopt, 300, false, 0, 0);
    const qint64 id = store->startSession(std::nullopt, pc1, std::nullopt, tariff(hourlyId));
    const qint64 plain = store->startSession(std::nullopt, pc2, std::nullopt, tariff(hourlyId));
    Q_UNUSED(plain);
    store->addSessionItem(id, cake);
    store->addSessionItem(id, cake);
    store->addSessionItem(id, tea);
    clock.advanceSeconds(1500);
    openFloor();
    floor->tick();

    // Without buffet lines: four lines.
    SessionBill *bill = openBill(pc2);
    ASSERT_TRUE(bill);
    using Lines = std::vector<std::pair<QString, QString>>;
    EXPECT_EQ(bill->lines(), (Lines{{u("زمان بازی"), u("۲۵ دقیقه")},
                                    {u("تعرفه"), u("ساعتی")},
                                    {u("هزینهٔ زمان"), formatToman(30000)},
                                    {u("جمع صورتحساب"), formatToman(30000)}}));
    EXPECT_EQ(find<TextView>(dialog, QStringLiteral("billCustomer"))->text(),
              u("مشتری انتخاب نشده (برای اعتبار یا نسیه لازم است)"));
    EXPECT_EQ(find<GhostButton>(dialog, QStringLiteral("billPickCustomer"))->label(), u("انتخاب مشتری"));
    EXPECT_EQ(SessionBill::title(*store->device(pc2)), u("پایان نشست «PC ۲»"));
    dialog->pop();

    bill = openBill(pc1);
    ASSERT_TRUE(bill);
    EXPECT_EQ(bill->lines(), (Lines{{u("زمان بازی"), u("۲۵ دقیقه")},
                                    {u("تعرفه"), u("ساعتی")},
                                    {u("هزینهٔ زمان"), formatToman(30000)},
                                    {u("کیک × ۲"), u("۱٬۰۰۰ تومان")},
                                    {u("چای × ۱"), u("۳۰۰ تومان")},
                                    {u("جمع صورتحساب"), formatToman(31300)}}));
    // An untouched bill submits the whole payable amount in cash.
    ASSERT_TRUE(bill->canSubmit());
    EXPECT_EQ(bill->parts(), (std::vector<PaymentPart>{{PayMethod::cash, 31300}}));
    tap(dialog, QStringLiteral("billSubmit"));
    EXPECT_TRUE(closed(dialog));
    EXPECT_EQ(store->session(id)->amount, 31300);
}

TEST_F(SessionBillTest, DiscountsAndTheirEdges)
{
    struct Case
    {
        const char *name;
        QString discount;
        qint64 payable;
        qint64 storedDiscount;
    };
    const Case cases[] = {
        {"Persian digits", u("۵۰۰۰"), 10000, 5000},
        {"above the total", QStringLiteral("20000"), 0, 20000},
        {"beyond 64 bits", QStringLiteral("99999999999999999999"), 0, std::numeric_limits<qint64>::max()},
    };
    openFloor();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = store->startSession(std::nullopt, pc1, std::nullopt, tariff(hourlyId));
        clock.advanceSeconds(900);
        floor->reload();
        floor->tick();
        SessionBill *bill = openBill(pc1);
        ASSERT_TRUE(bill);
        EXPECT_EQ(bill->total(), 15000);
        typeInto(find(dialog, QStringLiteral("discount")), c.discount);
        EXPECT_EQ(bill->payable(), c.payable);
        EXPECT_EQ(find<TextView>(dialog, QStringLiteral("payable"))->text(), formatToman(c.payable));
        // Untouched: the cash field follows; nothing to pay gives no part.
        EXPECT_EQ(bill->error(), std::nullopt);
        EXPECT_EQ(bill->parts().empty(), c.payable == 0);
        tap(dialog, QStringLiteral("billSubmit"));
        ASSERT_TRUE(closed(dialog));
        EXPECT_EQ(store->session(id)->amount, c.payable);
        EXPECT_EQ(store->session(id)->discount, c.storedDiscount);
        EXPECT_EQ(store->sessionPayments(id).size(), c.payable ? 1u : 0u);
    }
}

TEST_F(SessionBillTest, TheCustomerOfTheBill)
{
    const qint64 sara = store->saveCustomer(u("سارا"), QString(), QString());
    store->topUp(sara, 8000, PayMethod::cash);
    const qint64 id = store->startSession(sara, pc1, std::nullopt, tariff(hourlyId));
    const qint64 walkIn = store->startSession(std::nullopt, pc2, std::nullopt, tariff(hourlyId));
    clock.advanceSeconds(900);
    openFloor();

    // A registered customer's session opens with the customer and the pill.
    SessionBill *bill = openBill(pc1);
    ASSERT_TRUE(bill);
    EXPECT_EQ(bill->customer()->id, sara);
    EXPECT_EQ(find<BalancePill>(dialog, QStringLiteral("billBalance"))->balance(), 8000);
    EXPECT_EQ(find<GhostButton>(dialog, QStringLiteral("billPickCustomer"))->label(), u("تغییر"));
    // Credit above the balance: the warning text and a disabled button.
    tap(dialog, QStringLiteral("payAll-credit"));
    EXPECT_EQ(bill->error(), u("اعتبار مشتری فقط ") + formatToman(8000) + u(" است"));
    EXPECT_EQ(find<TextView>(dialog, QStringLiteral("billError"))->text(), *bill->error());
    EXPECT_FALSE(bill->canSubmit());
    tap(dialog, QStringLiteral("billSubmit"));
    EXPECT_FALSE(closed(dialog));
    EXPECT_EQ(store->session(id)->status, SessionStatus::active);
    // The close button leaves the session running and stores nothing.
    tap(dialog->closeButton());
    EXPECT_EQ(store->session(id)->status, SessionStatus::active);

    // A walk-in: a customer picked in the bill pays with credit.
    bill = openBill(pc2);
    ASSERT_TRUE(bill);
    EXPECT_FALSE(find(dialog, QStringLiteral("pay-credit")));
    tap(dialog, QStringLiteral("billPickCustomer"));
    auto *picker = host.window.findChild<CustomerPickerBody *>();
    ASSERT_TRUE(picker);
    tap(picker->rows()->rowWidget(0));
    ASSERT_TRUE(bill->customer());
    retype(find(dialog, QStringLiteral("pay-cash")), QStringLiteral("7000"));
    typeInto(find(dialog, QStringLiteral("pay-credit")), QStringLiteral("8000"));
    EXPECT_TRUE(bill->canSubmit());
    tap(dialog, QStringLiteral("billSubmit"));
    ASSERT_TRUE(closed(dialog));
    EXPECT_EQ(store->session(walkIn)->customerId, sara);
    EXPECT_EQ(store->customer(sara)->balance, 0);
}

TEST_F(SessionBillTest, TheBillClosesAtItsOwnInstant)
{
    const qint64 id = store->startSession(std::nullopt, pc1, std::nullopt, tariff(hourlyId));
    clock.advanceSeconds(14 * 60 + 50);
    openFloor();
    SessionBill *bill = openBill(pc1);
    ASSERT_TRUE(bill);
    EXPECT_EQ(bill->payable(), 15000);
    const QDateTime instant = bill->instant();
    // The next rounding block begins while the dialog is open.
    advance(30);
    EXPECT_EQ(store->session(id)->amountAt(clock.now()), 30000);
    tap(dialog, QStringLiteral("billSubmit"));
    ASSERT_TRUE(closed(dialog));
    const std::optional<SessionRow> done = store->session(id);
    EXPECT_EQ(done->amount, 15000);
    EXPECT_EQ(done->endedAt, instant);
}

TEST_F(SessionBillTest, APausedSessionIsBilledUpToItsPause)
{
    const qint64 id = store->startSession(std::nullopt, pc1, std::nullopt, tariff(hourlyId));
    clock.advanceSeconds(1200);
    store->pauseSession(id);
    clock.advanceSeconds(3600);
    openFloor();
    SessionBill *bill = openBill(pc1);
    ASSERT_TRUE(bill);
    EXPECT_EQ(bill->lines().front().second, u("۲۰ دقیقه"));
    // Twenty minutes, rounded up to the tariff's 15-minute blocks.
    EXPECT_EQ(bill->total(), 30000);
    tap(dialog, QStringLiteral("billSubmit"));
    ASSERT_TRUE(closed(dialog));
    EXPECT_EQ(store->session(id)->amount, 30000);
    EXPECT_EQ(store->session(id)->pausedAt, std::nullopt);
}

// The pause began inside a second: the bill figures the played time as the
// store does when it closes the session, so an untouched bill closes it.
TEST_F(SessionBillTest, APauseBegunInsideASecondIsBilledAsTheStoreClosesIt)
{
    const qint64 id = store->startSession(std::nullopt, pc1, std::nullopt, tariff(hourlyId));
    // On the edge of the first 15-minute block.
    clock.advanceMs(900999);
    store->pauseSession(id);
    clock.advanceMs(1001);
    openFloor();
    SessionBill *bill = openBill(pc1);
    ASSERT_TRUE(bill);
    const qint64 payable = bill->payable();
    tap(dialog, QStringLiteral("billSubmit"));
    EXPECT_EQ(toastText(), QString());
    ASSERT_TRUE(closed(dialog));
    EXPECT_EQ(store->session(id)->amount, payable);
}

TEST_F(SessionBillTest, ASessionClosedElsewhereKeepsTheBillOpen)
{
    const qint64 id = store->startSession(std::nullopt, pc1, std::nullopt, tariff(hourlyId));
    clock.advanceSeconds(600);
    openFloor();
    SessionBill *bill = openBill(pc1);
    ASSERT_TRUE(bill);
    typeInto(find(dialog, QStringLiteral("note")), u("یادداشت"));
    // An agent closes it on the customer's empty credit meanwhile.
    store->closeSession(id, std::nullopt, 0, QString(), {{PayMethod::cash, 15000}});
    tap(dialog, QStringLiteral("billSubmit"));
    EXPECT_FALSE(closed(dialog));
    EXPECT_EQ(toastText(), u("این نشست قبلاً بسته شده"));
    EXPECT_EQ(bill->note()->text(), u("یادداشت"));
}

TEST_F(SessionBillTest, ADoubleClickOnSubmitClosesTheSessionOnce)
{
    openFloor();
    for (void (*input)(QWidget *) : {pointer::doubleClick, pointer::clickThenDoubleClick}) {
        const qint64 id = store->startSession(std::nullopt, pc1, std::nullopt, tariff(hourlyId));
        clock.advanceSeconds(900);
        floor->reload();
        floor->tick();
        clearToast();
        SessionBill *bill = openBill(pc1);
        ASSERT_TRUE(bill);
        input(find(dialog, QStringLiteral("billSubmit")));
        ASSERT_TRUE(closed(dialog));
        EXPECT_EQ(store->session(id)->amount, 15000);
        EXPECT_EQ(store->sessionPayments(id).size(), 1u);
        // Not "this session is closed already" over the closed bill.
        EXPECT_EQ(toastText(), QString());
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

namespace {

// The part of w not cut away by its ancestors, in the window's coordinates.
QRect shownPart(QWidget *w)
{
    QWidget *top = w->window();
    QRect shown(w->mapTo(top, QPoint(0, 0)), w->size());
    for (QWidget *a = w->parentWidget(); a && a != top; a = a->parentWidget())
        shown &= QRect(a->mapTo(top, QPoint(0, 0)), a->size());
    return shown;
}

bool wholeInView(QWidget *w)
{
    return w && w->isVisible() && shownPart(w) == QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

} // namespace

// A long bill (buffet lines, a customer with credit: four pay fields) at
// the default and the smallest window: the payable amount and the button
// are in view at once; the lines above them scroll.
TEST_F(SessionBillTest, TheTotalAndTheButtonStayInViewOfALongBill)
{
    const qint64 sara = store->saveCustomer(u("سارا"), QString(), QString());
    store->topUp(sara, 8000, PayMethod::cash);
    const qint64 id = store->startSession(sara, pc1, std::nullopt, tariff(hourlyId));
    for (const char *name : {"کیک", "چای", "نوشابه", "ساندویچ"})
        store->addSessionItem(id, store->saveProduct(u(name), std::nullopt, 500, false, 0, 0));
    clock.advanceSeconds(1500);
    openFloor();
    for (const QSize size : {QSize(1280, 800), QSize(1040, 680)}) {
        SCOPED_TRACE(size.width());
        host.window.resize(size);
        SessionBill *bill = openBill(pc1);
        ASSERT_TRUE(bill);
        QTest::qWait(50);
        EXPECT_TRUE(wholeInView(find(dialog, QStringLiteral("billSubmit"))));
        EXPECT_TRUE(wholeInView(find(dialog, QStringLiteral("payable"))));
        // The dialog keeps its margins to the window.
        const QRect panel(dialog->panel()->mapTo(&host.window, QPoint(0, 0)), dialog->panel()->size());
        EXPECT_TRUE(host.window.rect().adjusted(24, 24, -24, -24).contains(panel));
        dialog->pop();
        QApplication::processEvents();
    }
}
