/*
 * Tests the widget that carries a panel's drop shadow as a separate sibling rather than as a
 * graphics effect. Most tests build a PanelFixture, change the panel, let repaints or events run,
 * and then compare paint counts, picture counts, geometry or pixels. The shadow is reached through
 * OuterShadow::of, so the checks also cover the link between the two widgets while the panel
 * moves, changes parent or is deleted.
 */
#include "ui/glass/outer_shadow.h"

#include "support/kit_host.h"
#include "ui/glass/glass_panel.h"

#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A child that counts its paints and fills itself opaque.
class CountingChild : public QWidget
{
public:
    using QWidget::QWidget;
    // Runs on for the child's whole life, so tests compare it with a value read just before the
    // step they measure.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::red);
    }
};

// A panel of 300 × 200 at (150, 100) whose child fills it whole.
struct PanelFixture
{
    // Must stay declared before panel: members are initialised in this order, and the panel's
    // constructor takes the address of host.window.
    KitHost host;
    GlassPanel *panel;
    CountingChild *child = new CountingChild;

    explicit PanelFixture(ThemeId theme = ThemeId::braxDark)
        : host(theme, QSize(600, 450)), panel(new GlassPanel(&host.window))
    {
        // Without padding the child reaches the panel's edges, which the pixel checks close to the
        // border rely on.
        panel->setPadding(QMargins());
        panel->setNoBlur(true);
        panel->setChild(child);
        panel->setGeometry(150, 100, 300, 200);
        host.show();
        // Gets the first paint done here, so that the tests count only the paints they cause
        // themselves.
        host.window.repaint();
    }

    OuterShadow *shadow() const { return OuterShadow::of(panel); }
    QImage frame() { return host.window.grab().toImage(); }
};

} // namespace

TEST(OuterShadow, APaintDrawsThePanelsChildrenOnceAndNeverThroughAnEffect)
{
    PanelFixture f;
    ASSERT_NE(f.shadow(), nullptr);
    EXPECT_EQ(f.panel->graphicsEffect(), nullptr);
    for (int frame = 1; frame <= 3; ++frame) {
        const int before = f.child->paints;
        // repaint() paints before it returns, so the counter can be read at once without running
        // the event loop.
        f.host.window.repaint();
        EXPECT_EQ(f.child->paints - before, 1) << "frame " << frame;
    }
    // Painting the shadow alone, below the panel, leaves the children be.
    const int before = f.child->paints;
    // The panel's last row is y = 299, so this strip from 310 to 349 holds shadow but no part of
    // the child.
    f.host.window.repaint(QRect(150, 310, 300, 40));
    EXPECT_EQ(f.child->paints, before);
}

TEST(OuterShadow, ThePictureIsKeptUntilSizeRadiusOrColourChange)
{
    PanelFixture f;
    OuterShadow *shadow = f.shadow();
    ASSERT_NE(shadow, nullptr);
    const int first = shadow->picturesMade();
    EXPECT_GE(first, 1);

    struct Step
    {
        const char *what;
        std::function<void(PanelFixture &)> change;
        bool remade;
    };
    // The steps share one fixture and build on each other: the new radius, for example, is set on
    // a panel already moved and widened to 320.
    const Step steps[] = {
        {"a plain repaint", [](PanelFixture &) {}, false},
        {"a move", [](PanelFixture &x) { x.panel->move(120, 90); }, false},
        {"a fade and a shift", [](PanelFixture &x) { x.shadow()->setOpacity(0.4); x.shadow()->setShift({0, 6}); },
         false},
        {"a new size", [](PanelFixture &x) { x.panel->resize(320, 200); }, true},
        {"a new radius", [](PanelFixture &x) { x.panel->setRadius(30); }, true},
        {"a glow", [](PanelFixture &x) { x.panel->setGlowColor(QColor(0x34, 0xD3, 0x99)); }, true},
        {"the light palette",
         [](PanelFixture &x) {
             x.host.controller.setTheme(ThemeId::braxLight);
             // Jumps to the end of the blend, so the repaints below see the final light colours
             // and not a mixture.
             x.host.scope->blendAnimation()->setCurrentTime(PaletteScope::blendMs);
         },
         true},
        {"another repaint", [](PanelFixture &) {}, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        const int before = shadow->picturesMade();
        step.change(f);
        // Two repaints in a row: a change may cost one new picture in the first, and the second
        // has to reuse it.
        f.host.window.repaint();
        f.host.window.repaint();
        EXPECT_EQ(shadow->picturesMade() - before, step.remade ? 1 : 0);
    }
}

TEST(OuterShadow, FollowsThePanelsPlaceStackingAndVisibility)
{
    PanelFixture f;
    // Created after the panel and therefore stacked above it, which gives the later raise()
    // something to pass.
    auto *sibling = new QWidget(&f.host.window);
    sibling->setGeometry(0, 0, 50, 50);
    sibling->show();
    auto *other = new QWidget(&f.host.window);
    auto *layout = new QVBoxLayout(other);
    other->setGeometry(0, 0, 600, 450);

    struct Step
    {
        const char *what;
        std::function<void(PanelFixture &)> change;
    };
    const Step steps[] = {
        {"moved", [](PanelFixture &x) { x.panel->move(40, 60); }},
        {"raised over a newer sibling", [](PanelFixture &x) { x.panel->raise(); }},
        {"hidden", [](PanelFixture &x) { x.panel->hide(); }},
        {"shown", [](PanelFixture &x) { x.panel->show(); }},
        {"put into another parent's layout", [layout](PanelFixture &x) { layout->addWidget(x.panel); }},
        {"resized by that layout", [other](PanelFixture &x) { other->show(); other->resize(500, 400); }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change(f);
        // Qt posts layout requests as events, so they have to be delivered before the geometry is
        // compared.
        QApplication::processEvents();
        OuterShadow *shadow = f.shadow();
        ASSERT_NE(shadow, nullptr);
        EXPECT_EQ(shadow->parentWidget(), f.panel->parentWidget());
        // isHidden() tells the widget's own state even while its parent is not shown, as when the
        // panel has just joined the layout of the still hidden parent.
        EXPECT_EQ(shadow->isHidden(), f.panel->isHidden());
        // Right beneath the panel and reaching past it on every side.
        const QObjectList &kids = f.panel->parentWidget()->children();
        // Qt keeps sibling widgets in stacking order in this list, so adjacent places mean that
        // nothing lies between shadow and panel.
        EXPECT_EQ(kids.indexOf(shadow) + 1, kids.indexOf(f.panel));
        EXPECT_TRUE(shadow->geometry().contains(f.panel->geometry()));
        EXPECT_GT(shadow->geometry().bottom(), f.panel->geometry().bottom() + 24);
        // Mouse presses go through it.
        EXPECT_TRUE(shadow->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
}

TEST(OuterShadow, ShadowBelowThePanelAndChildrenCutAtTheCorners)
{
    PanelFixture f(ThemeId::braxLight);
    const QImage image = f.frame();
    const QRgb background = image.pixel(10, 440);
    // Below the panel the drop shadow darkens the background; far away not.
    const QRgb below = image.pixel(300, 312);
    // Row 312 is 13 pixels below the panel's last row.
    EXPECT_LT(qGray(below), qGray(background));
    EXPECT_EQ(image.pixel(580, 20), image.pixel(20, 20));
    // The child fills the panel but for its rounded corners.
    EXPECT_EQ(image.pixel(300, 200), qRgb(255, 0, 0));
    // Halfway down the left side, two pixels in from the edge at 150, the rounding no longer cuts
    // anything.
    EXPECT_EQ(image.pixel(152, 200), qRgb(255, 0, 0));
    EXPECT_NE(image.pixel(151, 101), qRgb(255, 0, 0));
    EXPECT_NE(image.pixel(448, 298), qRgb(255, 0, 0));
    // Deleting the panel takes its shadow along.
    QPointer<OuterShadow> shadow = f.shadow();
    // The fixture holds a plain pointer and the window drops a deleted child from its list, so
    // this early delete is not repeated at teardown.
    delete f.panel;
    EXPECT_TRUE(shadow.isNull());
}

TEST(OuterShadow, WithoutAParentNothingIsShownAndItJoinsLater)
{
    KitHost host;
    auto *panel = new GlassPanel;
    OuterShadow *shadow = OuterShadow::of(panel);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->parentWidget(), nullptr);
    EXPECT_FALSE(shadow->isVisible());
    panel->setParent(&host.window);
    panel->setGeometry(10, 10, 100, 80);
    panel->show();
    // A child counts as visible only once its window is shown, so the last check has to come after
    // this.
    host.show();
    EXPECT_EQ(OuterShadow::of(panel), shadow);
    EXPECT_EQ(shadow->parentWidget(), &host.window);
    EXPECT_TRUE(shadow->isVisible());
}
