/*
 * Checks that a click or the space key on a switch only reports the opposite value to its
 * callback, while the shown state changes through setChecked().
 */
#include "ui/buttons/kit_switch.h"

#include "support/kit_host.h"

#include <QTest>

#include <gtest/gtest.h>

TEST(KitSwitch, ATapAsksForTheOtherValueAndTheOwnerSetsIt)
{
    KitHost host;
    std::vector<bool> asked;
    auto *sw = new KitSwitch(false, [&](bool on) { asked.push_back(on); }, &host.window);
    host.show();
    EXPECT_EQ(sw->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseClick(sw, Qt::LeftButton, {}, sw->rect().center());
    EXPECT_EQ(asked, std::vector<bool>{true});
    EXPECT_FALSE(sw->isChecked()) << "the switch shows what it is given";

    sw->setChecked(true);
    EXPECT_TRUE(sw->isChecked());
    // position() is polled because it may take a while to reach 1.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sw->position() > 0.999; }, 2000));
    sw->setFocus();
    QTest::keyClick(sw, Qt::Key_Space);
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
}
