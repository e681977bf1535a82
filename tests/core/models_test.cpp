/*
 * Fixes the stored and displayed forms of the core data types: enum names, Persian labels, device
 * footprints, tariff snapshots and the two controller columns. Values are mostly written out and
 * read back, then the readers are fed malformed input. The readers differ in strictness: a tariff
 * snapshot throws for broken JSON or a wrongly typed basic member, while the controller columns
 * drop what they cannot use and never fail. Stored rows depend on these names, keys and defaults,
 * so a changed expectation here means a changed format.
 */
#include "core/models.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

TEST(Enumerations, NamesRoundTripAndUnknownNamesReadAsTheirDefault)
{
    for (DeviceKind k : {DeviceKind::pc, DeviceKind::console, DeviceKind::other})
        EXPECT_EQ(deviceKindFromName(name(k)), k);
    for (DeviceModel m : {DeviceModel::pc, DeviceModel::pcVip, DeviceModel::ps5, DeviceModel::xbox, DeviceModel::sim})
        EXPECT_EQ(deviceModelFromName(name(m)), m);
    for (TariffMode m : {TariffMode::perMinute, TariffMode::hourly, TariffMode::package})
        EXPECT_EQ(tariffModeFromName(name(m)), m);
    for (SessionStatus s : {SessionStatus::active, SessionStatus::paused, SessionStatus::closed})
        EXPECT_EQ(sessionStatusFromName(name(s)), s);
    for (PayMethod p : {PayMethod::cash, PayMethod::card, PayMethod::credit, PayMethod::debt})
        EXPECT_EQ(payMethodFromName(name(p)), p);

    // Names are matched exactly: no case folding, no trimming.
    for (const char *bad : {"", "PC", " console", "weekly", "Hourly", "ps6", "open"}) {
        SCOPED_TRACE(bad);
        const QString text = QString::fromLatin1(bad);
        // Kind, mode and status fall back to a fixed value, while model and payment method give
        // nullopt, so the caller can tell that the name was unknown.
        EXPECT_EQ(deviceKindFromName(text), DeviceKind::pc);
        EXPECT_EQ(deviceModelFromName(text), std::nullopt);
        EXPECT_EQ(tariffModeFromName(text), TariffMode::hourly);
        EXPECT_EQ(sessionStatusFromName(text), SessionStatus::closed);
        EXPECT_EQ(payMethodFromName(text), std::nullopt);
    }
    EXPECT_EQ(deviceKindFromName(QString()), DeviceKind::pc);
    EXPECT_EQ(name(DeviceModel::pcVip), QStringLiteral("pcVip"));
    EXPECT_EQ(name(TariffMode::perMinute), QStringLiteral("perMinute"));
}

TEST(Enumerations, PersianLabels)
{
    EXPECT_EQ(label(DeviceKind::pc), u("کامپیوتر"));
    EXPECT_EQ(label(DeviceKind::console), u("کنسول"));
    EXPECT_EQ(label(DeviceKind::other), u("سایر"));
    EXPECT_EQ(label(DeviceModel::pc), u("PC گیمینگ"));
    EXPECT_EQ(label(DeviceModel::pcVip), u("PC VIP"));
    EXPECT_EQ(label(DeviceModel::ps5), u("PlayStation 5"));
    EXPECT_EQ(label(DeviceModel::xbox), u("Xbox"));
    EXPECT_EQ(label(DeviceModel::sim), u("شبیهساز رانندگی"));
    EXPECT_EQ(label(DeviceState::free), u("آزاد"));
    EXPECT_EQ(label(DeviceState::busy), u("در حال بازی"));
    EXPECT_EQ(label(DeviceState::paused), u("متوقف"));
    EXPECT_EQ(label(DeviceState::warning), u("رو به پایان"));
    EXPECT_EQ(label(DeviceState::overtime), u("زمان تمام شد"));
    EXPECT_EQ(label(DeviceState::maintenance), u("تعمیر"));
    EXPECT_EQ(label(TariffMode::perMinute), u("دقیقهای"));
    EXPECT_EQ(label(TariffMode::hourly), u("ساعتی"));
    EXPECT_EQ(label(TariffMode::package), u("بستهای"));
    EXPECT_EQ(label(PayMethod::cash), u("نقد"));
    EXPECT_EQ(label(PayMethod::card), u("کارت"));
    EXPECT_EQ(label(PayMethod::credit), u("اعتبار مشتری"));
    EXPECT_EQ(label(PayMethod::debt), u("نسیه"));
}

TEST(DeviceModels, FootprintsSwapForOddRotations)
{
    struct Case
    {
        DeviceModel model;
        int rot;
        std::pair<int, int> expected;
        bool multiplayer;
    };
    // Only the parity of the rotation matters, and -1 counts as odd. In C++ -1 % 2 is -1, so a
    // test for a remainder of exactly 1 would miss it. Square footprints look the same either way.
    const Case cases[] = {
        {DeviceModel::pc, 0, {2, 2}, false},    {DeviceModel::pcVip, 1, {2, 2}, false},
        {DeviceModel::ps5, 0, {3, 2}, true},    {DeviceModel::ps5, 1, {2, 3}, true},
        {DeviceModel::ps5, 2, {3, 2}, true},    {DeviceModel::xbox, 3, {2, 3}, true},
        {DeviceModel::sim, 1, {3, 3}, false},   {DeviceModel::xbox, -1, {2, 3}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(name(c.model).toStdString() + " rot " + std::to_string(c.rot));
        EXPECT_EQ(footprint(c.model, c.rot), c.expected);
        EXPECT_EQ(multiplayer(c.model), c.multiplayer);
    }
}

TEST(DeviceModels, EffectiveModelFallsBackByKind)
{
    // With no model set, the kind decides: a console becomes a PS5, and the other two kinds become
    // a PC.
    Device d;
    d.kind = DeviceKind::console;
    EXPECT_EQ(d.effectiveModel(), DeviceModel::ps5);
    EXPECT_EQ(footprint(d.effectiveModel(), 0), std::make_pair(3, 2));
    EXPECT_EQ(footprint(d.effectiveModel(), 1), std::make_pair(2, 3));
    d.kind = DeviceKind::other;
    EXPECT_EQ(d.effectiveModel(), DeviceModel::pc);
    d.kind = DeviceKind::pc;
    EXPECT_EQ(d.effectiveModel(), DeviceModel::pc);
    // An explicit model wins even when it does not fit the kind.
    d.model = DeviceModel::sim;
    EXPECT_EQ(d.effectiveModel(), DeviceModel::sim);
}

TEST(TariffSnapshot, WritesKeysInOrderAndOmitsEmptyRates)
{
    Tariff t;
    t.id = 3;
    t.name = u("کامپیوتر — ساعتی");
    t.mode = TariffMode::perMinute;
    t.ratePerHour = 60000;
    t.packageMinutes = 120;
    t.packagePrice = 100000;
    t.roundMinutes = 5;
    t.minimumMinutes = 30;
    // The package fields are written even though the mode is perMinute, and "cr" is left out while
    // there are no controller rates.
    EXPECT_EQ(t.toSnapshot(), u("{\"id\":3,\"name\":\"کامپیوتر — ساعتی\",\"mode\":\"perMinute\",\"rate\":60000,"
                                "\"pm\":120,\"pp\":100000,\"round\":5,\"min\":30}"));

    // Given out of numeric order on purpose: the snapshot must keep 3 before 2, not sort the keys.
    t.controllerRates = {{3, 100000}, {2, 80000}};
    EXPECT_EQ(t.toSnapshot(), u("{\"id\":3,\"name\":\"کامپیوتر — ساعتی\",\"mode\":\"perMinute\",\"rate\":60000,"
                                "\"pm\":120,\"pp\":100000,\"round\":5,\"min\":30,\"cr\":{\"3\":100000,\"2\":80000}}"));

    const Tariff back = Tariff::fromJson(t.toSnapshot());
    EXPECT_EQ(back.id, 3);
    EXPECT_EQ(back.name, t.name);
    EXPECT_EQ(back.mode, TariffMode::perMinute);
    EXPECT_EQ(back.ratePerHour, 60000);
    EXPECT_EQ(back.packageMinutes, 120);
    EXPECT_EQ(back.packagePrice, 100000);
    EXPECT_EQ(back.roundMinutes, 5);
    EXPECT_EQ(back.minimumMinutes, 30);
    EXPECT_EQ(back.controllerRates, t.controllerRates);
}

TEST(TariffSnapshot, MissingMembersTakeTheirDefaults)
{
    const Tariff t = Tariff::fromJson(u("{\"id\":3,\"name\":\"کامپیوتر — ساعتی\",\"mode\":\"hourly\",\"rate\":60000}"));
    EXPECT_EQ(t.id, 3);
    EXPECT_EQ(t.name, u("کامپیوتر — ساعتی"));
    EXPECT_EQ(t.mode, TariffMode::hourly);
    EXPECT_EQ(t.ratePerHour, 60000);
    EXPECT_EQ(t.packageMinutes, 0);
    EXPECT_EQ(t.packagePrice, 0);
    // Rounding is the one number here whose default is not zero.
    EXPECT_EQ(t.roundMinutes, 15);
    EXPECT_EQ(t.minimumMinutes, 0);
    EXPECT_TRUE(t.controllerRates.empty());

    // A null member reads just like an absent one, so rounding is again 15, not 0.
    const Tariff nulls = Tariff::fromJson(
        u("{\"id\":null,\"name\":null,\"mode\":null,\"rate\":null,\"pm\":null,\"pp\":null,\"round\":null,\"min\":null,\"cr\":null}"));
    EXPECT_EQ(nulls.id, 0);
    EXPECT_EQ(nulls.name, QString());
    EXPECT_EQ(nulls.mode, TariffMode::hourly);
    EXPECT_EQ(nulls.roundMinutes, 15);
    EXPECT_TRUE(nulls.controllerRates.empty());

    EXPECT_EQ(Tariff::fromJson(QStringLiteral("{}")).roundMinutes, 15);
}

TEST(TariffSnapshot, UnknownModeIsHourlyAndRealsAreTruncated)
{
    // Fractions are cut toward zero, so 7.9 gives 7 and -3.7 gives -3, not -4. Negative values are
    // kept, and 1e3 is accepted as 1000.
    const Tariff t = Tariff::fromJson(
        QStringLiteral("{\"mode\":\"weekly\",\"round\":7.9,\"rate\":59999.99,\"min\":-3.7,\"pm\":1e3}"));
    EXPECT_EQ(t.mode, TariffMode::hourly);
    EXPECT_EQ(t.roundMinutes, 7);
    EXPECT_EQ(t.ratePerHour, 59999);
    EXPECT_EQ(t.minimumMinutes, -3);
    EXPECT_EQ(t.packageMinutes, 1000);
    // A mode of another type is just no mode.
    EXPECT_EQ(Tariff::fromJson(QStringLiteral("{\"mode\":2}")).mode, TariffMode::hourly);
    EXPECT_EQ(Tariff::fromJson(QStringLiteral("{\"mode\":\"package\"}")).mode, TariffMode::package);
    // Huge numbers are held at the ends of the 64-bit range.
    EXPECT_EQ(Tariff::fromJson(QStringLiteral("{\"rate\":1e300}")).ratePerHour, std::numeric_limits<qint64>::max());
    // This is 2^64 - 1, which fits an unsigned 64-bit integer but not a signed one. A plain
    // conversion would wrap it to -1.
    EXPECT_EQ(Tariff::fromJson(QStringLiteral("{\"rate\":18446744073709551615}")).ratePerHour,
              std::numeric_limits<qint64>::max());
}

TEST(TariffSnapshot, RefusesWhatIsNotAnObjectOrHoldsAWrongType)
{
    // A null document is refused although a null member is not. A number in quotes does not pass
    // for a number, nor a number for a name, and the last entry is cut off before its closing
    // brace.
    const char *bad[] = {
        "",
        "not json",
        "[1,2]",
        "\"hourly\"",
        "null",
        "{\"id\":\"3\"}",
        "{\"rate\":true}",
        "{\"round\":[15]}",
        "{\"name\":42}",
        "{\"pp\":{}}",
        "{\"id\":3",
    };
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Tariff::fromJson(QString::fromUtf8(text)), std::runtime_error);
    }
}

TEST(TariffSnapshot, ControllerRatesGoThroughTheColumnFilter)
{
    // Only "2" survives: 1 and 9 fall outside the accepted range of 2 to 8, a rate of 0 is not
    // positive, "x" is no number, and "120000" is text. Bad entries are dropped one by one without
    // an error.
    const Tariff t = Tariff::fromJson(
        QStringLiteral("{\"rate\":60000,\"cr\":{\"1\":50000,\"2\":80000,\"9\":200000,\"3\":0,\"x\":90000,\"4\":\"120000\"}}"));
    EXPECT_EQ(t.controllerRates, (ControllerRates{{2, 80000}}));
    // "cr" of another type is no rates, not an error.
    for (const char *cr : {"[1]", "\"2\"", "5", "true"}) {
        SCOPED_TRACE(cr);
        EXPECT_TRUE(Tariff::fromJson(QStringLiteral("{\"cr\":%1}").arg(QLatin1String(cr))).controllerRates.empty());
    }
}

TEST(ControllerRatesColumn, EncodesInMapOrderAndEmptyAsNull)
{
    // No rates are stored as null, not as an empty object.
    EXPECT_EQ(encodeControllerRates({}), std::nullopt);
    EXPECT_EQ(encodeControllerRates({{2, 80000}, {3, 100000}}), QStringLiteral("{\"2\":80000,\"3\":100000}"));
    // The order given is kept, even when it is not ascending.
    EXPECT_EQ(encodeControllerRates({{4, 1}, {2, 2}}), QStringLiteral("{\"4\":1,\"2\":2}"));
}

TEST(ControllerRatesColumn, ParsesTolerantly)
{
    struct Case
    {
        std::optional<QString> value;
        ControllerRates expected;
    };
    // Unusable text gives no rates, and a bad entry does not spoil its neighbours. Keys may have a
    // leading zero, so "02" means 2, but not a space or a plus sign. Rates are cut to whole
    // numbers before the check for a positive value: 1.9 becomes 1 and stays, 0.5 becomes 0 and is
    // dropped.
    const Case cases[] = {
        {std::nullopt, {}},
        {QString(), {}},
        {QStringLiteral("{"), {}},
        {QStringLiteral("[[2,80000]]"), {}},
        {QStringLiteral("80000"), {}},
        {QStringLiteral("{\"2\":80000,\"3\":100000}"), {{2, 80000}, {3, 100000}}},
        {QStringLiteral("{\"4\":120000,\"2\":80000}"), {{4, 120000}, {2, 80000}}},
        {QStringLiteral("{\"8\":1.9,\"0\":5,\"-2\":5,\"02\":7,\"2 \":9,\"+3\":9,\"3\":-1,\"5\":0.5}"), {{8, 1}, {2, 7}}},
        {QStringLiteral("{\"2\":null,\"3\":[1],\"4\":{}}"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.value_or(QStringLiteral("<null>")).toStdString());
        EXPECT_EQ(parseControllerRates(c.value), c.expected);
    }
    // Round trip.
    const ControllerRates rates{{3, 95000}, {2, 80000}, {8, 300000}};
    EXPECT_EQ(parseControllerRates(encodeControllerRates(rates)), rates);
}

TEST(ControllerChangesColumn, ParsesTolerantlyAndRoundTrips)
{
    struct Case
    {
        std::optional<QString> value;
        std::vector<ControllerChange> expected;
    };
    // The document must be an array, and each entry an array of exactly two numbers. Other entries
    // are skipped singly: of [1,2,3], ["5",2], [5,null] and [7,3], only the last is kept.
    // Fractions are cut, so 1.7 becomes 1, a value that is valid here although the rates column
    // refuses it as a key.
    const Case cases[] = {
        {std::nullopt, {}},
        {QString(), {}},
        {QStringLiteral("[[620,2"), {}},
        {QStringLiteral("{\"620\":2}"), {}},
        {QStringLiteral("[[620,2],[900],\"text\",[1800,1.7]]"), {{620, 2}, {1800, 1}}},
        {QStringLiteral("[[1,2,3],[\"5\",2],[5,null],[7,3]]"), {{7, 3}}},
        {QStringLiteral("[]"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.value_or(QStringLiteral("<null>")).toStdString());
        EXPECT_EQ(parseControllerChanges(c.value), c.expected);
    }
    // As with the rates, an empty list is stored as null, although "[]" also reads back as empty.
    EXPECT_EQ(encodeControllerChanges({}), std::nullopt);
    const std::vector<ControllerChange> changes{{620, 2}, {1800, 1}};
    EXPECT_EQ(encodeControllerChanges(changes), QStringLiteral("[[620,2],[1800,1]]"));
    EXPECT_EQ(parseControllerChanges(encodeControllerChanges(changes)), changes);
}
