/*
 * Checks the TV's settings, seat status and notice order as plain logic, without a window.
 * Settings go through a real store in a temporary folder, so both the stored keys and the values
 * read back are tested. Status and notices take the current time as an argument, which lets the
 * tables place each case exactly on a limit. Many tests are tables of named cases, and a failing
 * row reports its name.
 */
#include "core/iso/npc_settings.h"
#include "core/models.h"
#include "core/store.h"
#include "core/tv_notice.h"
#include "features/tv/notice_book.h"
#include "features/tv/tv_settings.h"
#include "features/tv/tv_status.h"

#include "core/launcher_palette.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// The folder is declared first because the store's file lies in it. Members are destroyed in
// reverse order, so the store goes before the folder is removed.
struct MetaStore
{
    QTemporaryDir dir;
    std::unique_ptr<BraxStore> store = BraxStore::openFile(dir.filePath(QStringLiteral("brax-tv.db")));
};

} // namespace

TEST(TvSettings, EmptyDatabaseGivesDefaults)
{
    MetaStore ms;
    // An absent key must mean its default, so a database nobody has configured equals a
    // default-built value.
    EXPECT_EQ(TvSettings::load(*ms.store), TvSettings());
    const TvSettings s = TvSettings::load(*ms.store);
    EXPECT_TRUE(s.message.isEmpty());
    EXPECT_TRUE(s.rotate && s.showGames && s.guests && s.city);
}

TEST(TvSettings, OnlyZeroSwitchesAFlagOff)
{
    struct Case
    {
        const char *stored;
        bool on;
    };
    // The match is exact: " 0" with a space, "00" and even "false" leave the flag on, and so does
    // an empty value.
    const Case cases[] = {{"0", false}, {"1", true}, {"false", true}, {"no", true}, {"", true}, {" 0", true}, {"00", true}};
    const char *keys[] = {"tv.rotate", "tv.games", "npc.on", "tv.city"};
    for (const char *key : keys) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(key) + " = '" + c.stored + "'");
            // A new store for each pair keeps the other three keys absent, so only the key under
            // test can switch something off.
            MetaStore ms;
            ms.store->setMeta(QString::fromLatin1(key), QString::fromLatin1(c.stored));
            const TvSettings s = TvSettings::load(*ms.store);
            // The order must match keys, since the loop below pairs them by index. The flags whose
            // key was not written must stay on, which would expose a key read into the wrong
            // field.
            const bool values[] = {s.rotate, s.showGames, s.guests, s.city};
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(values[k], std::string(keys[k]) == key ? c.on : true) << keys[k];
        }
    }
}

TEST(TvSettings, SavesEveryKeyAndCutsTheMessage)
{
    MetaStore ms;
    QString longMessage;
    // The letters cycle, so a cut at another place gives another text. Index 199 is the last one
    // kept: 199 % 26 = 17, the letter r.
    for (int i = 0; i < 250; ++i)
        longMessage += QChar(u'a' + i % 26);
    // The flags alternate (rotate off, games on, guests off, city on), so swapping two neighbours
    // would show in the keys below.
    const TvSettings s{longMessage, false, true, false, true};
    TvSettings::save(s, *ms.store);
    // The raw keys are checked and not just a reload, because a save and a load with the same
    // wrong key would still agree with each other.
    EXPECT_EQ(*ms.store->getMeta(QStringLiteral("tv.message")), longMessage.left(200));
    EXPECT_EQ(*ms.store->getMeta(QStringLiteral("tv.rotate")), u8("0"));
    EXPECT_EQ(*ms.store->getMeta(QStringLiteral("tv.games")), u8("1"));
    EXPECT_EQ(*ms.store->getMeta(QStringLiteral("npc.on")), u8("0"));
    EXPECT_EQ(*ms.store->getMeta(QStringLiteral("tv.city")), u8("1"));
    EXPECT_EQ(TvSettings::load(*ms.store).message, longMessage.left(200));
    // One switch serves the floor view's guests too.
    EXPECT_FALSE(NpcSettings::load(*ms.store).on);

    // A cut never splits a surrogate pair.
    const QString pairAcross = QString(199, QLatin1Char('x')) + u8("😀");
    TvSettings::save(TvSettings{}.copyWith({.message = pairAcross}), *ms.store);
    EXPECT_EQ(TvSettings::load(*ms.store).message, QString(199, QLatin1Char('x')));
}

TEST(TvSettings, CopyWithReplacesOnlyGivenFields)
{
    const TvSettings base{u8("سلام"), true, true, true, true};
    EXPECT_EQ(base.copyWith({}), base);
    EXPECT_EQ(base.copyWith({.rotate = false}), (TvSettings{u8("سلام"), false, true, true, true}));
    // A field that is given but empty counts as given: the message is cleared here, while in the
    // two lines above the field is left out and the old text stays.
    EXPECT_EQ(base.copyWith({.message = QString(), .city = false}), (TvSettings{QString(), true, true, true, false}));
}

TEST(TvStatus, OfADeviceAndItsSession)
{
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1765000000000);
    const auto limited = [&](qint64 minutes) {
        SessionRow s;
        s.startedAt = start;
        s.limitMinutes = minutes;
        return s;
    };
    SessionRow open;
    open.startedAt = start;
    SessionRow paused = limited(30);
    paused.status = SessionStatus::paused;
    // The limit is 30 minutes, or 1800 s, and the pause began at 1795 s. The case below looks at
    // 1900 s, past the limit by the clock, and still expects paused.
    paused.pausedAt = start.addSecs(1795); // 5 s left, but paused
    const SessionRow tenMinutes = limited(10);
    const SessionRow elevenMinutes = limited(11);

    Device pc;
    Device repair;
    repair.maintenance = true;
    struct Case
    {
        const char *name;
        // Devices and sessions are referred to, not copied, so they must be declared before the
        // table and live as long as it does.
        const Device &device;
        const SessionRow *session;
        qint64 atSecond;
        TvStatus status;
    };
    // Time left is the limit minus the seconds since the start: 11 minutes at 59 s leaves 660 - 59
    // = 601, still playing, and exactly 600 already counts as ending soon. At 0 and below it is
    // playing again, because the session is still open. Maintenance outranks a session.
    const Case cases[] = {
        {"no session", pc, nullptr, 0, TvStatus::free},
        {"maintenance, no session", repair, nullptr, 0, TvStatus::offline},
        {"maintenance with a session", repair, &open, 0, TvStatus::offline},
        {"no limit", pc, &open, 99999, TvStatus::playing},
        {"paused", pc, &paused, 1900, TvStatus::paused},
        {"601 s left", pc, &elevenMinutes, 59, TvStatus::playing},
        {"600 s left", pc, &tenMinutes, 0, TvStatus::endingSoon},
        {"1 s left", pc, &tenMinutes, 599, TvStatus::endingSoon},
        {"0 s left, still open", pc, &tenMinutes, 600, TvStatus::playing},
        {"overtime", pc, &tenMinutes, 900, TvStatus::playing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tvStatusOf(c.device, c.session, start.addSecs(c.atSecond)), c.status);
    }
}

TEST(TvStatus, LabelsNamesAndColours)
{
    const PalettePtr p = LauncherPalette::forTheme(ThemeId::braxDark);
    struct Case
    {
        TvStatus status;
        const char *label;
        const char *name;
        QColor color;
    };
    // Ending soon and paused share the warning colour, so only the label tells these two apart.
    const Case cases[] = {
        {TvStatus::free, "آزاد", "TvStatus.free", p->success},
        {TvStatus::playing, "در حال بازی", "TvStatus.playing", p->accent},
        {TvStatus::endingSoon, "بهزودی آزاد میشود", "TvStatus.endingSoon", p->warning},
        {TvStatus::paused, "استراحت", "TvStatus.paused", p->warning},
        {TvStatus::offline, "خارج از سرویس", "TvStatus.offline", p->textMuted},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(tvStatusLabel(c.status), u8(c.label));
        EXPECT_EQ(tvStatusName(c.status), u8(c.name));
        EXPECT_EQ(tvStatusColor(c.status, *p), c.color);
    }
}

TEST(NoticeBook, KeepsCurrentNoticesPinnedFirstNewestFirst)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1765000000000);
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // Without an end time a notice does not expire.
    const auto notice = [](const char *id, bool pinned, std::optional<qint64> until = std::nullopt) {
        return TvNotice{u8(id), u8("t"), QString(), 0, pinned, until};
    };
    struct Case
    {
        const char *name;
        std::vector<TvNotice> notices;
        std::vector<QString> shown;
    };
    // Later entries in the list count as newer. For A, pinned B, C the pinned B leads, then C from
    // position 2, then A from position 0. The end time is exclusive: a notice ending at this very
    // millisecond is gone, one ending a millisecond later still shows.
    const std::vector<Case> cases = {
        {"none", {}, {}},
        {"A, pinned B, C", {notice("A", false), notice("B", true), notice("C", false)}, {u8("B"), u8("C"), u8("A")}},
        {"two pinned", {notice("P1", true), notice("A", false), notice("P2", true)}, {u8("P2"), u8("P1"), u8("A")}},
        {"ends now is gone", {notice("A", false, nowMs), notice("B", false, nowMs + 1)}, {u8("B")}},
        {"ended long ago", {notice("A", true, nowMs - 86400000), notice("B", false)}, {u8("B")}},
        {"expired ones do not count for position",
         {notice("A", false), notice("X", false, nowMs - 1), notice("B", false)},
         {u8("B"), u8("A")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Kept to show that active() leaves the list it is given unchanged.
        const std::vector<TvNotice> input = c.notices;
        std::vector<QString> shown;
        for (const TvNotice &n : NoticeBook::active(c.notices, now))
            shown.push_back(n.id);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(c.notices, input);
    }
}

TEST(NoticeBook, ARepeatedIdTakesItsLaterPosition)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1765000000000);
    // Both "d" entries rank at position 2, so they come before "b" (1).
    const std::vector<TvNotice> notices = {
        TvNotice{u8("d"), u8("first d"), QString(), 0, false, {}},
        TvNotice{u8("b"), u8("b"), QString(), 0, false, {}},
        TvNotice{u8("d"), u8("second d"), QString(), 0, false, {}},
    };
    std::vector<QString> titles;
    for (const TvNotice &n : NoticeBook::active(notices, now))
        titles.push_back(n.title);
    // Repeated ids are not merged: all three notices come back.
    ASSERT_EQ(titles.size(), 3u);
    // Only b's place is checked, since the two "d" entries have equal rank and their order is left
    // open.
    EXPECT_EQ(titles[2], u8("b"));
}
