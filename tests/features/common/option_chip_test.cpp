/*
 * Checks an option chip's taps, colours and painting. The first two tests click it and count runs
 * of its action, including an action that schedules the chip's own deletion. The last drives a
 * chip through a chain of states and compares what it paints with a box drawn afresh from the
 * colours it reports, so a box kept from an earlier state would show up as a difference.
 */
#include "features/common/option_chip.h"

#include "support/kit_host.h"
#include "support/wait_until.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

TEST(OptionChip, EveryTapRunsTheActionAndNeverDeselects)
{
    KitHost host;
    int taps = 0;
    auto *chip = optionChip(QStringLiteral("ساعتی"), true, [&] { ++taps; }, std::nullopt, &host.window);
    chip->setIcon(QStringLiteral("sports_esports"), &LauncherPalette::textMuted);
    host.show();
    // The expected colours come from the palette in force at the chip, so the test names roles,
    // not fixed colours.
    const PalettePtr pal = PaletteScope::of(chip);
    EXPECT_EQ(chip->fillColor(), pal->accent);
    EXPECT_EQ(chip->labelColor(), pal->onAccent);
    // The icon was given the muted colour, but selection overrides it; the muted colour is back
    // once the chip is deselected below.
    EXPECT_EQ(chip->iconColor(), pal->onAccent);
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    EXPECT_EQ(taps, 2);
    EXPECT_TRUE(chip->isSelected());

    chip->setSelected(false);
    // Ends any hover the clicks left behind, so the fill read below is the resting one.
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
    // A direct call passes by Qt's own blocking of mouse input on disabled widgets, so the chip
    // has to refuse it itself. The count stays at 2.
    chip->tap();
    EXPECT_EQ(taps, 2);
}

TEST(OptionChip, AnActionThatDeletesTheChipLater)
{
    KitHost host;
    // Goes null when the chip is destroyed, which is what the wait below looks for. The action
    // captures it by reference because it is assigned only after optionChip() returns.
    QPointer<OptionChip> chip;
    int taps = 0;
    chip = optionChip(QStringLiteral("یک"), false, [&] {
        ++taps;
        chip->deleteLater();
    }, std::nullopt, &host.window);
    host.show();
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    // deleteLater() acts only when the event loop handles it, so the chip outlives its own click
    // handler and disappears during this wait.
    EXPECT_TRUE(waitUntil([&] { return chip.isNull(); }, 5000));
    EXPECT_EQ(taps, 1);
}

namespace {

// The chip's box as the painter draws it, antialiased, for comparison.
QImage drawnBox(QSize size, const QColor &fill, const QColor &line, qreal width)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(fill);
    p.setPen(QPen(line, width));
    // The pen is centred on the path, so the rectangle is drawn in by half its width to keep the
    // line inside the image: 0.5 for a line of 1, 0.8 for 1.6.
    p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(width / 2, width / 2, -width / 2, -width / 2), 12,
                      12);
    return image;
}

// The largest channel difference over the text-free bands at both ends.
int boxDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // Skips the middle, where the label is. In an image 100 wide, columns 0 to 12 and 87
            // to 99 are compared. Both images must have the same size, as the second is read at
            // the first one's coordinates.
            if (x > 12 && x < a.width() - 13)
                continue;
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return worst;
}

} // namespace

TEST(OptionChip, TheKeptBoxFollowsEveryStateBackAndForth)
{
    KitHost host(ThemeId::braxLight);
    auto *chip = optionChip(QStringLiteral("ساعتی"), false, [] {}, std::nullopt, &host.window);
    auto *other = optionChip(QStringLiteral("روزانه"), false, [] {}, std::nullopt, &host.window);
    other->move(0, 60);
    chip->resize(chip->sizeHint());
    host.show();
    // The focus starts elsewhere: the chip's own comes by the keyboard.
    other->setFocus(Qt::OtherFocusReason);
    struct Step
    {
        const char *what;
        std::function<void()> change;
        // The expected line width. Anything above 1 also means the focus ring is expected, drawn
        // in the accent colour in place of the outline colour.
        qreal line;
    };
    // The steps build on each other: the extra width and the warning outline stay in force for the
    // later ones, so reordering them changes what is tested.
    const Step steps[] = {
        {"plain", [] {}, 1.0},
        {"selected", [&] { chip->setSelected(true); }, 1.0},
        {"plain again", [&] { chip->setSelected(false); }, 1.0},
        {"wider", [&] { chip->resize(chip->width() + 30, chip->height()); }, 1.0},
        {"outlined in warning", [&] { chip->setBorderColor(ColorRef(&LauncherPalette::warning)); }, 1.0},
        {"keyboard focus", [&] { chip->setFocus(Qt::TabFocusReason); }, 1.6},
        {"focus gone", [&] { other->setFocus(Qt::TabFocusReason); }, 1.0},
        {"selected in the dark", [&] {
             chip->setSelected(true);
             host.controller.setTheme(ThemeId::braxDark);
             // Jumps the theme blend to its end, so the comparison sees the settled dark colours
             // and not a mix of two themes.
             host.scope->blendAnimation()->setCurrentTime(PaletteScope::blendMs);
         }, 1.0},
        {"disabled", [&] { chip->setEnabled(false); }, 1.0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        QApplication::processEvents();
        QImage shown(chip->size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        // The empty flags leave out the window background and child widgets, so the pixels outside
        // the rounded corners stay transparent as in the reference image.
        chip->render(&shown, QPoint(), QRegion(), {});
        const bool ring = step.line > 1;
        ASSERT_TRUE(!ring || chip->hasFocus());
        const QColor line = ring ? PaletteScope::of(chip)->accent : chip->outlineColor();
        // Allows a difference of 3 out of 255 per channel.
        EXPECT_LE(boxDifference(shown, drawnBox(chip->size(), chip->fillColor(), line, step.line)), 3);
    }
}
