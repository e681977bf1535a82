#include "features/common/option_chip.h"

#include "support/kit_host.h"
#include "support/wait_until.h"

#include <QTest>

#include <gtest/gtest.h>

TEST(OptionChip, EveryTapRunsTheActionAndNeverDeselects)
{
    KitHost host;
    int taps = 0;
    auto *chip = optionChip(QStringLiteral("ساعتی"), true, [&] { ++taps; }, std::nullopt, &host.window);
    chip->setIcon(QStringLiteral("sports_esports"), &LauncherPalette::textMuted);
    host.show();
    const PalettePtr pal = PaletteScope::of(chip);
    EXPECT_EQ(chip->fillColor(), pal->accent);
    EXPECT_EQ(chip->labelColor(), pal->onAccent);
    EXPECT_EQ(chip->iconColor(), pal->onAccent);
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    EXPECT_EQ(taps, 2);
    EXPECT_TRUE(chip->isSelected());

    chip->setSelected(false);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(chip, &leave);
    chip->setBorderColor(ColorRef(&LauncherPalette::warning));
    EXPECT_EQ(chip->fillColor(), pal->panel);
    EXPECT_EQ(chip->outlineColor(), pal->warning);
    EXPECT_EQ(chip->labelColor(), pal->text);
    EXPECT_EQ(chip->iconColor(), pal->textMuted);

    // Disabled: muted and deaf.
    chip->setEnabled(false);
    EXPECT_EQ(chip->labelColor(), pal->textMuted);
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    chip->tap();
    EXPECT_EQ(taps, 2);
}

TEST(OptionChip, AnActionThatDeletesTheChipLater)
{
    KitHost host;
    QPointer<OptionChip> chip;
    int taps = 0;
    chip = optionChip(QStringLiteral("یک"), false, [&] {
        ++taps;
        chip->deleteLater();
    }, std::nullopt, &host.window);
    host.show();
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    EXPECT_TRUE(waitUntil([&] { return chip.isNull(); }, 5000));
    EXPECT_EQ(taps, 1);
}
