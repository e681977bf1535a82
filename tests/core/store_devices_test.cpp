/*
 * Runs the store's calls for devices, groups and tariffs against the database of the shared
 * fixture. Each test saves rows through the store, then reads them back through its getters, or
 * through raw SQL where no getter shows the column. Refused saves are compared by their Persian
 * message, which refusalOf returns as an empty string when the call went through. Some tests write
 * to the tables directly, to set up states or failures that the store's own calls would not
 * produce.
 */
#include "hall_fixture.h"

#include "core/sql_error.h"

namespace {

using DevicesTest = HallTest;

} // namespace

// A new device's place follows from the number of active devices before it. With 7 before, it
// lands in column 1 of row 1: x is 0.03 + 0.185 = 0.215 and y is 0.05 + 0.27 = 0.32. Six before is
// the wrap, back to the first x and one row down.
TEST_F(DevicesTest, NewDevicesFillRowsOfSixOnTheFlatMap)
{
    struct Case
    {
        int before;
        double x;
        double y;
    };
    const Case cases[] = {{0, 0.03, 0.05}, {6, 0.03, 0.32}, {7, 0.215, 0.32}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        // The cases share one store, so rows left by the last case would count as devices before
        // and shift the place.
        store->db().exec("DELETE FROM devices");
        for (int i = 0; i < c.before; ++i)
            addDevice(QStringLiteral("D%1").arg(i));
        // An archived device takes no place.
        const qint64 gone = addDevice(QStringLiteral("old"));
        store->archiveDevice(gone);
        const qint64 id = addDevice(QStringLiteral("new"));
        const Device d = *store->device(id);
        EXPECT_DOUBLE_EQ(d.x, c.x);
        EXPECT_DOUBLE_EQ(d.y, c.y);
    }
}

// Covers both paths of saveDevice: an insert when the fields carry no id, and an update of the row
// when they do.
TEST_F(DevicesTest, SaveDeviceStoresAndChangesItsFieldsButNotItsPlace)
{
    const qint64 t = hourly();
    const qint64 g = store->saveGroup(u("کنسولها"), DeviceKind::console, t, 3);
    BraxStore::DeviceFields f;
    f.note = u(" کنار پنجره ");
    f.zone = u("A");
    // The name is trimmed on saving, unlike the note checked below.
    const qint64 id = store->saveDevice(u("  PS5 یک "), DeviceKind::console, g, f);
    Device d = *store->device(id);
    EXPECT_EQ(d.name, u("PS5 یک"));
    EXPECT_EQ(d.kind, DeviceKind::console);
    EXPECT_EQ(d.groupId, g);
    EXPECT_EQ(d.note, u(" کنار پنجره ")); // stored as given
    EXPECT_EQ(d.zone, u("A"));
    EXPECT_EQ(store->db().queryOne("SELECT created_at FROM devices WHERE id = ?", {id})->integer(0), kStart);

    // Sets the columns that saveDevice takes no value for to recognisable values, so an update
    // that reset them would show.
    store->db().exec("UPDATE devices SET gx = 4, gy = 5, rot = 1, model = 'xbox', x = 0.5, y = 0.6 WHERE id = ?", {id});
    store->setMaintenance(id, true);
    // Only the id is set. An update writes the whole set of fields, so the missing note, zone and
    // group are cleared rather than kept.
    BraxStore::DeviceFields change;
    change.id = id;
    EXPECT_EQ(store->saveDevice(u("ایکس باکس"), DeviceKind::other, std::nullopt, change), id);
    d = *store->device(id);
    EXPECT_EQ(d.name, u("ایکس باکس"));
    EXPECT_EQ(d.kind, DeviceKind::other);
    EXPECT_FALSE(d.groupId);
    EXPECT_FALSE(d.note);
    EXPECT_FALSE(d.zone);
    // The repair flag set before the update survives it, as do the place, rotation and model.
    EXPECT_TRUE(d.maintenance);
    EXPECT_EQ(d.gx, 4);
    EXPECT_EQ(d.gy, 5);
    EXPECT_EQ(d.rot, 1);
    EXPECT_EQ(d.model, DeviceModel::xbox);
    EXPECT_DOUBLE_EQ(d.x, 0.5);
    EXPECT_DOUBLE_EQ(d.y, 0.6);
}

TEST_F(DevicesTest, DeviceNamesAreUniqueAmongActiveDevicesIgnoringCase)
{
    const qint64 pc1 = addDevice(QStringLiteral("PC-1"));
    const qint64 pc2 = addDevice(QStringLiteral("PC-2"));
    const qint64 old = addDevice(QStringLiteral("Old"));
    store->archiveDevice(old);

    // A device must not clash with its own row, so changing only the letter case of its name is
    // accepted and stored.
    BraxStore::DeviceFields self;
    self.id = pc1;
    EXPECT_EQ(refusalOf([&] { store->saveDevice(QStringLiteral("pc-1"), DeviceKind::pc, std::nullopt, self); }), "");
    EXPECT_EQ(store->device(pc1)->name, QStringLiteral("pc-1"));

    BraxStore::DeviceFields other;
    other.id = pc2;
    // The name is trimmed before the comparison, and the message quotes the trimmed name as typed,
    // not the stored "pc-1".
    EXPECT_EQ(refusalOf([&] { store->saveDevice(QStringLiteral(" PC-1 "), DeviceKind::pc, std::nullopt, other); }),
              u("دستگاهی با نام «PC-1» از قبل هست"));
    EXPECT_EQ(refusalOf([&] { addDevice(QStringLiteral("Pc-1")); }), u("دستگاهی با نام «Pc-1» از قبل هست"));
    // A name of blanks alone is empty after trimming and counts as missing.
    EXPECT_EQ(refusalOf([&] { addDevice(QStringLiteral("   ")); }), u("نام دستگاه را وارد کن"));
    // The name of an archived device is free again.
    EXPECT_EQ(refusalOf([&] { addDevice(QStringLiteral("OLD")); }), "");
}

// Archives the first of each pair, so the survivor has to move up to index 0 of its list.
TEST_F(DevicesTest, ListsHoldActiveRowsByIdAndDeviceSkipsArchived)
{
    const qint64 t1 = hourly();
    const qint64 t2 = hourly(80000);
    const qint64 g1 = store->saveGroup(u("الف"), DeviceKind::pc, t1, 0);
    const qint64 g2 = store->saveGroup(u("ب"), DeviceKind::pc, t2, 1);
    const qint64 d1 = addDevice(QStringLiteral("A"));
    const qint64 d2 = addDevice(QStringLiteral("B"));
    store->archiveDevice(d1);
    store->archiveGroup(g1);
    store->archiveTariff(t1);

    // ASSERT ends the test here on a wrong size, before the next line indexes a list that may be
    // empty.
    ASSERT_EQ(store->devices().size(), 1u);
    EXPECT_EQ(store->devices()[0].id, d2);
    ASSERT_EQ(store->groups().size(), 1u);
    EXPECT_EQ(store->groups()[0].id, g2);
    ASSERT_EQ(store->tariffs().size(), 1u);
    EXPECT_EQ(store->tariffs()[0].id, t2);
    EXPECT_FALSE(store->device(d1));
    // An unknown id gives the same empty result as an archived one, not an error.
    EXPECT_FALSE(store->device(12345));
}

TEST_F(DevicesTest, GroupsNeedANameAndMayShareIt)
{
    EXPECT_EQ(refusalOf([&] { store->saveGroup(QStringLiteral("  "), DeviceKind::pc, std::nullopt, 0); }),
              u("نام گروه را وارد کن"));
    const qint64 a = store->saveGroup(u(" ویژه "), DeviceKind::pc, std::nullopt, 2);
    // Equal to the first name once trimmed, yet it gets a row of its own: group names, unlike
    // device names, may repeat.
    const qint64 b = store->saveGroup(u("ویژه"), DeviceKind::console, std::nullopt, 4);
    EXPECT_NE(a, b);
    const qint64 t = hourly();
    // The last argument names the group to change; without it, as above, a new row is made.
    EXPECT_EQ(store->saveGroup(u("ویژه ۲"), DeviceKind::console, t, 5, a), a);
    // The list runs by id, so the group saved first stays at index 0 after its change.
    const DeviceGroup g = store->groups()[0];
    EXPECT_EQ(g.name, u("ویژه ۲"));
    EXPECT_EQ(g.kind, DeviceKind::console);
    EXPECT_EQ(g.tariffId, t);
    EXPECT_EQ(g.color, 5);
    // A tariff that does not exist is refused by the database, not by a check.
    EXPECT_THROW(store->saveGroup(u("بی تعرفه"), DeviceKind::pc, 999, 0), SqlError);
}

// Each refused case breaks one rule, apart from "rates before the name", which has a blank name
// and a negative rate together and so fixes which message wins.
TEST_F(DevicesTest, SaveTariffChecksInOrder)
{
    struct Case
    {
        const char *what;
        const char *name;
        TariffMode mode;
        qint64 rate;
        StoreTariffFields fields;
        const char *refusal; // "" when accepted
    };
    auto rates = [](ControllerRates r) {
        StoreTariffFields f;
        f.controllerRates = std::move(r);
        return f;
    };
    auto package = [](qint64 minutes, qint64 price, ControllerRates r = {}) {
        StoreTariffFields f;
        f.packageMinutes = minutes;
        f.packagePrice = price;
        f.controllerRates = std::move(r);
        return f;
    };
    // Counts 1 and 9 lie just outside the allowed 2 to 8. An hourly rate of 0 is refused for
    // hourly and per-minute tariffs but accepted for a package, which needs its minutes and price
    // instead. Controller rates are checked for packages too, although a package does not keep
    // them.
    const Case cases[] = {
        {"count 1", "t", TariffMode::hourly, 60000, rates({{1, 50000}}), "تعداد دسته باید بین ۲ تا ۸ باشد"},
        {"count 9 on a package", "t", TariffMode::package, 0, package(120, 100000, {{9, 5}}),
         "تعداد دسته باید بین ۲ تا ۸ باشد"},
        {"rate 0", "t", TariffMode::hourly, 60000, rates({{2, 80000}, {3, 0}}),
         "قیمت هر تعداد دسته باید بیشتر از صفر باشد"},
        {"rates before the name", "", TariffMode::hourly, 60000, rates({{2, -1}}),
         "قیمت هر تعداد دسته باید بیشتر از صفر باشد"},
        {"empty name", "  ", TariffMode::hourly, 60000, {}, "نام تعرفه را وارد کن"},
        {"negative rate", "t", TariffMode::package, -1, package(120, 100000), "مبلغ نمیتواند منفی باشد"},
        {"negative package price", "t", TariffMode::hourly, 60000, package(0, -5), "مبلغ نمیتواند منفی باشد"},
        {"package without minutes", "t", TariffMode::package, 60000, package(0, 100000),
         "برای تعرفهٔ بستهای مدت و قیمت بسته را وارد کن"},
        {"package without price", "t", TariffMode::package, 60000, package(120, 0),
         "برای تعرفهٔ بستهای مدت و قیمت بسته را وارد کن"},
        {"hourly rate 0", "t", TariffMode::hourly, 0, {}, "نرخ هر ساعت را وارد کن"},
        {"per-minute rate 0", "t", TariffMode::perMinute, 0, {}, "نرخ هر ساعت را وارد کن"},
        {"package with rate 0", "t", TariffMode::package, 0, package(120, 100000), ""},
        {"hourly with rates", "t", TariffMode::hourly, 60000, rates({{2, 80000}, {4, 120000}}), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = contentOf(*store);
        const QString got = refusalOf([&] { store->saveTariff(u(c.name), c.mode, c.rate, 15, c.fields); });
        EXPECT_EQ(got, u(c.refusal));
        // An accepted save adds a row, so only a refusal must leave the content as it was.
        if (!got.isEmpty()) {
            EXPECT_EQ(contentOf(*store), before);
        }
    }
}

TEST_F(DevicesTest, TariffIsStoredAsGivenAndPackagesDropTheirRates)
{
    StoreTariffFields f;
    // Given out of order on purpose: both the list read back and the stored JSON text keep 3
    // before 2.
    f.controllerRates = {{3, 100000}, {2, 80000}};
    f.minimumMinutes = 30;
    // Package values are kept even though the tariff is per minute; the mode does not blank them.
    f.packageMinutes = 7;
    f.packagePrice = 9;
    const qint64 id = store->saveTariff(u(" کنسول "), TariffMode::perMinute, 60000, 0, f);
    Tariff t = tariff(id);
    EXPECT_EQ(t.name, u("کنسول"));
    EXPECT_EQ(t.mode, TariffMode::perMinute);
    EXPECT_EQ(t.ratePerHour, 60000);
    EXPECT_EQ(t.roundMinutes, 0);
    EXPECT_EQ(t.minimumMinutes, 30);
    EXPECT_EQ(t.packageMinutes, 7);
    EXPECT_EQ(t.packagePrice, 9);
    EXPECT_EQ(t.controllerRates, (ControllerRates{{3, 100000}, {2, 80000}}));
    EXPECT_EQ(store->db().queryOne("SELECT controller_rates FROM tariffs WHERE id = ?", {id})->text(0),
              QStringLiteral("{\"3\":100000,\"2\":80000}"));

    // The same fields are reused with the controller rates still in them, so their absence
    // afterwards is due to the package mode and not to the input.
    f.id = id;
    f.packageMinutes = 120;
    f.packagePrice = 100000;
    EXPECT_EQ(store->saveTariff(u("بسته"), TariffMode::package, 0, 15, f), id);
    t = tariff(id);
    EXPECT_EQ(t.mode, TariffMode::package);
    EXPECT_TRUE(t.controllerRates.empty());
    // Dropped rates are stored as NULL, not as an empty JSON object.
    EXPECT_TRUE(store->db().queryOne("SELECT controller_rates FROM tariffs WHERE id = ?", {id})->isNull(0));
}

// Each archive call is checked against a second group or device with another link, which must stay
// untouched.
TEST_F(DevicesTest, ArchivingAGroupOrTariffUnlinksItsUsers)
{
    const qint64 t = hourly();
    const qint64 keep = hourly(70000);
    const qint64 g = store->saveGroup(u("الف"), DeviceKind::pc, t, 0);
    const qint64 other = store->saveGroup(u("ب"), DeviceKind::pc, keep, 0);
    const qint64 d1 = store->saveDevice(QStringLiteral("A"), DeviceKind::pc, g);
    const qint64 d2 = store->saveDevice(QStringLiteral("B"), DeviceKind::pc, other);

    store->archiveTariff(t);
    // The list runs by id, so index 0 is the group that used the archived tariff. It stays active,
    // only without a tariff.
    EXPECT_FALSE(store->groups()[0].tariffId);
    EXPECT_EQ(store->groups()[1].tariffId, keep);

    store->archiveGroup(g);
    // The device outlives its group and merely loses the link.
    EXPECT_FALSE(store->device(d1)->groupId);
    EXPECT_EQ(store->device(d2)->groupId, other);
    EXPECT_EQ(store->groups().size(), 1u);
    // Archived rows stay for the sessions that point at them.
    EXPECT_EQ(store->db().queryOne("SELECT COUNT(*) FROM groups")->integer(0), 2);
}

TEST_F(DevicesTest, ArchivingAGroupIsAllOrNothing)
{
    const qint64 g = store->saveGroup(u("الف"), DeviceKind::pc, std::nullopt, 0);
    store->saveDevice(QStringLiteral("A"), DeviceKind::pc, g);
    // A trigger makes the second statement fail after the first has run.
    store->db().execBatch("CREATE TRIGGER no_archive BEFORE UPDATE OF archived ON groups"
                          " BEGIN SELECT RAISE(ABORT, 'blocked'); END");
    const QString before = contentOf(*store);
    EXPECT_THROW(store->archiveGroup(g), SqlError);
    // The device's link to the group was already cleared when the trigger fired, so equal content
    // means that change was rolled back.
    EXPECT_EQ(contentOf(*store), before);
    // A transaction left open would make the next BEGIN on this connection fail.
    EXPECT_FALSE(store->db().inTransaction());
}

TEST_F(DevicesTest, RepairAndArchiveAreRefusedWhileASessionIsOpen)
{
    const qint64 t = hourly();
    const qint64 d = addDevice(QStringLiteral("PC-1"));
    // Written as paused, since a paused session counts as open and blocks repair and archiving
    // like a running one.
    store->db().exec("INSERT INTO sessions(device_id, tariff_json, started_at, status) VALUES(?, ?, ?, 'paused')",
                     {d, tariff(t).toSnapshot(), kStart});
    const QString open = u("این دستگاه نشست باز دارد؛ اول نشست را ببند");
    EXPECT_EQ(refusalOf([&] { store->setMaintenance(d, true); }), open);
    EXPECT_EQ(refusalOf([&] { store->archiveDevice(d); }), open);
    EXPECT_FALSE(store->device(d)->maintenance);

    // The store refuses to start repair during a session, so this state is set directly. Ending
    // repair must still work then, or the device would be stuck until the session closed.
    store->db().exec("UPDATE devices SET maintenance = 1 WHERE id = ?", {d});
    EXPECT_EQ(refusalOf([&] { store->setMaintenance(d, false); }), "");
    EXPECT_FALSE(store->device(d)->maintenance);

    // Once the session is closed, the same two calls that were refused above go through.
    store->db().exec("UPDATE sessions SET status = 'closed'");
    store->setMaintenance(d, true);
    EXPECT_TRUE(store->device(d)->maintenance);
    store->archiveDevice(d);
    EXPECT_FALSE(store->device(d));
}
