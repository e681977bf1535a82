/*
 * Runs the TV dialog against the fixture's store: a test opens it, works its named fields and
 * chips, and then reads back what reached the store. Message, switches and guest lines are held in
 * the dialog body until save() or closing writes them together, whereas notices are stored as soon
 * as they are added, pinned or deleted. The helpers look the dialog up afresh on each call, so
 * they must run while it is open. The last test leaves the dialog for the full-screen page and
 * returns with Escape.
 */
#include "core/iso/npc_settings.h"
#include "features/common/option_chip.h"
#include "features/tv/notice_editor_tile.h"
#include "features/tv/notice_swatch.h"
#include "features/tv/tv_dialog.h"
#include "features/tv/tv_dialog_body.h"
#include "features/tv/tv_full_screen_page.h"
#include "features/tv/esc_hint.h"
#include "features/tv/tv_settings.h"
#include "hall_page_fixture.h"
#include "ui/buttons/icon_button.h"
#include "ui/buttons/kit_switch.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/text_view.h"

#include <QPlainTextEdit>

namespace {

QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

class TvDialogTest : public HallPageTest
{
protected:
    // Waits until the dialog exists before looking for its body. The result is null if it did not
    // appear in time, or if it holds no body.
    TvDialogBody *open(const TvInfo &info = TvInfo{QStringLiteral("gn-1"), u8("گیمنت نمونه"), std::nullopt, nullptr})
    {
        showTvDialog(&host.window, floor(), info);
        waitFor([&] { return dialog() != nullptr; });
        return body();
    }
    TvDialogBody *body() const
    {
        AppDialog *d = dialog();
        return d ? d->findChild<TvDialogBody *>() : nullptr;
    }
    // Closes the dialog with its close button and lets it go.
    void closeDialog()
    {
        AppDialog *d = dialog();
        ASSERT_TRUE(d);
        // The QPointer turns null when the dialog is destroyed, so the wait proves that it was
        // deleted and not merely hidden. Checks that follow can then count on its closing work
        // being done.
        QPointer<AppDialog> gone(d);
        click(d->closeButton());
        ASSERT_TRUE(waitFor([&] { return gone.isNull(); }, 3000));
    }
    // The name belongs to a wrapper widget, and the text goes into the editor found inside it: a
    // multi-line area if there is one, else a single-line field. The function returns void because
    // ASSERT_TRUE and FAIL leave by a plain return.
    void setText(const char *name, const QString &text)
    {
        QWidget *w = body()->findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_TRUE(w);
        if (auto *area = w->findChild<QPlainTextEdit *>())
            area->setPlainText(text);
        else if (auto *line = w->findChild<KitLineEdit *>())
            line->setText(text);
        else
            FAIL() << name;
    }
    void tapChild(const char *name)
    {
        auto *w = body()->findChild<TapArea *>(QString::fromLatin1(name));
        ASSERT_TRUE(w) << name;
        w->tap();
        // Lets work queued by the tap run before the test looks at its result.
        QApplication::processEvents();
    }
    std::vector<NoticeEditorTile *> tiles() const
    {
        // Widgets removed with deleteLater() remain children until their deferred delete is
        // delivered, and processEvents() alone may not deliver it. Without this line
        // findChildren() could still count tiles that are already gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<NoticeEditorTile *> all = body()->findChildren<NoticeEditorTile *>();
        return std::vector<NoticeEditorTile *>(all.begin(), all.end());
    }
};

} // namespace

TEST_F(TvDialogTest, ClosingStoresMessageSwitchesAndLinesInOneTransaction)
{
    TvDialogBody *b = open();
    ASSERT_TRUE(b);
    setText("tvMessage", u8("  ساعت کاری ۱۰ تا ۲  "));
    tapChild("tvRotate");
    tapChild("tvCity");
    // Four pieces go in, two of them blank. Blank ones are dropped and the others trimmed, which
    // leaves two lines in the store.
    setText("tvLines", u8("سلام\n   \n  امشب دوبل  \n"));
    tapChild("tvGuests"); // guests off: the lines field hides, its text stays
    EXPECT_FALSE(b->linesBlock()->isVisible());
    // Read just before closing, so that the difference of one covers message, switches and lines
    // together; separate transactions would raise it further.
    const quint64 commits = store->commits();
    closeDialog();
    EXPECT_EQ(store->commits(), commits + 1);
    const TvSettings s = TvSettings::load(*store);
    EXPECT_EQ(s.message, u8("ساعت کاری ۱۰ تا ۲"));
    EXPECT_FALSE(s.rotate);
    EXPECT_TRUE(s.showGames);
    EXPECT_FALSE(s.city);
    EXPECT_FALSE(s.guests);
    const NpcSettings npc = NpcSettings::load(*store);
    EXPECT_FALSE(npc.on);
    EXPECT_EQ(npc.lines, (QStringList{u8("سلام"), u8("امشب دوبل")}));

    // Opening again shows what was stored.
    b = open();
    EXPECT_FALSE(b->edited().rotate);
    EXPECT_FALSE(b->guests());
    EXPECT_FALSE(b->linesBlock()->isVisible());
    EXPECT_EQ(b->lines()->text(), u8("سلام\nامشب دوبل"));
}

TEST_F(TvDialogTest, AFailedSaveWritesNothingAndToastsWhileShown)
{
    TvDialogBody *b = open();
    setText("tvMessage", u8("تازه"));
    tapChild("tvRotate");
    // A trigger that refuses the guests' lines makes the second half fail.
    store->db().exec("CREATE TRIGGER refuse_lines BEFORE INSERT ON meta WHEN NEW.k = 'npc.lines' "
                     "BEGIN SELECT RAISE(ABORT, 'no'); END");
    const std::optional<QString> error = b->save();
    ASSERT_TRUE(error);
    EXPECT_FALSE(store->getMeta(QStringLiteral("tv.message")));
    EXPECT_FALSE(store->getMeta(QStringLiteral("tv.rotate")));
    // This button saves as well, so the same error comes back and is shown as a toast while the
    // dialog is open.
    tapChild("tvWindow");
    EXPECT_EQ(toastText(), *error);
    // Closing logs the failure and throws nothing.
    closeDialog();
    EXPECT_FALSE(store->getMeta(QStringLiteral("tv.message")));
}

TEST_F(TvDialogTest, AddsNoticesWithChosenColourLifetimeAndPin)
{
    TvDialogBody *b = open();
    tapChild("swatch-2");
    tapChild("days-3");
    tapChild("pinChip");
    EXPECT_TRUE(b->findChild<NoticeSwatch *>(QStringLiteral("swatch-2"))->isChosen());
    EXPECT_FALSE(b->findChild<NoticeSwatch *>(QStringLiteral("swatch-0"))->isChosen());
    setText("noticeTitle", u8("  امشب شارژ دوبل!  "));
    setText("noticeText", u8("از ساعت ۸"));
    tapChild("addNotice");
    EXPECT_EQ(toastText(), u8("پیام روی تلویزیون نمایش داده میشود"));

    const std::vector<TvNotice> stored = store->loadTvNotices();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].title, u8("امشب شارژ دوبل!"));
    EXPECT_EQ(stored[0].text, u8("از ساعت ۸"));
    EXPECT_EQ(stored[0].color, 2);
    EXPECT_TRUE(stored[0].pinned);
    // Three days are counted as 3 × 86400000 ms from the moment of adding, not up to the end of a
    // calendar day.
    EXPECT_EQ(stored[0].until, clock.ms() + 3 * 86400000LL);
    EXPECT_EQ(stored[0].id, QString::number(clock.ms() * 1000));
    // Fields cleared and the pin off; colour and lifetime kept.
    EXPECT_TRUE(b->noticeTitle()->text().isEmpty());
    EXPECT_TRUE(b->noticeText()->text().isEmpty());
    EXPECT_FALSE(b->pin());
    EXPECT_EQ(b->colorIndex(), 2);
    EXPECT_EQ(b->days(), 3);
    EXPECT_FALSE(b->findChild<OptionChip *>(QStringLiteral("pinChip"))->isSelected());
    EXPECT_TRUE(b->findChild<OptionChip *>(QStringLiteral("days-3"))->isSelected());

    // A second one in the same millisecond gets its own id.
    setText("noticeText", u8("فقط متن"));
    tapChild("addNotice");
    const std::vector<TvNotice> two = store->loadTvNotices();
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NE(two[0].id, two[1].id);
}

TEST_F(TvDialogTest, RefusesAnEmptyAndATwentyFirstNotice)
{
    std::vector<TvNotice> full;
    for (int i = 0; i < 20; ++i)
        full.push_back(TvNotice{QString::number(i), u8("پیام"), QString(), 0, false, std::nullopt});
    TvDialogBody *b = open();
    // A title of blanks counts as empty, so with no text either the notice is refused.
    setText("noticeTitle", u8("   "));
    tapChild("addNotice");
    EXPECT_EQ(toastText(), u8("عنوان یا متن پیام را بنویس"));
    EXPECT_TRUE(store->loadTvNotices().empty());

    // Fills the list to its limit in one call instead of sending the form twenty times; the next
    // one added through the form is then the twenty-first.
    b->storeNotices(full);
    setText("noticeTitle", u8("بیست و یکم"));
    tapChild("addNotice");
    EXPECT_EQ(toastText(), u8("حداکثر ۲۰ پیام؛ اول یکی را پاک کن"));
    EXPECT_EQ(store->loadTvNotices().size(), 20u);
    EXPECT_EQ(b->noticeTitle()->text(), u8("بیست و یکم")); // the field keeps its text
}

// A lifetime of 1 means "today" and not 24 hours: a notice added at 23:59:30 lasts 29 seconds
// more. 0 means no end, and 7 adds seven full days to the present moment.
TEST_F(TvDialogTest, TodayEndsAtTheLastSecondOfTheLocalDay)
{
    struct Case
    {
        const char *at; // local time in Tehran
        const char *end;
    };
    const Case cases[] = {{"2026-03-10T00:00:01", "2026-03-10T23:59:59"},
                          {"2026-03-10T23:59:30", "2026-03-10T23:59:59"},
                          {"2026-03-10T13:15:00", "2026-03-10T23:59:59"}};
    for (const Case &c : cases) {
        // A text without an offset is read as local time. Start and expected end are read the same
        // way, so the comparison does not hang on the zone the test runs in.
        const QDateTime at = QDateTime::fromString(QString::fromLatin1(c.at), Qt::ISODate);
        const QDateTime end = QDateTime::fromString(QString::fromLatin1(c.end), Qt::ISODate);
        EXPECT_EQ(TvDialogBody::untilFor(1, at), end.toMSecsSinceEpoch()) << c.at;
    }
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(kHallStart);
    EXPECT_EQ(TvDialogBody::untilFor(0, now), std::nullopt);
    EXPECT_EQ(TvDialogBody::untilFor(7, now), kHallStart + 7 * 86400000LL);
}

TEST_F(TvDialogTest, TilesShowHeadingValidityAndPinAndDeleteAtOnce)
{
    // One notice for each way a tile can look: no title and no end, a colour out of range with a
    // pin and an end a day ahead, and one that ran out a millisecond before the hall's start time.
    store->saveTvNotices({
        TvNotice{u8("a"), QString(), u8("فقط متن"), 0, false, std::nullopt},
        TvNotice{u8("b"), u8("عنوان"), u8("متن دوم"), 9, true, kHallStart + 86400000},
        TvNotice{u8("c"), u8("گذشته"), QString(), 1, false, kHallStart - 1},
    });
    TvDialogBody *b = open();
    std::vector<NoticeEditorTile *> t = tiles();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0]->heading()->text(), u8("فقط متن"));
    // With no title the text moves up into the heading, and no body is made, so the text is not
    // shown twice.
    EXPECT_EQ(t[0]->body(), nullptr);
    EXPECT_EQ(t[0]->validity()->text(), u8("بدون پایان"));
    EXPECT_EQ(t[0]->pinButton()->toolTip(), u8("سنجاق (اول نمایش داده شود)"));
    EXPECT_EQ(t[0]->deleteButton()->toolTip(), u8("حذف پیام"));
    EXPECT_EQ(t[1]->heading()->text(), u8("عنوان"));
    ASSERT_TRUE(t[1]->body());
    EXPECT_EQ(t[1]->body()->text(), u8("متن دوم"));
    EXPECT_EQ(t[1]->validity()->text(), u8("تا ۲۰ اسفند ۱۴۰۴"));
    EXPECT_EQ(t[1]->pinButton()->toolTip(), u8("برداشتن سنجاق"));
    EXPECT_EQ(t[2]->validity()->text(), u8("منقضی شده (نمایش داده نمیشود)"));

    click(t[0]->pinButton());
    QApplication::processEvents();
    std::vector<TvNotice> stored = store->loadTvNotices();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_TRUE(stored[0].pinned);
    // The tiles are fetched again because pointers taken before the click may belong to tiles that
    // have since been replaced.
    t = tiles();
    click(t[2]->deleteButton());
    QApplication::processEvents();
    stored = store->loadTvNotices();
    ASSERT_EQ(stored.size(), 2u);
    // Notice "b" still stands second: pinning "a" and deleting "c" left the stored order alone.
    EXPECT_EQ(stored[1].id, u8("b"));
    EXPECT_EQ(b->notices().size(), 2u);
}

TEST_F(TvDialogTest, FullScreenShowsTheBoardOverTheWindowUntilEscape)
{
    // The window gets the light theme so that the dark palette found on the board further down
    // must come from the page itself.
    host.controller.setTheme(ThemeId::braxLight);
    open();
    tapChild("tvFullScreen");
    QWidget *page = nullptr;
    // The button just tapped bears the same object name deeper in the window. Searching direct
    // children alone keeps it from being taken for the page.
    ASSERT_TRUE(waitFor([&] { return (page = host.window.findChild<QWidget *>(QStringLiteral("tvFullScreen"),
                                                                               Qt::FindDirectChildrenOnly)) != nullptr; }));
    EXPECT_TRUE(waitFor([&] { return dialog() == nullptr; }));
    EXPECT_EQ(page->geometry(), host.window.rect());
    QPointer<QWidget> gone(page);
    auto *full = qobject_cast<TvFullScreenPage *>(page);
    ASSERT_TRUE(full);
    ASSERT_TRUE(full->escHint());
    EXPECT_TRUE(full->escHint()->isVisible());
    EXPECT_EQ(PaletteScope::of(full->board())->id, ThemeId::braxDark);
    // The key goes to the board and not to the page around it, so Escape has to work from there
    // too.
    QTest::keyClick(full->board(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return gone.isNull(); }));
    EXPECT_FALSE(host.window.windowState() & Qt::WindowFullScreen);
}
