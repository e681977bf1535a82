// The launcher apps card: its editor adds, edits and deletes entries through
// the agent manager, which checks the whole list, stores it and pushes it to
// the connected PCs; a refusal is shown and changes nothing.
#include "agents_fixture.h"

#include "features/agents/apps_card.h"
#include "features/common/option_chip.h"

namespace {

using Json = nlohmann::ordered_json;

} // namespace

// Drives the card the way an operator does, by taps and typed text, and then compares what the
// agent manager holds. SetUp opens the page and keeps its card; the editor is looked for under the
// window and not under the card. A test opens the editor with the add button or a chip, fills it
// through save(), and waits for the dialog to go or checks that it stayed.
class AppsCardTest : public AgentsPageTest
{
protected:
    void SetUp() override
    {
        // The base comes first, because open() and page belong to it; page->apps() can be asked
        // for only once the page is open.
        AgentsPageTest::SetUp();
        open();
        card = page->apps();
    }

    // Fills the open editor and taps save.
    void save(const QString &name, const QString &exe, const QString &args = QString(),
              const QString &image = QString())
    {
        // All four fields are retyped on each call, so an argument left at its default empties its
        // field. The edit test counts on this to remove an image.
        retype(inDialog(QStringLiteral("appName")), name);
        retype(inDialog(QStringLiteral("appExe")), exe);
        retype(inDialog(QStringLiteral("appArgs")), args);
        retype(inDialog(QStringLiteral("appImage")), image);
        tap(inDialog(QStringLiteral("appSave")));
    }

    // Looked up afresh on each call, so no pointer to a dialog outlives it.
    bool dialogOpen() { return host.window.findChild<AppDialog *>() != nullptr; }

    void closeDialog()
    {
        // Does nothing when the dialog has already gone; the wait afterwards keeps a closing
        // dialog from being taken for the next one.
        if (auto *d = host.window.findChild<AppDialog *>())
            d->pop();
        waitUntil([&] { return !dialogOpen(); });
    }

    QList<OptionChip *> chips() { return card->findChildren<OptionChip *>(QStringLiteral("appChip")); }

    // The chip of an entry as the operator sees it.
    OptionChip *chip(const QString &name)
    {
        // Being a child of the card is not enough: the chip must also be visible within it and
        // carry exactly this label.
        for (OptionChip *c : chips())
            if (c->isVisibleTo(card) && c->label() == name)
                return c;
        // Callers tap the result directly, so the entry has to be on the card by then; hence the
        // refresh() before most lookups.
        return nullptr;
    }

    AppsCard *card = nullptr;
};

TEST_F(AppsCardTest, AddEditAndDelete)
{
    // The agent is online before the first save, so that it can receive the list pushed further
    // down.
    TestAgent *agent = onlineAgent(QStringLiteral("m-1"), QStringLiteral("PC-1"));
    EXPECT_TRUE(find(card, QStringLiteral("appsEmpty")));

    tap(find(card, QStringLiteral("appsAdd")));
    ASSERT_TRUE(dialogOpen());
    // An entry's id is "a" followed by the clock's milliseconds at the save, so the time is noted
    // first. With 1000 here, the ids would be a1000 and, after the advance of 5, a1005.
    const qint64 at = clock.ms();
    // The spaces around the name are there on purpose: the stored name is expected without them.
    save(QStringLiteral(" Discord "), QStringLiteral("C:\\Apps\\Discord.exe"), QStringLiteral("--x"),
         QStringLiteral("https://img.example/d.png"));
    ASSERT_TRUE(waitUntil([&] { return !dialogOpen(); }));
    clock.advanceMs(5);
    tap(find(card, QStringLiteral("appsAdd")));
    save(QStringLiteral("Steam"), QStringLiteral("steam://open/main"));
    ASSERT_TRUE(waitUntil([&] { return !dialogOpen(); }));
    refresh();
    Json apps = manager->launcherApps();
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0]["id"], "a" + std::to_string(at));
    EXPECT_EQ(apps[0]["name"], "Discord");
    EXPECT_EQ(apps[0]["image"], "https://img.example/d.png");
    EXPECT_EQ(apps[1]["id"], "a" + std::to_string(at + 5));
    EXPECT_EQ(card->names(), (QStringList{QStringLiteral("Discord"), QStringLiteral("Steam")}));
    EXPECT_FALSE(find(card, QStringLiteral("appsEmpty")));
    // The PCs got the list.
    ASSERT_TRUE(spinUntil([&] {
        // Two saves can mean two config messages, so the wait is for a latest one with both
        // entries. A config without "apps" counts as an empty list.
        const auto config = agent->last(QStringLiteral("config"));
        return config && config->d.value("apps", Json::array()).size() == 2;
    }));

    // Editing keeps the place and the id; an emptied image goes.
    tap(chip(QStringLiteral("Discord")));
    ASSERT_TRUE(dialogOpen());
    EXPECT_EQ(lineOf(inDialog(QStringLiteral("appExe")))->text(), QStringLiteral("C:\\Apps\\Discord.exe"));
    // A Windows path reads from left to right even in an editor of a Persian page.
    EXPECT_EQ(lineOf(inDialog(QStringLiteral("appExe")))->layoutDirection(), Qt::LeftToRight);
    // No image is passed, so save() empties that field. The key must then be missing from the
    // entry, not kept with an empty text.
    save(QStringLiteral("Discord PTB"), QStringLiteral("C:\\Apps\\DiscordPTB.exe"));
    ASSERT_TRUE(waitUntil([&] { return !dialogOpen(); }));
    apps = manager->launcherApps();
    ASSERT_EQ(apps.size(), 2u);
    // The clock has moved on by 5 since this entry was made, so an id made anew would differ.
    EXPECT_EQ(apps[0]["id"], "a" + std::to_string(at));
    EXPECT_EQ(apps[0]["name"], "Discord PTB");
    EXPECT_FALSE(apps[0].contains("image"));

    // Deleting both leaves the empty text.
    for (const QString &name : {QStringLiteral("Discord PTB"), QStringLiteral("Steam")}) {
        // The chips must follow the previous step, the rename or the first delete, before one is
        // looked up by name.
        refresh();
        tap(chip(name));
        tap(inDialog(QStringLiteral("appDelete")));
        ASSERT_TRUE(waitUntil([&] { return !dialogOpen(); }));
    }
    refresh();
    EXPECT_TRUE(manager->launcherApps().empty());
    EXPECT_TRUE(find(card, QStringLiteral("appsEmpty")));
}

TEST_F(AppsCardTest, RefusalsKeepTheDialogOpen)
{
    Json sixty = Json::array();
    for (int i = 0; i < 60; ++i)
        sixty.push_back({{"name", "App " + std::to_string(i)}, {"exe", "a.exe"}});
    // No value returned means accepted, so sixty entries are still within the limit; the case
    // below tries the 61st.
    ASSERT_EQ(manager->setLauncherApps(sixty), std::nullopt);
    refresh();
    struct Case
    {
        const char *name;
        QString appName;
        QString exe;
        const char *refusal;
    };
    const Case cases[] = {
        {"61st", QStringLiteral("One more"), QStringLiteral("b.exe"), "حداکثر ۶۰ برنامه"},
    };
    for (const Case &c : cases) {
        tap(find(card, QStringLiteral("appsAdd")));
        save(c.appName, c.exe);
        EXPECT_EQ(toastText(), u(c.refusal)) << c.name;
        EXPECT_TRUE(dialogOpen()) << c.name;
        // The typed text survives the refusal, so the operator can correct it instead of starting
        // again.
        EXPECT_EQ(lineOf(inDialog(QStringLiteral("appName")))->text(), c.appName) << c.name;
        closeDialog();
    }
    EXPECT_EQ(manager->launcherApps().size(), 60u);

    // Edits of the first entry: the whole list is checked again.
    const Case edits[] = {
        {"blank name", QStringLiteral("   "), QStringLiteral("a.exe"), "نام برنامه را وارد کن"},
        {"blank path", QStringLiteral(" Tool "), QStringLiteral("  "), "مسیر یا آدرس «Tool» را وارد کن"},
        {"61 characters", QString(61, QLatin1Char('n')), QStringLiteral("a.exe"),
         "نام یا مسیر «nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn» خیلی بلند است"},
    };
    // An edit replaces an entry, so the full list of sixty stays at sixty and the limit is not
    // what refuses here. Since a refusal changes nothing, the chip "App 0" is there again for the
    // next case. The blank path message quotes the name trimmed, «Tool» for " Tool ".
    for (const Case &c : edits) {
        tap(chip(QStringLiteral("App 0")));
        save(c.appName, c.exe);
        EXPECT_EQ(toastText(), u(c.refusal)) << c.name;
        EXPECT_TRUE(dialogOpen()) << c.name;
        closeDialog();
    }
    tap(chip(QStringLiteral("App 0")));
    // The other side of the boundary: 60 characters pass where 61 were refused.
    save(QString(60, QLatin1Char('n')), QStringLiteral("a.exe"));
    EXPECT_TRUE(waitUntil([&] { return !dialogOpen(); }));
    EXPECT_EQ(manager->launcherApps()[0]["name"], std::string(60, 'n'));
}

TEST_F(AppsCardTest, ADeleteTheManagerRefusesIsToldAndTheEntryStays)
{
    // Both entries are valid at first. The second is then given a blank path straight in the
    // store, which the manager's own setter would refuse.
    ASSERT_EQ(manager->setLauncherApps(Json::array({{{"id", "a1"}, {"name", "Discord"}, {"exe", "d.exe"}},
                                                    {{"id", "a2"}, {"name", "Old"}, {"exe", "o.exe"}}})),
              std::nullopt);
    // Another stored entry no longer passes the checks.
    store->setMeta(QStringLiteral("agent.apps"),
                   QStringLiteral(R"([{"id":"a1","name":"Discord","exe":"d.exe","args":""},)"
                                  R"({"id":"a2","name":"Old","exe":"   ","args":""}])"));
    refresh();
    tap(chip(QStringLiteral("Discord")));
    // Deleting Discord would leave a list holding just the entry with the blank path. That list is
    // checked as a whole and refused, so the message names Old although Discord was being deleted.
    tap(inDialog(QStringLiteral("appDelete")));
    // Unlike a refused save, a refused delete closes the dialog.
    ASSERT_TRUE(waitUntil([&] { return !dialogOpen(); }));
    EXPECT_EQ(toastText(), u("مسیر یا آدرس «Old» را وارد کن"));
    refresh();
    EXPECT_EQ(manager->launcherApps().size(), 2u);
    EXPECT_TRUE(chip(QStringLiteral("Discord")));
}
