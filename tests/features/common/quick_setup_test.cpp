/*
 * Drives the quick setup dialog as an operator would, by typing into its fields and clicking its
 * button, then compares the store, the toast and the dialog's answer. A successful run adds
 * tariffs, groups and devices together; a refused one must leave the store's content as it was and
 * the dialog open for another try. The tests call open() first, since the other helpers work on
 * the dialog it finds.
 */
#include "core/digits.h"
#include "features/common/app_dialog.h"
#include "features/common/dialogs.h"
#include "features/common/number_field.h"
#include "support/kit_host.h"
#include "tests/core/hall_fixture.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/kit/text_view.h"
#include "ui/kit/toast.h"
#include "ui/kit/toast_view.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>

namespace {

// Adds a window, the open dialog and its answer to the hall fixture, whose store the dialog writes
// to.
class QuickSetupTest : public HallTest
{
protected:
    // The answer is caught in a member, so it can be read after the dialog closes. The assertion
    // leaves only this helper, not the calling test.
    void open()
    {
        host.show();
        showQuickSetupDialog(&host.window, *store, [this](bool made) { result = made; });
        dialog = host.window.findChild<AppDialog *>();
        ASSERT_NE(dialog, nullptr);
    }

    // Replaces a field's text by typing, as the operator would.
    void enter(const char *field, const QString &text)
    {
        // Fields are found by object name, so renaming one in the dialog breaks these tests even
        // if nothing visible changes.
        auto *f = dialog->findChild<NumberField *>(QString::fromLatin1(field));
        ASSERT_NE(f, nullptr) << field;
        f->input()->setFocus();
        f->input()->selectAll();
        // Deletes the selection, so an empty text leaves the field empty instead of keeping its
        // initial value.
        f->input()->del();
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(f->input(), &press);
        }
    }

    // Clicks the button and lets pending events run, so the outcome can be checked as soon as this
    // returns.
    void make()
    {
        QWidget *button = dialog->findChild<QWidget *>(QStringLiteral("quick-setup-make"));
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCoreApplication::processEvents();
    }

    // Empty when no toast is showing, so a missing message fails the comparison instead of
    // crashing.
    static QString toastText()
    {
        return Toast::current() ? Toast::current()->message() : QString();
    }

    // Keeps the store's order, which the tests compare along with the names.
    std::vector<QString> deviceNames()
    {
        std::vector<QString> out;
        for (const Device &d : store->devices())
            out.push_back(d.name);
        return out;
    }

    KitHost host{ThemeId::braxDark, QSize(1280, 800)};
    AppDialog *dialog = nullptr;
    // Three states: empty while the dialog has not answered, true after a hall was made, false
    // when it was closed without making one.
    std::optional<bool> result;
};

// Counts from 1 and writes the number in Persian digits, so a count of 3 gives the prefix followed
// by ۱, ۲ and ۳.
std::vector<QString> numbered(const QString &prefix, int n)
{
    std::vector<QString> out;
    for (int i = 1; i <= n; ++i)
        out.push_back(prefix + faDigits(i));
    return out;
}

} // namespace

TEST_F(QuickSetupTest, TheInitialValuesMakeBothKindsInOrder)
{
    open();
    make();
    EXPECT_EQ(result, std::optional<bool>(true));
    EXPECT_TRUE(dialog->isClosing());

    const std::vector<Tariff> tariffs = store->tariffs();
    ASSERT_EQ(tariffs.size(), 2u);
    // Computers come before consoles; the group checks below rely on the same order to pair each
    // group with its tariff.
    const std::pair<QString, qint64> expectedTariffs[] = {{u("کامپیوتر — ساعتی"), 60000}, {u("کنسول — ساعتی"), 90000}};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(tariffs[i].name, expectedTariffs[i].first);
        EXPECT_EQ(tariffs[i].ratePerHour, expectedTariffs[i].second);
        EXPECT_EQ(tariffs[i].mode, TariffMode::hourly);
        EXPECT_EQ(tariffs[i].roundMinutes, 15);
        EXPECT_EQ(tariffs[i].minimumMinutes, 0);
        EXPECT_FALSE(tariffs[i].hasControllerRates());
    }
    const std::vector<DeviceGroup> groups = store->groups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].name, u("کامپیوترها"));
    EXPECT_EQ(groups[0].color, 0);
    EXPECT_EQ(groups[0].tariffId, tariffs[0].id);
    EXPECT_EQ(groups[1].name, u("کنسولها"));
    EXPECT_EQ(groups[1].color, 1);
    EXPECT_EQ(groups[1].kind, DeviceKind::console);

    // Ten computers, then two consoles, each kind numbered from 1: twelve devices in all.
    std::vector<QString> expected = numbered(u("PC "), 10);
    for (const QString &name : numbered(u("کنسول "), 2))
        expected.push_back(name);
    EXPECT_EQ(deviceNames(), expected);
    EXPECT_EQ(store->devices().back().groupId, groups[1].id);
}

TEST_F(QuickSetupTest, NoConsolesMakesOnlyThePcsAndIgnoresTheirPrice)
{
    open();
    enter("quick-setup-pcs", u("۳"));
    enter("quick-setup-pc-rate", u("۴۵۰۰۰"));
    // With no consoles asked for, the empty console price below must not be refused. The count is
    // typed in ASCII digits and the earlier ones in Persian; both are accepted.
    enter("quick-setup-consoles", u("0"));
    enter("quick-setup-console-rate", QString());
    make();
    EXPECT_EQ(result, std::optional<bool>(true));
    ASSERT_EQ(store->tariffs().size(), 1u);
    EXPECT_EQ(store->tariffs()[0].ratePerHour, 45000);
    EXPECT_EQ(store->groups().size(), 1u);
    EXPECT_EQ(deviceNames(), numbered(u("PC "), 3));
}

TEST_F(QuickSetupTest, BadNumbersAreRefusedBeforeAnythingIsStored)
{
    struct Case
    {
        QString pcs, pcRate, consoles, consoleRate;
        QString toast;
    };
    // An empty count is taken as zero. A price is demanded only for a kind whose count is above
    // zero, and an empty price and a price of 0 are refused alike. In the last case the computers'
    // price is empty too, yet the message is about the consoles.
    const Case cases[] = {
        {QString(), u("60000"), u("0"), u("90000"), u("حداقل یک دستگاه لازم است")},
        {u("0"), QString(), QString(), QString(), u("حداقل یک دستگاه لازم است")},
        {u("4"), QString(), u("2"), u("90000"), u("قیمت ساعتی کامپیوتر را وارد کن")},
        {u("4"), u("0"), u("2"), u("90000"), u("قیمت ساعتی کامپیوتر را وارد کن")},
        {u("0"), QString(), u("2"), QString(), u("قیمت ساعتی کنسول را وارد کن")},
    };
    const QString before = contentOf(*store);
    // One dialog serves the whole list, so a refusal that closed it would break the cases after
    // it. Each case therefore fills in all four fields.
    open();
    for (const Case &c : cases) {
        enter("quick-setup-pcs", c.pcs);
        enter("quick-setup-pc-rate", c.pcRate);
        enter("quick-setup-consoles", c.consoles);
        enter("quick-setup-console-rate", c.consoleRate);
        make();
        EXPECT_EQ(toastText(), c.toast);
        EXPECT_EQ(Toast::current()->kind(), ToastKind::error);
        EXPECT_FALSE(dialog->isClosing());
        EXPECT_FALSE(result.has_value());
    }
    EXPECT_EQ(contentOf(*store), before);
}

TEST_F(QuickSetupTest, CountsAboveFiveHundredAreRefusedUnderTheFieldAndOnMaking)
{
    struct Case
    {
        QString pcs, consoles;
        bool pcsRefused, consolesRefused; // under their fields
        QString toast;
    };
    const QString tooManyPcs = u("تعداد کامپیوتر حداکثر ۵۰۰ است");
    const QString tooManyConsoles = u("تعداد کنسول حداکثر ۵۰۰ است");
    // The limit holds for each kind on its own. When both counts are too high, as in the last
    // case, both fields show their refusal but the toast names the computers.
    const Case cases[] = {
        {u("501"), u("0"), true, false, tooManyPcs},
        {u("2"), u("۱۰۰۰۰۰۰"), false, true, tooManyConsoles},
        // Beyond 64 bits: not read as 0 (which made only the consoles).
        {u("99999999999999999999"), u("2"), true, false, tooManyPcs},
        // Their sum is beyond 64 bits.
        {u("9223372036854775807"), u("9223372036854775807"), true, true, tooManyPcs},
    };
    const QString before = contentOf(*store);
    open();
    auto *pcsRefusal = dialog->findChild<TextView *>(QStringLiteral("quick-setup-pcs-refusal"));
    auto *consolesRefusal = dialog->findChild<TextView *>(QStringLiteral("quick-setup-consoles-refusal"));
    ASSERT_NE(pcsRefusal, nullptr);
    ASSERT_NE(consolesRefusal, nullptr);
    // The refusal texts are there from the start and merely hidden, so the checks below watch
    // visibility, not text.
    EXPECT_EQ(pcsRefusal->text(), tooManyPcs);
    EXPECT_EQ(consolesRefusal->text(), tooManyConsoles);
    EXPECT_FALSE(pcsRefusal->isVisible());
    EXPECT_FALSE(consolesRefusal->isVisible());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pcs.toStdString() + " / " + c.consoles.toStdString());
        enter("quick-setup-pcs", c.pcs);
        enter("quick-setup-consoles", c.consoles);
        // Checked before the button is clicked: the refusal follows the typing.
        EXPECT_EQ(pcsRefusal->isVisible(), c.pcsRefused);
        EXPECT_EQ(consolesRefusal->isVisible(), c.consolesRefused);
        make();
        EXPECT_EQ(toastText(), c.toast);
        EXPECT_FALSE(dialog->isClosing());
        EXPECT_FALSE(result.has_value());
    }
    EXPECT_EQ(contentOf(*store), before);

    // Five hundred is still a hall.
    enter("quick-setup-pcs", u("0"));
    // The highest count allowed. The hidden refusals also show that correcting a field clears the
    // message under it.
    enter("quick-setup-consoles", u("500"));
    EXPECT_FALSE(pcsRefusal->isVisible());
    EXPECT_FALSE(consolesRefusal->isVisible());
    make();
    EXPECT_EQ(result, std::optional<bool>(true));
    EXPECT_EQ(store->devices().size(), 500u);
}

TEST_F(QuickSetupTest, ARefusalStoresNothingAndKeepsTheDialogOpen)
{
    // Clashes with the second computer the dialog would make, so the refusal comes after other
    // parts of the hall have been worked out. Those parts must not remain in the store.
    addDevice(u("PC ۲"));
    const QString before = contentOf(*store);
    open();
    make();
    EXPECT_EQ(toastText(), u("دستگاهی با نام «PC ۲» از قبل هست"));
    EXPECT_FALSE(dialog->isClosing());
    EXPECT_FALSE(result.has_value());
    // Neither the first tariff, group and device, nor anything else.
    EXPECT_EQ(contentOf(*store), before);

    // A retry after the cause is gone stores one hall, not two.
    store->archiveDevice(store->devices()[0].id);
    // The same dialog is used again with its fields untouched. Two tariffs and two groups show
    // that the failed try left none behind.
    make();
    EXPECT_EQ(result, std::optional<bool>(true));
    EXPECT_EQ(store->tariffs().size(), 2u);
    EXPECT_EQ(store->groups().size(), 2u);
}

TEST_F(QuickSetupTest, ClosingWithoutMakingAnswersFalse)
{
    open();
    // Closes the dialog without its button; the answer is checked at once, so it has to arrive
    // during this call.
    dialog->pop();
    EXPECT_EQ(result, std::optional<bool>(false));
    EXPECT_TRUE(store->devices().empty());
}
