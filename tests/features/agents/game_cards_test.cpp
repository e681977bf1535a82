// The Steam and local game cards over inventories the agents reported:
// counts, modes, switches, search, the buttons over the shown entries, and
// the Steam capsules from the stand-in's CDN (a missing one, not a picture,
// too big, too slow).
#include "agents_fixture.h"

#include "features/agents/agents_field.h"
#include "features/agents/capsule_loader.h"
#include "features/agents/local_card.h"
#include "features/agents/steam_card.h"
#include "features/agents/steam_cdn.h"
#include "features/common/option_chip.h"
#include "ui/buttons/kit_switch.h"

#include <QBuffer>
#include <QImage>

namespace {

using Json = nlohmann::ordered_json;

} // namespace

class GameCardsTest : public AgentsPageTest
{
protected:
    void SetUp() override
    {
        AgentsPageTest::SetUp();
        qputenv(SteamCdn::envVar, standin.baseUrl().toUtf8());
        // Both inventories are stored under this agent's id, and before open(), so the cards have
        // their entries from the start.
        agentId = pairMachine(QStringLiteral("m-1"), QStringLiteral("PC-1")).agentId;
        Json games = Json::array();
        const std::pair<qint64, const char *> list[] = {{730, "Counter-Strike 2"}, {570, "Dota 2"},
                                                        {440, "Team Fortress 2"},  {252490, "Rust"},
                                                        {578080, "PUBG"}};
        for (const auto &[id, name] : list)
            games.push_back({{"id", id}, {"name", name}});
        manager->saveSteamInventory(agentId, games);
        // The kinds and categories differ so that each badge case is met: three launchers, a plain
        // game, and one entry of category "app".
        manager->saveLocalInventory(
            agentId, Json::array({{{"id", "local:epic:fn"}, {"name", "Fortnite"}, {"kind", "epic"}, {"cat", "game"}},
                                  {{"id", "local:gog:w3"}, {"name", "Witcher 3"}, {"kind", "gog"}, {"cat", "game"}},
                                  {{"id", "local:x:ubi"}, {"name", "Anno"}, {"kind", "ubisoft"}, {"cat", "game"}},
                                  {{"id", "local:x:g"}, {"name", "Solitaire"}, {"kind", "game"}, {"cat", "game"}},
                                  {{"id", "local:app:obs"}, {"name", "OBS"}, {"kind", "exe"}, {"cat", "app"}}}));
        open();
        steam = page->steam();
        local = page->local();
    }

    void TearDown() override
    {
        // The variable belongs to the whole process, so it must not stay set for tests that run
        // later.
        qunsetenv(SteamCdn::envVar);
        AgentsPageTest::TearDown();
    }

    // name -> shown as visible, for the entries the list shows.
    static QMap<QString, bool> shown(GameListView *list)
    {
        // The flag is the state of the entry's switch, not whether the row is in sight. The map
        // sorts its keys, and value() gives false for a name the list doesn't hold, so a false
        // alone does not prove that the row exists.
        QMap<QString, bool> out;
        for (const GameListView::Entry &e : list->entries())
            out.insert(e.name, e.visible);
        return out;
    }

    void tapRow(GameListView *list, const QString &name)
    {
        // Rows are painted by the list and are not widgets, so the click goes to the viewport at
        // the centre of the row's switch. It returns straight after the click, since that may
        // change the entries being walked.
        for (int i = 0; i < list->entries().size(); ++i) {
            if (list->entries()[i].name == name) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->switchRect(i).center());
                QApplication::processEvents();
                return;
            }
        }
        // Marks the test as failed but lets it run on, so the checks after a missing row may fail
        // as well.
        ADD_FAILURE() << "no row " << name.toStdString();
    }

    QString agentId;
    SteamCard *steam = nullptr;
    LocalCard *local = nullptr;
};

TEST_F(GameCardsTest, SteamModesKeepEachOthersChoice)
{
    // Nothing is blocked yet, and the first mode shows whatever is not blocked, so all five count.
    EXPECT_EQ(steam->countText(), u("۵ از ۵ فعال"));
    EXPECT_TRUE(steam->modeChip(false)->isSelected());
    ASSERT_EQ(steam->list()->entries().size(), 5);
    // Sorted by name.
    EXPECT_EQ(steam->list()->entries()[0].name, QStringLiteral("Counter-Strike 2"));

    page->scrollArea()->ensureWidgetVisible(steam->list());
    tapRow(steam->list(), QStringLiteral("Rust"));
    // The switch adds the game's id to the blocked list, which takes the count from 5 to 4.
    EXPECT_EQ(manager->steamPolicy().blocked, QList<qint64>{252490});
    EXPECT_EQ(steam->countText(), u("۴ از ۵ فعال"));
    EXPECT_FALSE(shown(steam->list()).value(QStringLiteral("Rust")));

    // In this mode a game shows only when it is in the approved list. That list is still empty, so
    // the count is 0 of 5 while the blocked list stays as it was.
    tap(steam->modeChip(true));
    EXPECT_EQ(manager->steamPolicy().mode, QStringLiteral("approved"));
    EXPECT_EQ(steam->countText(), u("۰ از ۵ فعال"));
    EXPECT_EQ(manager->steamPolicy().blocked, QList<qint64>{252490});
    tapRow(steam->list(), QStringLiteral("Dota 2"));
    EXPECT_EQ(manager->steamPolicy().approved, QList<qint64>{570});

    // Back in the first mode the blocked list rules again: Rust is hidden, 5 - 1 = 4, and
    // approving Dota 2 in the other mode made no difference.
    tap(steam->modeChip(false));
    EXPECT_EQ(steam->countText(), u("۴ از ۵ فعال"));
    EXPECT_FALSE(shown(steam->list()).value(QStringLiteral("Rust")));
    EXPECT_TRUE(shown(steam->list()).value(QStringLiteral("Dota 2")));

    // The chosen chip again saves again.
    const std::size_t logged = events(QStringLiteral("admin-config")).size();
    tap(steam->modeChip(false));
    // One more event is logged although the policy was already in this mode.
    EXPECT_EQ(events(QStringLiteral("admin-config")).size(), logged + 1);
}

TEST_F(GameCardsTest, SteamSearchAndTheButtonsOverTheShownGames)
{
    QLineEdit *search = lineOf(steam->searchField());
    page->scrollArea()->ensureWidgetVisible(steam->searchField());
    // The search ignores the outer spaces and the case, so this text finds "Fortress".
    typeInto(steam->searchField(), QStringLiteral("  FORT "));
    EXPECT_EQ(shown(steam->list()).keys(), QStringList{QStringLiteral("Team Fortress 2")});
    tap(find(steam, QStringLiteral("steamHideAll")));
    // The button acts on the games the search shows, here one, while the count still covers the
    // whole library: 4 of 5.
    EXPECT_EQ(manager->steamPolicy().blocked, QList<qint64>{440});
    EXPECT_EQ(steam->countText(), u("۴ از ۵ فعال"));
    // The search text and the focus stay through the save and refreshes.
    refresh();
    // The field keeps the text exactly as typed, spaces included; trimming is for the matching
    // alone.
    EXPECT_EQ(search->text(), QStringLiteral("  FORT "));

    retype(steam->searchField(), QStringLiteral("zzz"));
    EXPECT_TRUE(find(steam, QStringLiteral("steamNotFound")));
    EXPECT_FALSE(steam->list()->isVisibleTo(page));
    // With no game shown, the button still saves and logs but must leave the policy alone. If an
    // empty result were taken to mean the whole library, game 440 would be unblocked here.
    const SteamPolicy before = manager->steamPolicy();
    const std::size_t logged = events(QStringLiteral("admin-config")).size();
    tap(find(steam, QStringLiteral("steamShowAll")));
    EXPECT_EQ(manager->steamPolicy(), before);
    EXPECT_EQ(events(QStringLiteral("admin-config")).size(), logged + 1);

    // An empty search brings all five games back under the button, which now clears the block on
    // 440.
    retype(steam->searchField(), QString());
    tap(find(steam, QStringLiteral("steamShowAll")));
    EXPECT_TRUE(manager->steamPolicy().blocked.isEmpty());
}

TEST_F(GameCardsTest, LocalSwitchesBadgesAndEntries)
{
    EXPECT_EQ(local->countText(), u("۵ از ۵ فعال"));
    QMap<QString, QString> badges;
    for (const GameListView::Entry &e : local->list()->entries())
        badges.insert(e.name, e.badge);
    EXPECT_EQ(badges.value(QStringLiteral("Fortnite")), QStringLiteral("Epic"));
    EXPECT_EQ(badges.value(QStringLiteral("Witcher 3")), QStringLiteral("GOG"));
    EXPECT_EQ(badges.value(QStringLiteral("Anno")), QStringLiteral("Ubisoft"));
    // The kind "game" names no launcher, so the badge falls back to the general word; for OBS the
    // word for an app is shown.
    EXPECT_EQ(badges.value(QStringLiteral("Solitaire")), u("بازی"));
    EXPECT_EQ(badges.value(QStringLiteral("OBS")), u("برنامه"));
    // Games first.
    EXPECT_EQ(local->list()->entries().last().name, QStringLiteral("OBS"));

    page->scrollArea()->ensureWidgetVisible(local->list());
    tapRow(local->list(), QStringLiteral("Witcher 3"));
    EXPECT_EQ(manager->steamPolicy().blockedLocal, QStringList{QStringLiteral("local:gog:w3")});

    // Apps off: the app shows hidden whatever the list says, even made visible.
    tap(local->showAppsSwitch());
    EXPECT_FALSE(manager->steamPolicy().showApps);
    EXPECT_FALSE(shown(local->list()).value(QStringLiteral("OBS")));
    tapRow(local->list(), QStringLiteral("OBS"));
    EXPECT_FALSE(shown(local->list()).value(QStringLiteral("OBS")));
    // Five entries less the blocked Witcher 3 and the app OBS leave three.
    EXPECT_EQ(local->countText(), u("۳ از ۵ فعال"));

    // Local off: all hidden, switches disabled, the lists kept.
    tap(local->showLocalSwitch());
    EXPECT_FALSE(manager->steamPolicy().showLocal);
    EXPECT_EQ(local->countText(), u("۰ از ۵ فعال"));
    // The switch for apps depends on the one for local entries, and works again once that is back
    // on.
    EXPECT_FALSE(local->showAppsSwitch()->isEnabled());
    for (const GameListView::Entry &e : local->list()->entries()) {
        EXPECT_FALSE(e.visible) << e.name.toStdString();
        EXPECT_FALSE(e.enabled) << e.name.toStdString();
    }
    // A copy is compared rather than a fixed list, because what matters is that a tap on a
    // disabled row changes nothing, whatever the earlier taps left there.
    const QStringList kept = manager->steamPolicy().blockedLocal;
    tapRow(local->list(), QStringLiteral("Fortnite"));
    EXPECT_EQ(manager->steamPolicy().blockedLocal, kept);
    // Turning local entries back on restores the individual choices: Witcher 3 is still blocked
    // and Fortnite shows.
    tap(local->showLocalSwitch());
    EXPECT_FALSE(shown(local->list()).value(QStringLiteral("Witcher 3")));
    EXPECT_TRUE(shown(local->list()).value(QStringLiteral("Fortnite")));
    EXPECT_TRUE(local->showAppsSwitch()->isEnabled());
}

TEST_F(GameCardsTest, EmptyLibraries)
{
    // The stored inventories are replaced directly, which leaves the PC paired but without any
    // games.
    store->setMeta(QStringLiteral("agent.inventory"), QStringLiteral("{}"));
    store->setMeta(QStringLiteral("agent.inventory.local"), QStringLiteral("{}"));
    refresh();
    EXPECT_TRUE(find(steam, QStringLiteral("steamEmpty")));
    EXPECT_TRUE(find(local, QStringLiteral("localEmpty")));
    // An empty library has no count text at all, not "0 of 0", and no search field.
    EXPECT_TRUE(steam->countText().isEmpty());
    EXPECT_FALSE(steam->searchField()->isVisibleTo(page));
}

TEST_F(GameCardsTest, CapsulesComeFromTheCdnAndFailuresArePlainBoxes)
{
    // Not a picture, over 2 MB, and slow.
    standin.setCapsuleAnswer(1001, HttpResponse::html(200, "<html>not a picture</html>"));
    HttpResponse huge;
    huge.contentType = "image/jpeg";
    // 3 * 1024 * 1024 is 3145728 bytes, well above the limit, under a content type that claims a
    // picture.
    huge.body = QByteArray(3 * 1024 * 1024, 'x');
    standin.setCapsuleAnswer(1002, huge);
    HttpResponse slow;
    // The body is a proper picture, so the delay of 3000 against the loader's limit of 600 is what
    // makes this one fail.
    slow.delayMs = 3000;
    slow.contentType = "image/jpeg";
    slow.body = CloudStandin::artPicture(QStringLiteral("slow"), QSize(184, 69));
    standin.setCapsuleAnswer(1003, slow);

    CapsuleLoader loader;
    loader.setLimits(CapsuleLoader::defaultMaxBytes, 600);
    for (qint64 id : {qint64(730), CloudStandin::missingCapsuleAppId, qint64(1001), qint64(1002), qint64(1003)})
        EXPECT_EQ(loader.capsule(id), std::nullopt);
    // Failures must end the wait too: each id needs an answer, or the checks below would read an
    // empty optional.
    ASSERT_TRUE(spinUntil([&] {
        for (qint64 id : {qint64(730), CloudStandin::missingCapsuleAppId, qint64(1001), qint64(1002), qint64(1003)})
            if (!loader.capsule(id))
                return false;
        return true;
    }));
    EXPECT_EQ(loader.capsule(730)->size(), QSize(184, 69));
    for (qint64 id : {CloudStandin::missingCapsuleAppId, qint64(1001), qint64(1002), qint64(1003)})
        EXPECT_TRUE(loader.capsule(id)->isNull()) << id;
    // Each was asked once, however often it was looked for.
    int asked = 0;
    // The wait above looked for this id again and again, so a failure that was not remembered
    // would show as further requests. The slashes keep the number from matching inside a longer
    // one.
    for (const auto &[route, request] : standin.http().log())
        asked += request.path.contains(QLatin1String("/1003/")) ? 1 : 0;
    EXPECT_EQ(asked, 1);
}

TEST(CapsuleLoaderDecode, PicturesOfSensibleSizeOnly)
{
    // Writes the picture into memory in the given format and returns the bytes as a file would
    // hold them.
    const auto encode = [](const QImage &image, const char *format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    };
    QImage small(184, 69, QImage::Format_RGB32);
    small.fill(Qt::red);
    EXPECT_TRUE(CapsuleLoader::decode(encode(small, "PNG")).has_value());
    // A picture far too large is not decoded at all, however small its file.
    QImage large(4000, 3000, QImage::Format_Mono);
    large.fill(0);
    const QByteArray bytes = encode(large, "PNG");
    EXPECT_LT(bytes.size(), 100000);
    EXPECT_FALSE(CapsuleLoader::decode(bytes).has_value());
    // A bare signature with no picture behind it, and then no bytes at all: both give no value.
    EXPECT_FALSE(CapsuleLoader::decode(QByteArray("GIF89a")).has_value());
    EXPECT_FALSE(CapsuleLoader::decode(QByteArray()).has_value());
}

TEST_F(GameCardsTest, ALargeLibraryAsksOnlyForTheCapsulesInSight)
{
    // Ten PCs of 300 games each.
    for (int pc = 0; pc < 10; ++pc) {
        Json games = Json::array();
        // The ids do not overlap: the first PC has 100000 to 100299 and the last 102700 to 102999,
        // so the merged library has 10 * 300 = 3000 games.
        for (int i = 0; i < 300; ++i)
            games.push_back({{"id", 100000 + pc * 300 + i}, {"name", "Game " + std::to_string(100000 + pc * 300 + i)}});
        // The first round uses the paired PC's own id and so replaces its five games; otherwise
        // the total would be 3005.
        manager->saveSteamInventory(pc == 0 ? agentId : QStringLiteral("ag_other%1").arg(pc), games);
    }
    refresh();
    ASSERT_EQ(steam->list()->entries().size(), 3000);
    EXPECT_LE(steam->list()->height(), GameListView::maxHeight);
    page->scrollArea()->ensureWidgetVisible(steam->list());
    QApplication::processEvents();
    // Waits until requests have begun, since the upper limit would also hold if none were sent.
    // The pause after it gives surplus requests time to arrive before they are counted.
    ASSERT_TRUE(spinUntil([&] { return standin.http().count("GET", QStringLiteral("/steam/apps/{id}/capsule_184x69.jpg")) >= 5; }));
    QTest::qWait(300);
    // Allows one request per 40 pixels of the list's greatest height, plus two for rows cut off at
    // the edges. A height of 400 would allow 12, against 3000 games.
    EXPECT_LE(standin.http().count("GET", QStringLiteral("/steam/apps/{id}/capsule_184x69.jpg")),
              GameListView::maxHeight / 40 + 2);
}
