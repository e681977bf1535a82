/*
 * Checks how the guest switch and the guests' lines pass through the store's npc.on and npc.lines
 * entries. Raw text is written with setMeta and read with load, or settings go through save and
 * are loaded back. Each case has its own LayoutStore, so nothing stored by one reaches the next.
 */
#include "core/iso/npc_settings.h"

#include "iso_layout_fixture.h"

#include <gtest/gtest.h>

namespace {

QString repeat(const QString &s, int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

} // namespace

TEST(NpcSettings, OnlyZeroSwitchesGuestsOff)
{
    struct Case
    {
        // No value means the entry is never written, which is a different case from storing an
        // empty string; both leave guests on.
        std::optional<QString> stored;
        bool on;
    };
    // The stored text is compared as it is: " 0" is not trimmed and "false" is not understood as
    // off.
    const Case cases[] = {
        {std::nullopt, true}, {QStringLiteral("1"), true}, {QStringLiteral("false"), true},
        {QStringLiteral(""), true}, {QStringLiteral(" 0"), true}, {QStringLiteral("0"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("(none)")).toStdString());
        LayoutStore ls;
        if (c.stored)
            ls.store->setMeta(QStringLiteral("npc.on"), *c.stored);
        EXPECT_EQ(NpcSettings::load(*ls.store).on, c.on);
    }
}

TEST(NpcSettings, LinesAreTrimmedCutAndCounted)
{
    const QString emoji = QString::fromUtf8("😀"); // a surrogate pair
    struct Case
    {
        const char *name;
        QString stored;
        QStringList lines;
    };
    // Length counts UTF-16 units, and the limit is 90. After 89 letters the pair would fill units
    // 90 and 91, so it is dropped whole instead of being split; after 88 it just fits.
    const std::vector<Case> cases = {
        {"padded line and empty ones", QStringLiteral("   hello  \n\n  \n"), {QStringLiteral("hello")}},
        {"CRLF", QStringLiteral("a\r\nb\r\n"), {QStringLiteral("a"), QStringLiteral("b")}},
        {"100 characters", repeat(QStringLiteral("x"), 100), {repeat(QStringLiteral("x"), 90)}},
        {"a pair across the cut", repeat(QStringLiteral("x"), 89) + emoji + QStringLiteral("yy"),
         {repeat(QStringLiteral("x"), 89)}},
        {"a pair just before the cut", repeat(QStringLiteral("x"), 88) + emoji + QStringLiteral("yy"),
         {repeat(QStringLiteral("x"), 88) + emoji}},
        {"nothing", QString(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LayoutStore ls;
        ls.store->setMeta(QStringLiteral("npc.lines"), c.stored);
        EXPECT_EQ(NpcSettings::load(*ls.store).lines, c.lines);
    }

    // Thousands of lines, a huge one among them: the first thirty survive.
    QStringList many;
    for (int i = 0; i < 5000; ++i)
        many << (i % 3 == 0 ? QString() : QStringLiteral("line %1").arg(i));
    many.insert(1, repeat(QStringLiteral("z"), 100000));
    const QStringList loaded = NpcSettings::parseLines(many.join(QLatin1Char('\n')));
    ASSERT_EQ(loaded.size(), 30);
    EXPECT_EQ(loaded[0], repeat(QStringLiteral("z"), 90));
    EXPECT_EQ(loaded[1], QStringLiteral("line 1"));
    EXPECT_EQ(loaded[29], QStringLiteral("line 43"));
}

TEST(NpcSettings, SaveWritesTheSwitchAndTheFirstThirtyLines)
{
    LayoutStore ls;
    NpcSettings s;
    s.on = false;
    for (int i = 0; i < 35; ++i)
        s.lines << QStringLiteral("l%1").arg(i);
    NpcSettings::save(s, *ls.store);
    // The raw text matters, since "0" is the value that load takes as off.
    EXPECT_EQ(ls.store->getMeta(QStringLiteral("npc.on")), QStringLiteral("0"));
    const NpcSettings back = NpcSettings::load(*ls.store);
    EXPECT_FALSE(back.on);
    EXPECT_EQ(back.lines, s.lines.mid(0, 30));
    s.on = true;
    NpcSettings::save(s, *ls.store);
    EXPECT_EQ(ls.store->getMeta(QStringLiteral("npc.on")), QStringLiteral("1"));
}
