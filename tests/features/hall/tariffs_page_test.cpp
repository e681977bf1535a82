/*
 * Drives the tariffs page and its editor dialog the way a user would, with clicks and typed keys,
 * then checks the widgets' state and what the store holds. A test seeds the store first, opens the
 * page, reaches the editor through a card, a button or edit(), and fetches it with dialog().
 * Widgets are found by object name, so renaming one in the page or the editor breaks these tests.
 * The summary test stands apart: it calls a static function and needs neither store nor window.
 */
#include "features/hall/tariffs_page.h"

#include "features/common/app_dialog.h"
#include "features/common/chip_choice.h"
#include "features/common/editor_field.h"
#include "features/common/number_field.h"
#include "features/common/option_chip.h"
#include "features/common/text_format.h"
#include "features/hall/tariff_form.h"
#include "hall_page_fixture.h"
#include "support/pointer.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/kit/text_view.h"

#include <QScrollArea>

#include <limits>

namespace {

class TariffsPageTest : public HallPageTest
{
protected:
    // Seed the store before calling this, because floor() builds the controller on its first call.
    // The page becomes a child of the host window, which the base destructor relies on to delete
    // it before the controller. Running the event loop once lets pending layout finish, so that
    // sizes and click positions are real.
    TariffsPage *open()
    {
        m_page = new TariffsPage(floor(), &host.window);
        m_page->setGeometry(0, 0, 1100, 720);
        m_page->show();
        QApplication::processEvents();
        return m_page;
    }


    QWidget *find(QWidget *in, const QString &name) const { return in->findChild<QWidget *>(name); }

    // Replaces the field's whole content, so an empty text clears a figure. The text goes in as
    // key events, which sends digits of any script through the field's own input handling. A
    // failed assertion here leaves only this helper, not the calling test.
    void typeNumber(AppDialog *editor, const char *field, const QString &text)
    {
        auto *f = editor->findChild<NumberField *>(QString::fromLatin1(field));
        ASSERT_TRUE(f);
        f->input()->selectAll();
        f->input()->del();
        type(f->input(), text);
    }

    void typeName(AppDialog *editor, const QString &text)
    {
        auto *f = editor->findChild<EditorField *>(QStringLiteral("name"));
        f->input()->selectAll();
        f->input()->del();
        type(f->input(), text);
    }

    // The chips are keyed by the integer value of the mode, hence the cast.
    void chooseMode(AppDialog *editor, TariffMode mode)
    {
        click(editor->findChild<ChipChoice *>(QStringLiteral("modes"))->chipOf(qint64(mode)));
    }

    // Visibility is asked relative to the editor, so the answer depends on what the editor hides
    // and not on whether the editor itself is on screen. A name without a widget counts as not
    // shown.
    static bool shown(AppDialog *editor, const char *name)
    {
        QWidget *w = editor->findChild<QWidget *>(QString::fromLatin1(name));
        return w && w->isVisibleTo(editor);
    }

    // The preview's lines, or none while it is hidden.
    static std::optional<QStringList> preview(AppDialog *editor)
    {
        if (!shown(editor, "preview"))
            return std::nullopt;
        QWidget *lines = editor->findChild<QWidget *>(QStringLiteral("previewLines"));
        return lines->property("lines").toStringList();
    }

    // Finds a tariff by name, for those saved through the editor, where the test gets no id back.
    // Without a match it records a failure and returns a default tariff, so the expectations that
    // follow still run.
    Tariff stored(const QString &name)
    {
        for (const Tariff &t : store->tariffs()) {
            if (t.name == name)
                return t;
        }
        ADD_FAILURE() << "no tariff " << name.toStdString();
        return {};
    }


    // Owned by the host window, not by the fixture.
    TariffsPage *m_page = nullptr;
};

// Builds a tariff that is never stored, with its id and name left at their defaults, for checking
// summaries and prices directly.
Tariff make(TariffMode mode, qint64 rate, qint64 round, ControllerRates rates = {}, qint64 packageMinutes = 0,
            qint64 packagePrice = 0)
{
    Tariff t;
    t.mode = mode;
    t.ratePerHour = rate;
    t.roundMinutes = round;
    t.controllerRates = std::move(rates);
    t.packageMinutes = packageMinutes;
    t.packagePrice = packagePrice;
    return t;
}

} // namespace

TEST(TariffSummary, ByModeWithTheControllerClause)
{
    struct Case
    {
        Tariff tariff;
        const char *summary;
    };
    // The controller clause names only the highest count priced: rates for 2 and 4 give "up to 4".
    // A round-up of 15 is mentioned, one of 1 is not. Packages ignore the hourly rate and split
    // their minutes, so 90 reads as 1 hour and 30 minutes.
    const Case cases[] = {
        {make(TariffMode::perMinute, 80000, 0, {{2, 100000}, {4, 140000}}),
         "ساعتی ۸۰٬۰۰۰ تومان، دقیقهای، قیمت دستهای تا ۴ دسته"},
        {make(TariffMode::hourly, 60000, 15), "۶۰٬۰۰۰ تومان در ساعت، گرد به ۱۵ دقیقه"},
        {make(TariffMode::hourly, 60000, 1, {{3, 90000}}), "۶۰٬۰۰۰ تومان در ساعت، قیمت دستهای تا ۳ دسته"},
        {make(TariffMode::package, 40000, 0, {}, 120, 100000), "۱۰۰٬۰۰۰ تومان برای ۲ ساعت"},
        {make(TariffMode::package, 0, 0, {}, 90, 70000), "۷۰٬۰۰۰ تومان برای ۱ ساعت و ۳۰ دقیقه"},
        // Minutes whose seconds pass 64 bits.
        {make(TariffMode::package, 0, 0, {}, std::numeric_limits<qint64>::max(), 100000),
         "۱۰۰٬۰۰۰ تومان برای ۱۵۳۷۲۲۸۶۷۲۸۰۹۱۲۹۳۰ ساعت و ۷ دقیقه"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TariffsPage::priceSummary(c.tariff), QString::fromUtf8(c.summary));
}

TEST_F(TariffsPageTest, WithoutTariffsTheEmptyStateOpensTheEditor)
{
    open();
    ASSERT_TRUE(find(m_page, QStringLiteral("noTariffs")));
    press(m_page, "firstTariff");
    AppDialog *editor = dialog();
    ASSERT_TRUE(editor);
    // A new tariff: hourly, round-up 15, no preview yet.
    EXPECT_TRUE(editor->findChild<ChipChoice *>(QStringLiteral("modes"))->chipOf(qint64(TariffMode::hourly))->isSelected());
    EXPECT_EQ(editor->findChild<ChipChoice *>(QStringLiteral("rounds"))->chosen(), 15);
    // No rate has been typed, so there is nothing to price, and a tariff not yet stored cannot be
    // removed.
    EXPECT_FALSE(preview(editor));
    EXPECT_FALSE(shown(editor, "remove"));
}

TEST_F(TariffsPageTest, CardsShowSummaryHourAndGroups)
{
    const qint64 pcs = hourly(QStringLiteral("کامپیوتر"), 60000, 15);
    const qint64 unused = hourly(QStringLiteral("شب"), 45000, 30);
    store->saveGroup(QStringLiteral("VIP"), DeviceKind::pc, pcs, 0);
    store->saveGroup(QStringLiteral("عادی"), DeviceKind::pc, pcs, 1);
    open();
    QWidget *card = find(m_page, QStringLiteral("tariff%1").arg(pcs));
    ASSERT_TRUE(card);
    EXPECT_EQ(static_cast<TextView *>(find(card, QStringLiteral("hour")))->text(),
              QStringLiteral("یک ساعت: ") + formatToman(tariffOf(pcs).price(3600)));
    EXPECT_EQ(static_cast<TextView *>(find(card, QStringLiteral("groups")))->text(), QStringLiteral("گروهها: VIP، عادی"));
    // A tariff that no group uses has no groups widget at all, rather than an empty one.
    EXPECT_FALSE(find(find(m_page, QStringLiteral("tariff%1").arg(unused)), QStringLiteral("groups")));

    // Removing it asks, clears it from the groups and drops its card.
    click(card);
    AppDialog *editor = dialog();
    press(editor, "remove");
    // The confirmation is now the top dialog, so dialog() is asked again, while editor still
    // points to the one beneath it.
    press(dialog(), "confirm");
    EXPECT_TRUE(editor->isClosing());
    EXPECT_FALSE(find(m_page, QStringLiteral("tariff%1").arg(pcs)));
    // The groups themselves survive the removal; only their link to the tariff is cleared.
    for (const DeviceGroup &g : store->groups())
        EXPECT_EQ(g.tariffId, std::nullopt);
}

TEST_F(TariffsPageTest, ASummaryOfTwoLinesIsShownWhole)
{
    // Rounding and controller prices make the summary wrap on a 360-wide card.
    StoreTariffFields pads;
    pads.controllerRates = {{2, 110000}, {4, 150000}};
    const qint64 id = store->saveTariff(QStringLiteral("کنسول"), TariffMode::hourly, 80000, 15, pads);
    open();
    auto *summary = static_cast<TextView *>(find(find(m_page, QStringLiteral("tariff%1").arg(id)), QStringLiteral("summary")));
    ASSERT_TRUE(summary);
    // Proves that the text really wraps at this width. If it fitted on one line, the height check
    // below would pass without testing anything.
    ASSERT_GT(summary->heightForWidth(summary->width()), summary->sizeHint().height()); // two lines
    EXPECT_GE(summary->height(), summary->heightForWidth(summary->width()));
}

TEST_F(TariffsPageTest, PreviewFollowsTheTypingInEveryScript)
{
    open();
    m_page->edit(std::nullopt);
    AppDialog *editor = dialog();
    typeNumber(editor, "rate", QStringLiteral("۶۰۰۰۰"));
    // The round-up of 15 matches the one a new tariff starts with, since the test does not choose
    // any.
    const Tariff expected = make(TariffMode::hourly, 60000, 15);
    const std::optional<QStringList> lines = preview(editor);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 6);
    // price() takes seconds: 600 is ten minutes, and 10800 below is three hours.
    EXPECT_EQ(lines->at(1), QStringLiteral("۱۰ دقیقه: ") + formatToman(expected.price(600)));
    EXPECT_EQ(lines->at(5), QStringLiteral("۳ ساعت: ") + formatToman(expected.price(10800)));

    // Controller prices: 0 and empty are left out; Arabic-Indic digits count.
    typeNumber(editor, "controllers2", QStringLiteral("0"));
    typeNumber(editor, "controllers3", QStringLiteral("٩٠٠٠٠"));
    // After the six duration lines come a heading and one line for each count from 1 to the
    // highest priced. Count 2 was typed as 0, so it falls back to the base 60,000, while 3 uses
    // its own 90,000.
    EXPECT_EQ(preview(editor)->mid(6), (QStringList{"یک ساعت بازی:", "۱ دسته: ۶۰٬۰۰۰ تومان",
                                                     "۲ دسته: ۶۰٬۰۰۰ تومان", "۳ دسته: ۹۰٬۰۰۰ تومان"}));
    typeNumber(editor, "controllers4", QStringLiteral("120000"));
    // Pricing count 4 extends the list to a heading and four lines, five in all.
    EXPECT_EQ(preview(editor)->size(), 6 + 5);

    // Package: its own fields, a preview only with both figures.
    chooseMode(editor, TariffMode::package);
    EXPECT_FALSE(shown(editor, "rate"));
    EXPECT_FALSE(shown(editor, "controllers2"));
    EXPECT_FALSE(shown(editor, "rounds"));
    EXPECT_TRUE(shown(editor, "packageMinutes"));
    EXPECT_FALSE(preview(editor));
    typeNumber(editor, "packageMinutes", QStringLiteral("120"));
    EXPECT_FALSE(preview(editor));
    typeNumber(editor, "packagePrice", QStringLiteral("100000"));
    ASSERT_TRUE(preview(editor));
    // Only the duration lines remain, although controller prices were typed before the mode
    // changed.
    EXPECT_EQ(preview(editor)->size(), 6);
}

TEST_F(TariffsPageTest, SavingTakesTheModesFiguresAndKeepsHiddenControllerRates)
{
    StoreTariffFields wide;
    wide.controllerRates = {{2, 80000}, {6, 150000}, {8, 190000}};
    const qint64 id = store->saveTariff(QStringLiteral("کنسول"), TariffMode::hourly, 60000, 15, wide);
    open();
    m_page->edit(tariffOf(id));
    AppDialog *editor = dialog();
    typeNumber(editor, "controllers2", QString());
    // Count 2 was emptied and must vanish, 3 is new, and 6 and 8, which the test never touches,
    // must come through the save unchanged.
    typeNumber(editor, "controllers3", QStringLiteral("۱۰۰۰۰۰"));
    press(editor, "save");
    EXPECT_TRUE(editor->isClosing());
    EXPECT_EQ(tariffOf(id).controllerRates, (ControllerRates{{3, 100000}, {6, 150000}, {8, 190000}}));

    // A package saved after another round-up was chosen stores round-up 0.
    m_page->edit(std::nullopt);
    editor = dialog();
    typeName(editor, QStringLiteral("بسته"));
    // The round-up has to be clicked before the mode changes, because package mode hides those
    // chips.
    click(editor->findChild<ChipChoice *>(QStringLiteral("rounds"))->chipOf(30));
    chooseMode(editor, TariffMode::package);
    typeNumber(editor, "packageMinutes", QStringLiteral("120"));
    typeNumber(editor, "packagePrice", QStringLiteral("100000"));
    typeNumber(editor, "minimum", QStringLiteral("۳۰"));
    press(editor, "save");
    const Tariff package = stored(QStringLiteral("بسته"));
    EXPECT_EQ(package.mode, TariffMode::package);
    EXPECT_EQ(package.roundMinutes, 0);
    EXPECT_EQ(package.ratePerHour, 0);
    EXPECT_EQ(package.packageMinutes, 120);
    EXPECT_EQ(package.minimumMinutes, 30);
}

TEST_F(TariffsPageTest, RefusalsKeepTheEditorOpen)
{
    open();
    struct Case
    {
        QString name;
        TariffMode mode;
        QString rate;
        QString refusal;
    };
    // Each case is wrong in one respect only, so the expected message can have just one cause. The
    // first name is two spaces, which counts as empty even with a valid rate.
    const Case cases[] = {
        {QStringLiteral("  "), TariffMode::hourly, QStringLiteral("60000"), QStringLiteral("نام تعرفه را وارد کن")},
        {QStringLiteral("ساعتی"), TariffMode::hourly, QString(), QStringLiteral("نرخ هر ساعت را وارد کن")},
        // Beyond 64 bits reads as nothing typed.
        {QStringLiteral("ساعتی"), TariffMode::perMinute, QStringLiteral("99999999999999999999"),
         QStringLiteral("نرخ هر ساعت را وارد کن")},
        {QStringLiteral("بسته"), TariffMode::package, QString(),
         QStringLiteral("برای تعرفهٔ بستهای مدت و قیمت بسته را وارد کن")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.refusal.toStdString());
        m_page->edit(std::nullopt);
        AppDialog *editor = dialog();
        typeName(editor, c.name);
        chooseMode(editor, c.mode);
        // Package mode hides the rate field, so that case leaves both package figures empty
        // instead.
        if (c.mode != TariffMode::package)
            typeNumber(editor, "rate", c.rate);
        press(editor, "save");
        EXPECT_EQ(toastText(), c.refusal);
        EXPECT_FALSE(editor->isClosing());
        // The name must stay exactly as typed, spaces included.
        EXPECT_EQ(editor->findChild<EditorField *>(QStringLiteral("name"))->input()->text(), c.name);
        // Closes this editor so that the next round starts from a fresh one.
        editor->pop();
    }
    EXPECT_TRUE(store->tariffs().empty());
}

TEST_F(TariffsPageTest, ADoubleClickOnSaveSavesOnce)
{
    // A full page: when the editor closes, cards lie under the pointer, and
    // each would open the editor of its tariff.
    for (int i = 1; i <= 15; ++i)
        hourly(QStringLiteral("تعرفه %1").arg(i));
    open();
    // The page fills the window, so that its cards extend beneath the editor's save button.
    m_page->setGeometry(host.window.rect());
    const struct
    {
        const char *name;
        void (*input)(QWidget *);
    } inputs[] = {
        {"double click", pointer::doubleClick},
        {"click, then a double click", pointer::clickThenDoubleClick},
    };
    // Starts at the 15 seeded tariffs. Each round must add exactly one, giving 16 and then 17, and
    // the count also keeps the typed names distinct.
    std::size_t saved = store->tariffs().size();
    for (const auto &in : inputs) {
        SCOPED_TRACE(in.name);
        m_page->edit(std::nullopt);
        // The editor may be deleted while the clicks are handled. The guarded pointer then turns
        // null, which the check below accepts as closed.
        QPointer<AppDialog> editor = dialog();
        ASSERT_TRUE(editor);
        typeName(editor, QStringLiteral("ساعتی %1").arg(saved));
        typeNumber(editor, "rate", QStringLiteral("60000"));
        QWidget *save = editor->findChild<QWidget *>(QStringLiteral("save"));
        pointer::settle();
        // The pointer can only hit the button once it is scrolled into view.
        editor->scrollArea()->ensureWidgetVisible(save);
        in.input(save);
        EXPECT_EQ(store->tariffs().size(), ++saved);
        EXPECT_TRUE(!editor || editor->isClosing());
        // An open dialog here would mean that the extra click fell through to a card and opened
        // its editor.
        EXPECT_FALSE(dialog());
        EXPECT_EQ(toastText(), QString());
        // Qt holds back deleteLater() deletions until control returns to the event loop, so they
        // are flushed here to keep a closed editor from lingering into the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
