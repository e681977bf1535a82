#include "features/shell/live_panel.h"

#include "core/endpoints.h"
#include "core/floor_controller.h"
#include "core/live_sync.h"
#include "features/common/app_dialog.h"
#include "features/common/pill.h"
#include "features/common/text_format.h"
#include "support/kit_host.h"
#include "tests/core/cloud_fixture.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/kit_switch.h"
#include "ui/kit/text_view.h"
#include "ui/kit/toast.h"
#include "ui/kit/toast_view.h"

#include <QDesktopServices>
#include <QTest>
#include <QVBoxLayout>

namespace {

using json = nlohmann::json;

// Stands in for the browser. QDesktopServices calls the handler by slot name through the
// meta-object, so this class needs Q_OBJECT, a slot taking a QUrl, and the moc include at the end.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls.append(url); }
};

// The panel is owned by the window's layout parent, so the fixture keeps a plain pointer that is
// valid until the host is reset.
class LivePanelTest : public CloudTest
{
protected:
    void SetUp() override
    {
        // Goes first, because the lines below dereference the store, api, preferences and session
        // of the base fixture.
        CloudTest::SetUp();
        floor = std::make_unique<FloorController>(*store);
        // One large value for all five timings keeps periodic work out of a test's short run, so
        // traffic happens when publish(), poll() or a click asks for it.
        const int off = 3600000;
        live = std::make_unique<LiveSync>(*api, *floor, gamenetId, QStringLiteral("id"), *prefs, *session, nullptr,
                                          LiveSyncTimings{off, off, off, off, off});
        host = std::make_unique<KitHost>(ThemeId::braxDark, QSize(1280, 800));
        auto *column = new QVBoxLayout(&host->window);
        panel = new LivePanel(*live, gamenetId, u("آرنا"));
        column->addWidget(panel);
        column->addStretch(1);
        host->show();
    }

    void TearDown() override
    {
        // The window goes first because its panel refers to the live link, and the link goes
        // before the floor it refers to. Each of the two is disposed before it is destroyed.
        host.reset();
        live->dispose();
        live.reset();
        floor->dispose();
        floor.reset();
    }

    // Sends the live state once and waits for the callback. A failed ASSERT here returns from this
    // helper, not from the test that called it.
    void publish()
    {
        bool done = false;
        live->sendLive([&] { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done; }));
    }

    void poll(const json &bookings)
    {
        standin.setBookings(gamenetId, bookings);
        bool done = false;
        live->refreshBookings([&] { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done; }));
    }

    // Times are offsets in minutes from the test clock, sent as UTC ISO text. A negative start
    // means already running: start -10 with length 70 began ten minutes ago and ends in sixty.
    json booking(int i, qint64 startInMin, qint64 lengthMin, bool confirmed = true, const char *type = "PC")
    {
        return {{"id", "b" + std::to_string(i)},
                {"group", "VIP"},
                {"type", type},
                {"seats", 2},
                {"startsAt", clock.now().addSecs(startInMin * 60).toUTC().toString(Qt::ISODate).toStdString()},
                {"endsAt",
                 clock.now().addSecs((startInMin + lengthMin) * 60).toUTC().toString(Qt::ISODate).toStdString()},
                {"user", "نیما"},
                {"status", confirmed ? "CONFIRMED" : "PENDING"}};
    }

    // Reads the colour through a member pointer from the palette in scope at the panel, so
    // expectations follow the host's theme and hold no fixed colour values.
    QColor role(QColor LauncherPalette::*r) const { return (*PaletteScope::of(panel)).*r; }

    // Presses the centre of the widget, then runs the events the click has queued, so a dialog or
    // a repaint is there when the caller looks.
    static void click(QWidget *w)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QApplication::processEvents();
    }

    static QString toastText()
    {
        ToastView *t = Toast::current();
        return t ? t->message() : QString();
    }

    // Finds the first dialog in the window's child tree, or null. A closed dialog still awaiting
    // deletion would be found too.
    AppDialog *dialog() const { return host->window.findChild<AppDialog *>(); }

    std::unique_ptr<FloorController> floor;
    std::unique_ptr<LiveSync> live;
    std::unique_ptr<KitHost> host;
    LivePanel *panel = nullptr;
};

TEST_F(LivePanelTest, StatusFollowsTheLiveLink)
{
    struct Case
    {
        const char *name;
        bool on;
        bool published;
        qint64 agoSeconds;
        const char *pill;
        QColor LauncherPalette::*pillRole;
        // True when the explanation has to open with the "off" sentence; otherwise it has to name
        // the gamenet in guillemets.
        bool offText;
    };
    // All cases share one send. At 10 s of age the link counts as live and at 70 s as waiting, so
    // the limit lies between them. The last case is 10 s old again, which shows that the switch
    // outranks a recent send.
    const Case cases[] = {
        {"live", true, true, 10, "در حال نمایش در سایت", &LauncherPalette::success, false},
        {"stale", true, true, 70, "در انتظار اتصال", &LauncherPalette::warning, false},
        {"off", false, true, 10, "خاموش", &LauncherPalette::textMuted, true},
    };
    publish();
    const qint64 sentAt = clock.ms();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prefs->setBool(LiveSync::enabledKey, c.on);
        // Set from sentAt and not added to the current time, so ages don't pile up: the clock goes
        // back from 70 s to 10 s for the last case.
        clock.setMs(sentAt + c.agoSeconds * 1000);
        // The preference and the clock were changed behind the panel, so it is told to read them
        // again.
        panel->rebuild();
        EXPECT_EQ(panel->statusPill()->label(), u(c.pill));
        EXPECT_EQ(panel->statusPill()->color(), role(c.pillRole));
        EXPECT_EQ(panel->explanation()->text().startsWith(u("نمایش زنده خاموش است")), c.offText);
        if (!c.offText) {
            EXPECT_TRUE(panel->explanation()->text().contains(u("«آرنا»")));
        }
    }
}

TEST_F(LivePanelTest, TheSwitchMovesOnlyWhenTheSiteAgreed)
{
    poll(json::array());
    ASSERT_TRUE(panel->reservationSwitch()->isChecked());
    // Scripts a refusal with the server's own message. The toast has to repeat that text, and the
    // switch has to stay on because the site did not agree.
    standin.http().script("POST", QStringLiteral("/brax/reservation-enabled"),
                          HttpResponse::json(403, {{"message", "دسترسی نداری"}}));
    click(panel->reservationSwitch());
    ASSERT_TRUE(spinUntil([&] { return !toastText().isEmpty(); }));
    EXPECT_EQ(toastText(), u("دسترسی نداری"));
    EXPECT_EQ(Toast::current()->kind(), ToastKind::error);
    EXPECT_TRUE(panel->reservationSwitch()->isChecked());

    click(panel->reservationSwitch());
    EXPECT_TRUE(panel->reservationSwitch()->isChecked()); // not before the answer
    ASSERT_TRUE(spinUntil([&] { return !panel->reservationSwitch()->isChecked(); }));
    EXPECT_FALSE(standin.reservationEnabled(gamenetId));
    EXPECT_EQ(panel->reservationLine()->text(), u("بسته است؛ مشتریها در سایت دکمهٔ رزرو نمیبینند"));
}

TEST_F(LivePanelTest, ListsSixBookingsAndCountsAllThatAreSoon)
{
    // Before the first poll the panel says it is loading, which has to differ from the text for an
    // empty list at the end.
    EXPECT_EQ(panel->listNote()->text(), u("در حال دریافت…"));
    EXPECT_TRUE(panel->listNote()->isVisible());
    EXPECT_FALSE(panel->soonPill()->isVisible());

    // Ten bookings in all. Numbers 2 to 9 start in 20 to 90 minutes, so with the running one and
    // number 1 the pill counts ten while the list stops at six.
    json list = json::array();
    list.push_back(booking(0, -10, 70));            // running
    // Starts at the same minute as booking 2. The second row is expected to be this pending one,
    // so equal starts have to keep the order in which they were sent.
    list.push_back(booking(1, 20, 60, false, "CONSOLE"));
    for (int i = 2; i < 10; ++i)
        list.push_back(booking(i, 10 * i, 60));    // all within 2 h
    poll(list);
    ASSERT_EQ(panel->rows().size(), 6u);
    EXPECT_FALSE(panel->listNote()->isVisible());
    EXPECT_TRUE(panel->soonPill()->isVisible());
    EXPECT_EQ(panel->soonPill()->label(), u("۱۰ رزرو در ۲ ساعت آینده"));

    // Gathers the labels of all pills below a row. Comparing whole lists makes an extra pill fail
    // as well as a missing one.
    const auto pillsOf = [](QWidget *row) {
        QStringList labels;
        for (const Pill *p : row->findChildren<Pill *>())
            labels << p->label();
        return labels;
    };
    EXPECT_EQ(pillsOf(panel->rows()[0]), QStringList{u("الان")});
    EXPECT_EQ(pillsOf(panel->rows()[1]), QStringList{u("منتظر بیعانه")});
    EXPECT_TRUE(pillsOf(panel->rows()[2]).isEmpty());
    const TextView *who = panel->rows()[1]->findChild<TextView *>(QStringLiteral("who"));
    EXPECT_EQ(who->text(), u("نیما، ۲ دستگاه VIP"));
    const TextView *when = panel->rows()[0]->findChild<TextView *>(QStringLiteral("when"));
    // Rebuilds the times of booking 0 from the same clock: 600 s ago, lasting 70 minutes.
    const QDateTime start = clock.now().addSecs(-600);
    EXPECT_EQ(when->text(), formatJalaliDate(start) + u(" ") + formatHm(start) + u(" تا ") +
                                formatHm(start.addSecs(70 * 60)));

    // An empty answer has to clear the rows and bring the note back with its "nothing ahead" text.
    poll(json::array());
    EXPECT_TRUE(panel->rows().empty());
    EXPECT_EQ(panel->listNote()->text(), u("رزرو در پیشرو نیست."));
}

TEST_F(LivePanelTest, SyncAsksFirstAndToastsTheOutcome)
{
    // Cancelled: no request.
    click(panel->syncButton());
    ASSERT_NE(dialog(), nullptr);
    click(dialog()->findChild<QWidget *>(QStringLiteral("cancel")));
    QApplication::processEvents();
    EXPECT_EQ(requests("POST", "/brax/sync-groups"), 0);

    struct Case
    {
        const char *name;
        bool withGroup;
        const char *toast;
        ToastKind kind;
    };
    const Case cases[] = {
        {"nothing to push", false, "اول گروه دستگاه بساز و برایش تعرفه بگذار", ToastKind::error},
        {"pushed", true, "۱ گروه با صفحهٔ گیمنت همگام شد", ToastKind::success},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The group gets a rate and a device, and the floor is reloaded so that the sync sees what
        // was written to the store.
        if (c.withGroup) {
            const qint64 g = store->saveGroup(QStringLiteral("PC"), DeviceKind::pc, hourly(), 0);
            store->saveDevice(u("PC 1"), DeviceKind::pc, g);
            floor->reload();
        }
        // Removes dialogs left from earlier clicks; dialog() returns the first match and could
        // otherwise hand back an old one.
        while (AppDialog *old = dialog())
            delete old;
        click(panel->syncButton());
        ASSERT_NE(dialog(), nullptr);
        click(dialog()->findChild<QWidget *>(QStringLiteral("confirm")));
        // Waits for the exact text, since the toast of the previous case may still be on screen.
        ASSERT_TRUE(spinUntil([&] { return toastText() == u(c.toast); }));
        EXPECT_EQ(Toast::current()->kind(), c.kind);
    }
    // One request over the whole test: the cancelled dialog and the case without a group sent
    // none.
    EXPECT_EQ(requests("POST", "/brax/sync-groups"), 1);
}

TEST_F(LivePanelTest, OpensTheGamenetsPageAndPollsOnRefresh)
{
    UrlCatcher catcher;
    // Both schemes are caught because the base address comes from configuration. They are released
    // while the catcher still exists, so no handler is left pointing at a local object.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    click(panel->openButton());
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toString(QUrl::FullyEncoded), siteBaseUrl() + QStringLiteral("/gamenets/demo-gamenet"));

    // An id with Persian letters, a space and a slash has to be percent-encoded as UTF-8. The
    // slash becomes %2F, which keeps the id a single path segment.
    LivePanel odd(*live, u("گیم نت/۱"), u("x"));
    EXPECT_EQ(odd.pageUrl(), siteBaseUrl() + QStringLiteral("/gamenets/%DA%AF%DB%8C%D9%85%20%D9%86%D8%AA%2F%DB%B1"));

    standin.setBookings(gamenetId, json::array({booking(1, 30, 60)}));
    click(panel->refreshButton());
    ASSERT_TRUE(spinUntil([&] { return panel->rows().size() == 1; }));
}

} // namespace

#include "live_panel_test.moc"
