/*
 * Drives an UpdateBanner from an Updater whose manifest, progress and status are set by hand, then
 * reads the resulting card: its texts, buttons, notes, place and motion. The fixture wires
 * updater, banner and host window together, stage() puts the updater into a state, and settle()
 * jumps the banner's animation to its end so that no test waits for the slide. A change of state
 * shows in isShowing() at once, while the card itself stays visible until the way out has ended,
 * so checks on a hidden card come after settle().
 */
#include "features/update/update_banner.h"

#include "features/update/update_card.h"
#include "support/kit_host.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/primary_button.h"
#include "ui/kit/text_view.h"
#include "ui/motion/progress_line.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class UpdateBannerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        banner = new UpdateBanner(updater, [this] { ++actions; }, &host.window);
        host.show();
    }

    // The status goes in last, so whatever reacts to it finds the manifest and progress of the
    // same call already in place. Each call replaces the whole manifest: leaving out the notes
    // clears those of an earlier call rather than keeping them.
    void stage(UpdateStatus status, QStringList notes = {}, const QString &err = QString(), double progress = 0,
               const QString &version = QStringLiteral("1.14.0"))
    {
        UpdateManifest m;
        m.version = version;
        m.notes = std::move(notes);
        updater.setManifest(m);
        updater.setProgress(progress);
        updater.setStatus(status, err);
    }

    // Ends the card's motion.
    void settle() { banner->animation()->setCurrentTime(UpdateBanner::motionMs); }

    UpdateCard *card() const { return banner->card(); }

    // Asks isVisibleTo(card) and not isVisible(), so a line counts by its own state even when the
    // card is off screen. Hidden lines are skipped, whatever text they hold.
    static std::vector<QString> shownNotes(UpdateCard *card)
    {
        std::vector<QString> out;
        for (TextView *line : card->noteLines())
            if (line->isVisibleTo(card))
                out.push_back(line->text());
        return out;
    }

    // Declared before the host, so it is destroyed after the host and its window; the banner
    // follows this object and must not outlive it.
    Updater updater;
    KitHost host{ThemeId::braxDark, QSize(1280, 800)};
    UpdateBanner *banner = nullptr;
    int actions = 0;
};

} // namespace

// Tests the static rule alone, with no card involved. The status must be one of five, a manifest
// must be set and the update must not be dismissed; the last two rows each break one of these
// conditions with a status that would otherwise show.
TEST_F(UpdateBannerTest, ShowsOnlyAKnownNewerVersionThatIsNotPutOff)
{
    struct Case
    {
        UpdateStatus status;
        bool manifest;
        bool dismissed;
        bool shown;
    };
    const Case cases[] = {
        {UpdateStatus::available, true, false, true},   {UpdateStatus::downloading, true, false, true},
        {UpdateStatus::ready, true, false, true},       {UpdateStatus::installing, true, false, true},
        {UpdateStatus::error, true, false, true},       {UpdateStatus::idle, true, false, false},
        {UpdateStatus::checking, true, false, false},   {UpdateStatus::available, false, false, false},
        {UpdateStatus::available, true, true, false},
    };
    for (const Case &c : cases) {
        // A fresh updater for each row keeps a manifest or a dismissal from leaking into the next
        // one.
        Updater u;
        if (c.manifest)
            u.setManifest(UpdateManifest());
        // Dismissed before the status is set, so the last row also proves that moving on to
        // available does not by itself bring the offer back.
        if (c.dismissed)
            u.dismiss();
        u.setStatus(c.status);
        EXPECT_EQ(UpdateBanner::wanted(u), c.shown) << int(c.status);
    }
}

TEST_F(UpdateBannerTest, TitlesNotesAndButtonsPerStatus)
{
    struct Case
    {
        UpdateStatus status;
        QString title;
        bool buttons;
        QString buttonLabel;
    };
    // The version 1.14.0 is expected in Persian digits. Ready and installing share one title, so
    // going from one to the other changes no text on the card.
    const Case cases[] = {
        {UpdateStatus::available, QStringLiteral("نسخهی ۱.۱۴.۰ آماده است"), true, QStringLiteral("بهروزرسانی")},
        {UpdateStatus::downloading, QStringLiteral("در حال دانلود نسخهی ۱.۱۴.۰…"), false, QString()},
        {UpdateStatus::ready, QStringLiteral("در حال نصب؛ برنامه خودش دوباره باز میشود"), false, QString()},
        {UpdateStatus::installing, QStringLiteral("در حال نصب؛ برنامه خودش دوباره باز میشود"), false, QString()},
        {UpdateStatus::error, QStringLiteral("بهروزرسانی انجام نشد"), true, QStringLiteral("تلاش دوباره")},
    };
    const QStringList five = {QStringLiteral("یک"), QStringLiteral("دو"), QStringLiteral("سه"), QStringLiteral("چهار"),
                              QStringLiteral("پنج")};
    for (const Case &c : cases) {
        stage(c.status, five);
        settle();
        EXPECT_TRUE(card()->isVisible());
        EXPECT_EQ(card()->title()->text(), c.title);
        EXPECT_EQ(card()->updateButton()->isVisibleTo(card()), c.buttons);
        EXPECT_EQ(card()->laterButton()->isVisibleTo(card()), c.buttons);
        // The label is compared just where the buttons show; for the other statuses the table
        // holds an empty placeholder, not an expected label.
        if (c.buttons) {
            EXPECT_EQ(card()->updateButton()->label(), c.buttonLabel);
        }
        // Notes only while available, three of them at most.
        const std::vector<QString> notes = shownNotes(card());
        if (c.status == UpdateStatus::available) {
            EXPECT_EQ(notes, (std::vector<QString>{QStringLiteral("یک"), QStringLiteral("دو"), QStringLiteral("سه")}));
        } else {
            EXPECT_TRUE(notes.empty());
        }
    }
    // The same status without notes must leave no line showing, so unused lines have to be hidden
    // and not merely left out of the update.
    stage(UpdateStatus::available);
    EXPECT_TRUE(shownNotes(card()).empty());
}

// Both failed checks of the file share one text and a failed install has its own. An HTTP status,
// a failed download and a missing work folder all end in the download text.
TEST_F(UpdateBannerTest, ErrorsAreExplainedByTheirCode)
{
    const QString download = QStringLiteral("دانلود بهروزرسانی ناموفق بود. دوباره امتحان کن.");
    const QString invalid = QStringLiteral("فایل بهروزرسانی معتبر نبود و نصب نشد. بعداً دوباره امتحان کن.");
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("bad-signature"), invalid},
        {QStringLiteral("bad-hash"), invalid},
        {QStringLiteral("install-failed"),
         QStringLiteral("نصب نسخهٔ تازه شروع نشد. دوباره امتحان کن؛ اگر نشد، گزارشش در پوشهٔ ProgramData\\Tavrin Brax است.")},
        {QStringLiteral("http 503"), download},
        {QStringLiteral("download-failed"), download},
        {QStringLiteral("no-work-dir"), download},
    };
    for (const auto &[err, text] : cases) {
        stage(UpdateStatus::error, {}, err);
        EXPECT_EQ(card()->explanation()->text(), text) << err.toStdString();
        EXPECT_TRUE(card()->explanation()->isVisibleTo(card()));
    }
    // Leaving the error state must hide the explanation again, otherwise the last error would
    // stand under an ordinary offer.
    stage(UpdateStatus::available);
    EXPECT_FALSE(card()->explanation()->isVisibleTo(card()));
}

TEST_F(UpdateBannerTest, TheProgressGlidesToItsValueAndShowsTheRoundedPercent)
{
    stage(UpdateStatus::downloading, {}, QString(), 0.456);
    ProgressLine *bar = card()->progressBar();
    EXPECT_TRUE(bar->isVisibleTo(card()));
    // value() is the target and jumps at once; shownValue() is what is drawn and is still behind,
    // as no event loop has run since stage(). The percent follows the target: 0.456 is 45.6,
    // rounded to 46.
    EXPECT_DOUBLE_EQ(bar->value(), 0.456);
    EXPECT_LT(bar->shownValue(), 0.456);
    EXPECT_EQ(card()->percent()->text(), QStringLiteral("۴۶٪"));
    // The glide runs on the bar's own clock, which settle() does not touch, so the test waits up
    // to two seconds. The exact comparison requires the glide to end on the target itself, not
    // just near it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->shownValue() == 0.456; }, 2000));
}

TEST_F(UpdateBannerTest, LaterSlidesTheCardOutUntilTheStateChanges)
{
    stage(UpdateStatus::available);
    EXPECT_TRUE(banner->isShowing());
    EXPECT_EQ(banner->animation()->duration(), 450);
    settle();
    // In place, 20 px from the left and bottom edges.
    EXPECT_EQ(card()->geometry().left(), 20);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: in a window 800 high
    // the card's last row is 779 and its edge 780.
    EXPECT_EQ(card()->geometry().bottom() + 1, host.window.height() - 20);

    QTest::mouseClick(card()->laterButton(), Qt::LeftButton, {}, card()->laterButton()->rect().center());
    EXPECT_TRUE(updater.dismissed());
    EXPECT_FALSE(banner->isShowing());
    EXPECT_TRUE(card()->isVisible()) << "still leaving";
    // The way out must also end at motionMs, so it counts time upwards like the way in; an
    // animation merely run backwards would be put at its start here.
    settle();
    EXPECT_FALSE(card()->isVisible());
    // Setting the status it already has is no change, so the dismissal holds.
    updater.setStatus(UpdateStatus::available);
    EXPECT_FALSE(card()->isVisible());
}

TEST_F(UpdateBannerTest, TheCardComesFromBelowLeftWithAnOvershootAndLeavesTheSameWay)
{
    stage(UpdateStatus::available);
    QVariantAnimation *anim = banner->animation();
    const QSizeF size = card()->size();
    anim->setCurrentTime(0);
    // The start is relative to the card's size: a card of 400 by 200 would begin 60 px to the left
    // and 50 px below its place, fully transparent.
    EXPECT_NEAR(banner->motion().offset().x(), -0.15 * size.width(), 0.01);
    EXPECT_NEAR(banner->motion().offset().y(), 0.25 * size.height(), 0.01);
    EXPECT_NEAR(banner->motion().opacity(), 0, 1e-9);
    // Ease-out-back passes its place before it settles.
    bool overshot = false;
    // Samples the motion every 10 ms. A positive x means the card has gone past its place to the
    // right. With 450 ms the last sample falls exactly on the end, which the two checks after the
    // loop rely on.
    for (int ms = 0; ms <= UpdateBanner::motionMs; ms += 10) {
        anim->setCurrentTime(ms);
        overshot = overshot || banner->motion().offset().x() > 0.01;
    }
    EXPECT_TRUE(overshot);
    EXPECT_NEAR(banner->motion().offset().x(), 0, 1e-9);
    EXPECT_NEAR(banner->motion().opacity(), 1, 1e-9);

    updater.dismiss();
    // Halfway through the 450 ms just the direction is checked: left, below and partly faded,
    // without tying the test to the exact curve.
    anim->setCurrentTime(225);
    EXPECT_LT(banner->motion().offset().x(), 0);
    EXPECT_GT(banner->motion().offset().y(), 0);
    EXPECT_LT(banner->motion().opacity(), 1);
}

TEST_F(UpdateBannerTest, ACheckHidesTheCardWhileItRuns)
{
    stage(UpdateStatus::available);
    settle();
    updater.setStatus(UpdateStatus::checking);
    EXPECT_FALSE(banner->isShowing());
    settle();
    EXPECT_FALSE(card()->isVisible());
    // Unlike a dismissal, a check hides the card just for its duration: the same offer returns,
    // and the card is visible from the start of its motion.
    updater.setStatus(UpdateStatus::available);
    EXPECT_TRUE(banner->isShowing());
    EXPECT_TRUE(card()->isVisible());
}

TEST_F(UpdateBannerTest, TheUpdateButtonRunsTheGivenAction)
{
    stage(UpdateStatus::error, {}, QStringLiteral("bad-hash"));
    // The click needs the card in its final place. The count must be exactly 1, so an action
    // connected twice would fail too.
    settle();
    QTest::mouseClick(card()->updateButton(), Qt::LeftButton, {}, card()->updateButton()->rect().center());
    EXPECT_EQ(actions, 1);
}
