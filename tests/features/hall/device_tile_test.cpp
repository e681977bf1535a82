/*
 * Checks how a device tile turns a device, its session and a moment in time into state, texts,
 * colours and border. The first group feeds the tile by hand at a fixed time, so its clocks and
 * amounts are exact; the second connects it to a floor controller and lets that controller's ticks
 * move it. Changes of look are animated, so the tests set the animation's time themselves instead
 * of waiting for it.
 */
#include "features/hall/device_tile.h"

#include "core/theme_controller.h"
#include "ui/kit/palette_scope.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Stands for "now" in the hand-fed tests; starts and pauses are counted from it, so the computer's
// clock plays no part.
const QDateTime t0(QDate(2026, 12, 17), QTime(20, 0), QTimeZone("Asia/Tehran"));

// Starts the session the given seconds before t0, so the time played at t0 is exactly that. No
// limit means the clock counts up.
SessionRow sessionPlayed(qint64 seconds, std::optional<qint64> limitMinutes, qint64 items = 0)
{
    SessionRow s;
    s.id = 7;
    // Matches the id that device() gives, so the session belongs to the tile's device.
    s.deviceId = 1;
    s.tariff.mode = TariffMode::hourly;
    s.tariff.ratePerHour = 60000;
    // Time is charged in steps of 15 minutes, so an amount is exact only for times that are
    // multiples of it.
    s.tariff.roundMinutes = 15;
    s.startedAt = t0.addSecs(-seconds);
    s.limitMinutes = limitMinutes;
    s.itemsTotal = items;
    return s;
}

Device device(bool maintenance = false, std::optional<QString> note = std::nullopt)
{
    Device d;
    d.id = 1;
    d.name = QStringLiteral("کامپیوتر ۱");
    d.kind = DeviceKind::pc;
    d.maintenance = maintenance;
    d.note = note;
    return d;
}

class DeviceTileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Right to left puts the start of a row at the right edge, which the tooltip scan below
        // depends on.
        host.setLayoutDirection(Qt::RightToLeft);
        scope.attach(&host);
        host.resize(260, 200);
        tile = new DeviceTile(&host);
        // The tile covers x 50 to 206 and y 40 to 152 of the 260 × 200 host. The free margin
        // leaves room for its glow, and the pixel test counts from these numbers.
        tile->setGeometry(50, 40, 156, 112);
    }

    // Moves the look animation to its end after the three values are set, so look() gives the
    // final colours and widths. Without that a check could meet a blend of the previous state and
    // the new one.
    void show(const Device &d, const std::optional<SessionRow> &s, const QDateTime &now = t0)
    {
        tile->setDevice(d);
        tile->setSession(s);
        tile->setNow(now);
        tile->lookAnimation()->setCurrentTime(DeviceTile::lookMs);
    }

    const LauncherPalette &pal() const { return *scope.palette(); }

    // The order of these members matters: the scope points at the controller, and the host comes
    // last so that it and its child tile are destroyed first, while scope and controller still
    // exist.
    ThemeController controller{nullptr};
    PaletteScope scope{&controller};
    QWidget host;
    DeviceTile *tile = nullptr;
};

} // namespace

TEST_F(DeviceTileTest, StatesTextsColoursAndIcons)
{
    // The colour is kept as a pointer to a palette member and looked up at the check, so the table
    // names a role and holds no fixed colour.
    struct Case
    {
        const char *name;
        Device device;
        std::optional<SessionRow> session;
        DeviceState state;
        QString label;
        QColor LauncherPalette::*role;
        const char *icon;
        QString idle;   // without a session
        QString clock;  // with one
        bool alert;
    };
    // Worked times: 3725 s played is 1:02:05; 90 min less 1800 s leaves 3600 s, or 1:00:00; 60 min
    // less 3400 s leaves 200 s, or 3:20, which is already a warning. At 3700 s the limit of 3600 s
    // has passed and the clock shows the whole 1:01:40 played, not the 100 s over. An empty repair
    // note gives the same standard text as none would need, not a blank line.
    const std::vector<Case> cases = {
        {"free", device(), std::nullopt, DeviceState::free, QStringLiteral("آزاد"), &LauncherPalette::success,
         "check_circle", QStringLiteral("برای شروع کلیک کن"), {}, false},
        {"repair without note", device(true, QString()), std::nullopt, DeviceState::maintenance,
         QStringLiteral("تعمیر"), &LauncherPalette::textMuted, "build_circle", QStringLiteral("در حال تعمیر"), {},
         false},
        {"repair with note", device(true, QStringLiteral("فن خراب است")), std::nullopt, DeviceState::maintenance,
         QStringLiteral("تعمیر"), &LauncherPalette::textMuted, "build_circle", QStringLiteral("فن خراب است"), {},
         false},
        {"unlimited counts up", device(), sessionPlayed(3725, std::nullopt), DeviceState::busy,
         QStringLiteral("در حال بازی"), &LauncherPalette::accent, "sports_esports", {},
         QStringLiteral("۰۱:۰۲:۰۵"), false},
        {"limited counts down", device(), sessionPlayed(1800, 90), DeviceState::busy, QStringLiteral("در حال بازی"),
         &LauncherPalette::accent, "sports_esports", {}, QStringLiteral("۰۱:۰۰:۰۰"), false},
        {"200 s left", device(), sessionPlayed(3400, 60), DeviceState::warning, QStringLiteral("رو به پایان"),
         &LauncherPalette::warning, "hourglass_bottom", {}, QStringLiteral("۰۰:۰۳:۲۰"), true},
        {"past the limit shows the time played", device(), sessionPlayed(3700, 60), DeviceState::overtime,
         QStringLiteral("زمان تمام شد"), &LauncherPalette::danger, "alarm_on", {}, QStringLiteral("۰۱:۰۱:۴۰"),
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        show(c.device, c.session);
        EXPECT_EQ(tile->state(), c.state);
        EXPECT_EQ(tile->stateLabel(), c.label);
        EXPECT_EQ(tile->stateColor(), pal().*c.role);
        EXPECT_EQ(DeviceTile::stateIcon(tile->state()), QLatin1String(c.icon));
        EXPECT_EQ(tile->isAlert(), c.alert);
        // Clock and amount belong to a session and the idle text to a tile without one, so each
        // branch checks only what its state shows.
        if (c.session) {
            EXPECT_EQ(tile->clockText(), c.clock);
        } else {
            EXPECT_EQ(tile->idleText(), c.idle);
            EXPECT_TRUE(tile->clockText().isEmpty());
            EXPECT_TRUE(tile->amountText().isEmpty());
        }
        // The card's decoration follows the state and its alert.
        const QColor colour = pal().*c.role;
        const DeviceTile::Look look = tile->look();
        EXPECT_EQ(look.fillStart, PaletteColor::withOpacity(colour, 0.22));
        EXPECT_EQ(look.border, PaletteColor::withOpacity(colour, c.alert ? 0.95 : 0.55));
        // An alert raises border width, shadow and blur together; the fill above is the same with
        // or without it.
        EXPECT_DOUBLE_EQ(look.borderWidth, c.alert ? 2.0 : 1.2);
        EXPECT_EQ(look.shadow, PaletteColor::withOpacity(colour, c.alert ? 0.40 : 0.18));
        EXPECT_DOUBLE_EQ(look.shadowBlur, c.alert ? 22.0 : 14.0);
    }
}

TEST_F(DeviceTileTest, AmountIsTimeAndItemsAtNow)
{
    // One hour at 60000 plus items of 12500 makes 72500. The 60 minutes are already a multiple of
    // 15, so rounding adds nothing.
    show(device(), sessionPlayed(3600, std::nullopt, 12500));
    EXPECT_EQ(tile->amountText(), QStringLiteral("۷۲٬۵۰۰ تومان"));
}

TEST_F(DeviceTileTest, ClocksMoveWithTheTick)
{
    // 100 s played is 1:40, and five seconds later 1:45. With a limit the same five seconds go the
    // other way, from 30:00 left to 29:55.
    show(device(), sessionPlayed(100, std::nullopt));
    EXPECT_EQ(tile->clockText(), QStringLiteral("۰۰:۰۱:۴۰"));
    tile->setNow(t0.addSecs(5));
    EXPECT_EQ(tile->clockText(), QStringLiteral("۰۰:۰۱:۴۵"));

    show(device(), sessionPlayed(1800, 60));
    tile->setNow(t0.addSecs(5));
    EXPECT_EQ(tile->clockText(), QStringLiteral("۰۰:۲۹:۵۵"));

    // A paused session's clock stands still.
    SessionRow paused = sessionPlayed(1800, 60);
    paused.status = SessionStatus::paused;
    // The pause begins at t0, with 1800 s of the 3600 s used. Time after it does not count, so 30
    // s later there are still 30:00 left.
    paused.pausedAt = t0;
    show(device(), paused);
    EXPECT_EQ(tile->state(), DeviceState::paused);
    EXPECT_EQ(tile->stateColor(), pal().warning);
    EXPECT_EQ(DeviceTile::stateIcon(tile->state()), QStringLiteral("pause_circle"));
    const QString still = tile->clockText();
    tile->setNow(t0.addSecs(30));
    EXPECT_EQ(tile->clockText(), still);
    EXPECT_EQ(still, QStringLiteral("۰۰:۳۰:۰۰"));
}

TEST_F(DeviceTileTest, WarningTurnsIntoOvertimeWithAnimatedLook)
{
    // Data given before the tile is shown stands at once.
    tile->setSession(sessionPlayed(3400, 60));
    // The host is not shown yet, and there is nothing to animate for a viewer.
    EXPECT_NE(tile->lookAnimation()->state(), QAbstractAnimation::Running);

    show(device(), sessionPlayed(3400, 60));
    ASSERT_EQ(tile->state(), DeviceState::warning);
    // 3400 s and 200 s make exactly the 3600 s of the limit, and reaching it already counts as
    // overtime. The clock changes from time left to time played at that moment, so it reads
    // 1:00:00 and not zero.
    tile->setNow(t0.addSecs(200));
    EXPECT_EQ(tile->state(), DeviceState::overtime);
    EXPECT_EQ(tile->clockText(), QStringLiteral("۰۱:۰۰:۰۰"));
    tile->setNow(t0.addSecs(205));
    EXPECT_EQ(tile->clockText(), QStringLiteral("۰۱:۰۰:۰۵"));

    // free -> warning on screen: the border thickens over 220 ms.
    host.show();
    show(device(), std::nullopt);
    // The tile is on screen now and settled in the free look, so the new state starts the
    // animation.
    tile->setSession(sessionPlayed(3400, 60));
    QVariantAnimation *anim = tile->lookAnimation();
    EXPECT_EQ(anim->state(), QAbstractAnimation::Running);
    EXPECT_EQ(anim->duration(), 220);
    // Halfway through the 220 ms the border is halfway between 1.2 and 2.0, which is 1.6. Setting
    // the time by hand makes the value repeatable; the small tolerance covers floating-point
    // blending.
    anim->setCurrentTime(110);
    EXPECT_NEAR(tile->look().borderWidth, 1.6, 1e-9);
    anim->setCurrentTime(220);
    EXPECT_DOUBLE_EQ(tile->look().borderWidth, 2.0);

    // The clock tick alone starts no animation while the state stays.
    show(device(), sessionPlayed(100, std::nullopt));
    // Stopped first, so an animation found running after the tick could only have been started by
    // that tick.
    tile->lookAnimation()->stop();
    tile->setNow(t0.addSecs(1));
    EXPECT_NE(tile->lookAnimation()->state(), QAbstractAnimation::Running);
}

TEST_F(DeviceTileTest, AgentAndHealthIconsWithTooltips)
{
    show(device(), std::nullopt);
    tile->setAgentConnected(true);
    tile->setHealthAlert(QStringLiteral("دمای پردازنده بالا است"));
    EXPECT_TRUE(tile->showsAgent());
    EXPECT_TRUE(tile->showsHealthAlert());

    // Scan the first row from right to left: the name, then the warning
    // triangle, then the network icon at the end edge.
    int alertX = -1;
    int agentX = -1;
    for (int x = tile->width() - 1; x >= 0; --x) {
        // The half pixel aims at the middle of each column. The height is 20.2, inside the first
        // row, and the row's icons have to stay at that height for the scan to find them.
        const QString tip = tile->tooltipAt(QPointF(x + 0.5, 10 + 1.2 + 9));
        if (tip == QStringLiteral("هشدار سلامت: دمای پردازنده بالا است") && alertX < 0)
            alertX = x;
        if (tip == QStringLiteral("ایجنت متصل است") && agentX < 0)
            agentX = x;
    }
    ASSERT_GE(alertX, 0);
    ASSERT_GE(agentX, 0);
    // A larger x is further right, so the triangle comes before the network icon in reading order.
    EXPECT_GT(alertX, agentX);
    EXPECT_TRUE(tile->tooltipAt(QPointF(tile->width() - 30, 20)).isEmpty());

    tile->setAgentConnected(false);
    // An empty text takes the health alert away. The scan below then crosses the full width, so a
    // tooltip left behind at either place would be found.
    tile->setHealthAlert(QString());
    for (int x = 0; x < tile->width(); ++x)
        EXPECT_TRUE(tile->tooltipAt(QPointF(x + 0.5, 21)).isEmpty());
}

TEST_F(DeviceTileTest, LightPaletteFillAndKindIcons)
{
    controller.setTheme(ThemeId::braxLight);
    // The palette blends from the old theme to the new one. Moving the blend to its end makes
    // pal() give the pure light colours that the next check compares with.
    scope.blendAnimation()->setCurrentTime(PaletteScope::blendMs);
    show(device(), std::nullopt);
    // The light theme fills with an opacity of 0.16, where the dark one above uses 0.22.
    EXPECT_EQ(tile->look().fillStart, PaletteColor::withOpacity(pal().success, 0.16));
    EXPECT_EQ(DeviceTile::kindIcon(DeviceKind::pc), QStringLiteral("desktop_windows"));
    EXPECT_EQ(DeviceTile::kindIcon(DeviceKind::console), QStringLiteral("videogame_asset"));
    EXPECT_EQ(DeviceTile::kindIcon(DeviceKind::other), QStringLiteral("devices_other"));
}

TEST_F(DeviceTileTest, DrawsBorderAndGlowInTheStateColour)
{
    show(device(), sessionPlayed(3700, 60)); // overtime
    host.show();
    QCoreApplication::processEvents();
    // The pixels below are addressed in the host's own coordinates, which match the image as long
    // as one logical pixel is one image pixel.
    const QImage img = host.grab().toImage();
    // Middle of the left border (2 px of danger at 95 %).
    const QColor border = img.pixelColor(50, 40 + 56);
    // Limits instead of an exact colour, since the border is partly transparent and mixes with
    // what lies under it.
    EXPECT_GT(border.red(), 200);
    EXPECT_LT(border.green(), 140);
    // Just outside the card the red glow tints the background.
    const QColor glow = img.pixelColor(50 - 6, 40 + 56);
    const QColor bg = img.pixelColor(2, 2);
    // The first sample lies 6 px left of the card and the second in the far corner, out of the
    // glow's reach. Comparing the two keeps the check independent of the background colour.
    EXPECT_GT(glow.red(), bg.red() + 10);
}

// ---- fed by the floor controller ----

#include "core/floor_controller.h"
#include "core/hall_fixture.h"

namespace {

class DeviceTileOnFloorTest : public HallTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, as the tariff, the device and the store used below come
        // from the hall fixture.
        HallTest::SetUp();
        host.setLayoutDirection(Qt::RightToLeft);
        scope.attach(&host);
        host.resize(260, 200);
        tariffId = hourly(60000, {}, 15);
        pc = addDevice(QStringLiteral("کامپیوتر ۱"));
        // Built after the device is added, because deviceRow() looks for it in the controller's
        // list before any tick.
        floor = std::make_unique<FloorController>(*store);
    }

    // Throws when the device is missing, since a returned reference has no way to say "none".
    const Device &deviceRow() const
    {
        for (const Device &d : floor->devices())
            if (d.id == pc)
                return d;
        throw std::runtime_error("no device");
    }

    ThemeController controller{nullptr};
    PaletteScope scope{&controller};
    QWidget host;
    qint64 tariffId = 0;
    qint64 pc = 0;
    std::unique_ptr<FloorController> floor;
};

} // namespace

TEST_F(DeviceTileOnFloorTest, ReadsSessionFlagsAndClockFromTheController)
{
    // No setSession or setNow follows in this test: the tile takes both from the controller it is
    // given.
    auto *tile = new DeviceTile(floor.get(), deviceRow(), &host);
    EXPECT_EQ(tile->state(), DeviceState::free);
    EXPECT_EQ(tile->idleText(), QStringLiteral("برای شروع کلیک کن"));

    // A session with a 60-minute limit started through the controller.
    ASSERT_FALSE(floor->run([&] { store->startSession(std::nullopt, pc, 60, tariff(tariffId)); }));
    // run() gives back something that tests false on success, and the tile has changed by the time
    // it returns, without a tick.
    EXPECT_EQ(tile->state(), DeviceState::busy);
    EXPECT_EQ(tile->clockText(), QStringLiteral("۰۱:۰۰:۰۰"));

    // Each tick of the controller's clock moves it.
    clock.advanceSeconds(3400);
    // Moving the test clock alone changes nothing on the tile; the tick makes the controller pass
    // the new time on. 3600 s less 3400 s leaves the 200 s shown as 3:20.
    floor->tick();
    EXPECT_EQ(tile->state(), DeviceState::warning);
    EXPECT_EQ(tile->clockText(), QStringLiteral("۰۰:۰۳:۲۰"));
    // Makes 3601 s in all, one second past the limit.
    clock.advanceSeconds(201);
    floor->tick();
    EXPECT_EQ(tile->state(), DeviceState::overtime);
    EXPECT_EQ(tile->clockText(), QStringLiteral("۰۱:۰۰:۰۱"));
    // 3601 s is just over 60 minutes and rounds up to the next step of 15, so 75 minutes are
    // charged: 75 × 1000 = 75000.
    EXPECT_EQ(tile->amountText(), QStringLiteral("۷۵٬۰۰۰ تومان"));

    // The agent link's flags are read on the next tick.
    floor->setOnlineDevices({pc});
    floor->setDeviceAlerts({{pc, QStringLiteral("دمای پردازنده بالا است")}});
    floor->tick();
    EXPECT_TRUE(tile->showsAgent());
    EXPECT_TRUE(tile->showsHealthAlert());
}
