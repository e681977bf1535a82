/*
 * Works the panels around the hall view, namely the two toolbars, the edit switch, the catalogue
 * and the inspector, by clicking their real widgets. A click changes the view's state or the
 * store, and the tests then check that the panels, the scene and the stored rows agree. Most tests
 * store their items first, enter edit mode with edit(), pick something in the hall and then use
 * the card the inspector shows for it. Cards follow the selection and the tool, so a part is
 * looked up after the selection that brings up its card.
 */
#include "iso_view_fixture.h"

#include "core/digits.h"

#include "features/iso/iso_catalogue.h"
#include "features/iso/iso_catalogue_tile.h"
#include "features/iso/iso_chip.h"
#include "features/iso/iso_edit_toolbar.h"
#include "features/iso/iso_inspector.h"
#include "features/iso/iso_panel.h"
#include "features/iso/iso_stepper_row.h"
#include "features/iso/iso_swatch.h"
#include "features/iso/iso_tool_button.h"
#include "features/iso/iso_view_toolbar.h"
#include "features/iso/label_field.h"
#include "ui/buttons/ghost_button.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/kit/text_view.h"

#include <QScrollBar>

namespace {

class IsoPanelsTest : public IsoViewTest
{
protected:
    // Enters through the switch as an operator does. settle() lets the panels appear and the hall
    // refit around them, so that points taken with at() afterwards match the screen.
    void edit()
    {
        open();
        click(view().editSwitch());
        settle();
    }

    // Takes hall cells and works out the screen point at the time of the click, so it follows the
    // present zoom and pan. It picks something up while the select tool is on; with another tool
    // the click belongs to that tool.
    void select(double x, double y)
    {
        clickAt(at(x, y));
        settle();
    }

    IsoInspector *inspector() { return view().inspector(); }

    // The texts of the card, in order.
    QStringList cardTexts()
    {
        QStringList out;
        // findChildren() goes through children in the order they are held by their parent, which
        // is why the tests can take the first text as the title.
        for (TextView *t : inspector()->body()->findChildren<TextView *>())
            out << t->text();
        return out;
    }
    QStringList cardButtons()
    {
        QStringList out;
        for (GhostButton *b : inspector()->body()->findChildren<GhostButton *>())
            out << b->label();
        return out;
    }
    // Finds a part of the present card by type and object name, such as "model:ps5" or "stepper"
    // names like "length". Null if the card has no such part, so tests assert where a card could
    // be the wrong one.
    template <typename T>
    T *part(const char *name)
    {
        return inspector()->body()->findChild<T *>(QString::fromLatin1(name));
    }
    IsoStepperRow *stepper(const char *name) { return part<IsoStepperRow>(name); }
};

TEST_F(IsoPanelsTest, TheViewToolbarShowsItsTenButtonsAndTheirStates)
{
    placed(QStringLiteral("PC 1"), DeviceModel::pc, 4, 4);
    open();
    IsoViewToolbar *bar = view().viewToolbar();
    const char *const tips[] = {
        "چرخش دید به چپ",
        "چرخش دید به راست",
        "کوچکنمایی",
        "بزرگنمایی",
        "جا دادن کل سالن در صفحه",
        "دیوارها: هوشمند (کلیک = تغییر بین هوشمند، بلند، کوتاه)",
        "مخفی کردن نام و تایمر",
        "مهمانهای متحرک روشن است (کاراکترهایی که وارد میشوند و جمله میگویند)",
        "نمای نرم و روان (برای سبک پیکسلی روشن کن)",
        "انیمیشن روشن است (بازیکنهای متحرک؛ برای کامپیوتر ضعیف خاموش کن)",
    };
    // At the start labels (6), guests (7) and animation (9) are on and pixel style (8) is off. The
    // first six buttons are not lit.
    const bool active[] = {false, false, false, false, false, false, true, true, false, true};
    for (int i = 0; i < IsoViewToolbar::count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bar->button(i)->toolTip(), u(tips[i]));
        EXPECT_EQ(bar->button(i)->isActive(), active[i]);
        EXPECT_TRUE(bar->button(i)->isTappable());
    }
    // The toolbar stands at the start (right) edge, the switch at the end.
    EXPECT_GT(bar->geometry().center().x(), 640);
    EXPECT_LT(view().editSwitch()->geometry().center().x(), 640);

    // The three switches are clicked without a pause, so none may undo or swallow the change of
    // another.
    click(bar->button(6));
    click(bar->button(7));
    click(bar->button(8));
    settle();
    EXPECT_FALSE(state().showLabels);
    EXPECT_EQ(bar->button(6)->toolTip(), u("نمایش نام و تایمر"));
    EXPECT_FALSE(bar->button(6)->isActive());
    EXPECT_EQ(bar->button(7)->toolTip(), u("مهمانهای متحرک خاموش است"));
    EXPECT_FALSE(bar->button(7)->isActive());
    EXPECT_EQ(bar->button(8)->toolTip(), u("سبک پیکسلی روشن است (برای نمای نرم و روان خاموش کن)"));
    EXPECT_TRUE(bar->button(8)->isActive());
    // Guests depend on the animation: turning it off also disables button 7, as checked below.
    click(bar->button(9));
    settle();
    EXPECT_EQ(bar->button(9)->toolTip(), u("انیمیشن خاموش است"));
    EXPECT_FALSE(bar->button(9)->isActive());
    // Disabled: muted icon, taps do nothing.
    EXPECT_FALSE(bar->button(7)->isTappable());
    EXPECT_NEAR(bar->button(7)->iconColor().alphaF(), 0.32, 0.01);
    // Guests are already off from the earlier click, so a tap that got through would turn them on
    // and be seen here.
    click(bar->button(7));
    EXPECT_FALSE(state().guests);
}

TEST_F(IsoPanelsTest, TheEditSwitchTurnsTheEditorOnAndOff)
{
    // Placed at the corner cell (0, 0), so that the click at (1, 1) below lands on it.
    const qint64 pc = placed(QStringLiteral("PC 1"), DeviceModel::pc, 0, 0);
    open();
    IsoEditSwitch *sw = view().editSwitch();
    EXPECT_EQ(sw->label(), u("ویرایش سالن"));
    EXPECT_TRUE(view().hint()->isVisible());
    EXPECT_FALSE(view().catalogue()->isVisible());
    EXPECT_EQ(canvas()->cursor().shape(), Qt::OpenHandCursor);
    const double zoom = state().zoom;

    click(sw);
    settle();
    EXPECT_TRUE(state().edit);
    EXPECT_TRUE(sw->isSelected());
    EXPECT_EQ(sw->label(), u("پایان ویرایش"));
    EXPECT_FALSE(view().hint()->isVisible());
    EXPECT_TRUE(view().catalogue()->isVisible());
    EXPECT_TRUE(view().inspector()->isVisible());
    EXPECT_TRUE(view().editToolbar()->isVisible());
    EXPECT_EQ(canvas()->cursor().shape(), Qt::ArrowCursor);
    // Refitted around the panels, the whole hall in view.
    EXPECT_LT(state().zoom, zoom);

    select(1, 1);
    EXPECT_EQ(state().selectedKey, QStringLiteral("d:%1").arg(pc));
    // Arming a tile while a device is selected leaves both a tool and a spec for the switch to
    // clear on the way out.
    click(view().catalogue()->tiles().front());
    settle();
    EXPECT_EQ(canvas()->cursor().shape(), Qt::CrossCursor);
    click(sw);
    settle();
    EXPECT_FALSE(state().edit);
    EXPECT_EQ(state().tool, IsoFloorView::Tool::select);
    EXPECT_FALSE(state().spec);
    EXPECT_FALSE(state().selectedKey);
    // Leaving edit mode fits the hall again without the panels. The zoom is worked out anew, hence
    // the small tolerance.
    EXPECT_NEAR(state().zoom, zoom, 1e-9);
    EXPECT_TRUE(view().hint()->isVisible());
}

TEST_F(IsoPanelsTest, TheEditToolbarChoosesToolsAndOffersUndoAndRedo)
{
    item(ItemKind::chair, 6, 6);
    edit();
    IsoEditToolbar *bar = view().editToolbar();
    const char *const tips[] = {"انتخاب و جابهجایی", "کشیدن دیوار (کلیک و بکش)", "پارتیشن شیشهای",
                                "ریسهٔ RGB: روی دیوار بکش", "ساخت اتاق (VIP): یک مستطیل بکش", "برگشت (Ctrl+Z)",
                                "جلو (Ctrl+Y)"};
    for (int i = 0; i < IsoEditToolbar::count; ++i)
        EXPECT_EQ(bar->button(i)->toolTip(), u(tips[i]));
    EXPECT_TRUE(bar->button(0)->isActive());
    // The chair was put into the store directly, so there is nothing to undo or redo yet.
    EXPECT_FALSE(bar->button(5)->isTappable());
    EXPECT_FALSE(bar->button(6)->isTappable());

    select(6, 6);
    ASSERT_TRUE(state().selectedKey);
    // Choosing the select tool when it is already on keeps the selection; the drawing tools below
    // drop it.
    click(bar->button(0));
    EXPECT_TRUE(state().selectedKey);
    for (int i = 1; i <= 4; ++i) {
        // From the second round on, the drawing tool of the round before is still on at this
        // click. Button 0 goes back to selecting and the next click selects the chair, so that the
        // tool under test has a selection to clear.
        select(6, 6);
        click(bar->button(0));
        select(6, 6);
        click(bar->button(i));
        settle();
        // The place of a button in the toolbar is also the number of its Tool value, so the two
        // orders must change together.
        EXPECT_EQ(int(state().tool), i);
        EXPECT_FALSE(state().selectedKey);
        EXPECT_TRUE(bar->button(i)->isActive());
        EXPECT_FALSE(bar->button(0)->isActive());
    }
}

TEST_F(IsoPanelsTest, TheCatalogueOffersEveryModelAndKindOnceAndArmsOne)
{
    item(ItemKind::chair, 6, 6);
    edit();
    QStringList labels;
    for (IsoCatalogueTile *t : view().catalogue()->tiles())
        labels << t->label();
    // The order counts: five device models first, then the item kinds by section. Walls are
    // absent, for they are drawn with a tool and not placed from a tile.
    EXPECT_EQ(labels, (QStringList{u("PC گیمینگ"), u("PC VIP"), u("PlayStation 5"), u("Xbox"), u("شبیهساز رانندگی"),
                                   u("درب"), u("کف و فرش اتاق"), u("میز"), u("صندلی"), u("مبل"), u("پیشخوان"),
                                   u("تلویزیون"), u("یخچال بوفه"), u("یخچال نوشیدنی"), u("گلدان"), u("سطل اشغال"),
                                   u("ریسهٔ RGB"), u("تابلو"), u("چراغ نئونی"), u("صندوق"), u("مدیریت گیمنت")}));
    QStringList headings;
    for (TextView *t : view().catalogue()->findChildren<TextView *>())
        headings << t->text();
    for (const char *h : {"افزودن به سالن", "دستگاهها", "ساختار", "مبلمان", "دکور", "بخشهای گیمنت"})
        EXPECT_TRUE(headings.contains(u(h))) << h;

    select(6, 6);
    ASSERT_TRUE(state().selectedKey);
    // Collects all armed tiles, so comparing with a list of one also shows that the tile armed
    // before was let go.
    const auto armed = [&] {
        QStringList out;
        for (IsoCatalogueTile *t : view().catalogue()->tiles())
            if (t->isArmed())
                out << t->label();
        return out;
    };
    IsoCatalogueTile *sofa = view().catalogue()->tile(u("مبل"));
    IsoCatalogueTile *xbox = view().catalogue()->tile(u("Xbox"));
    click(xbox);
    settle();
    EXPECT_EQ(armed(), QStringList{u("Xbox")});
    EXPECT_FALSE(state().selectedKey);
    key(Qt::Key_R);
    EXPECT_EQ(state().placeRot, 1);
    // The catalogue scrolls, so a tile has to be brought into view before a click can land on it.
    view().catalogue()->scrollArea()->ensureWidgetVisible(sofa);
    click(sofa);
    settle();
    EXPECT_EQ(armed(), QStringList{u("مبل")});
    // The turn made with R belongs to the tile that was armed; a new one starts at 0.
    EXPECT_EQ(state().placeRot, 0);
    key(Qt::Key_R);
    // Arming the same tile again also resets the turn.
    click(sofa);
    EXPECT_EQ(state().placeRot, 0);
    // The hall shows where it would go, red where it may not.
    view().catalogue()->scrollArea()->ensureWidgetVisible(xbox);
    click(xbox);
    settle();
    moveTo(at(10, 10));
    ASSERT_TRUE(view().ghost());
    EXPECT_TRUE(view().ghost()->valid);
    EXPECT_FALSE(view().ghost()->prims.empty());
    // The chair stands at (6, 6), not under the pointer, so the ghost turns invalid only if its
    // whole footprint is checked.
    moveTo(at(5, 5));
    ASSERT_TRUE(view().ghost());
    EXPECT_FALSE(view().ghost()->valid);
}

TEST_F(IsoPanelsTest, TheInspectorShowsTheCardOfWhatIsDone)
{
    const qint64 tariff = hourly();
    const qint64 group = store->saveGroup(QStringLiteral("VIP"), DeviceKind::pc, tariff, 1);
    // PC 1 starts at x = 2 and PC 2 at x = 4, so PC 1 has two cells of width before it meets its
    // neighbour. The refused model further down relies on this.
    placed(QStringLiteral("PC 1"), DeviceModel::pcVip, 2, 2, 0, group);
    placed(QStringLiteral("PC 2"), DeviceModel::pc, 4, 2);
    item(ItemKind::table, 12, 2);
    item(ItemKind::wall, 2, 10, 5, 1);
    item(ItemKind::door, 7, 10);
    const std::vector<qint64> room = store->addRoom(14, 8, 6, 5);
    edit();
    // With nothing selected and the select tool on, the inspector shows the card of the hall
    // itself.
    EXPECT_EQ(inspector()->card(), IsoInspector::Card::hall);
    EXPECT_EQ(cardTexts().front(), u("ویرایش سالن"));
    EXPECT_TRUE(cardTexts().contains(u("۳۲ × ۲۲ خانه · هر گیمنت هر اندازهای خواست")));

    struct Case
    {
        QPointF cell;
        QString title;
        QStringList buttons;
    };
    // The buttons tell the cards apart: a device has a dashboard and no copy, a wall changes
    // direction where a table or door rotates, and a room's floor does neither.
    const Case cases[] = {
        {{3, 3}, u("PC 1"), {u("چرخش"), u("داشبورد"), u("حذف دستگاه")}},
        {{12, 2}, u("میز"), {u("چرخش"), u("کپی"), u("حذف")}},
        {{4, 10}, u("دیوار"), {u("تغییر جهت (افقی/عمودی)"), u("کپی"), u("حذف")}},
        {{7, 10}, u("درب"), {u("چرخش"), u("کپی"), u("حذف")}},
        {{15, 9}, u("کف و فرش اتاق"), {u("کپی"), u("حذف")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // The cells lie within the items. The wall starts at x = 2 and is 5 long, covering 2 to 6,
        // so x = 4 hits it and x = 7 hits the door next to it.
        select(c.cell.x(), c.cell.y());
        ASSERT_TRUE(state().selectedKey);
        EXPECT_TRUE(cardTexts().contains(c.title));
        EXPECT_EQ(cardButtons(), c.buttons);
    }
    select(3, 3);
    EXPECT_EQ(inspector()->card(), IsoInspector::Card::device);
    EXPECT_TRUE(cardTexts().contains(QStringLiteral("VIP")));
    EXPECT_TRUE(part<IsoChip>("model:pcVip")->isSelected());
    EXPECT_FALSE(part<IsoChip>("model:pc")->isSelected());
    select(5, 3);
    EXPECT_TRUE(cardTexts().contains(u("بدون گروه")));
    EXPECT_TRUE(part<IsoChip>("model:pc")->isSelected());
    // A model that fits is stored; one that does not is refused.
    click(part<IsoChip>("model:ps5"));
    settle();
    // devices() is read by position here: index 0 is PC 1 and index 1 is PC 2.
    EXPECT_EQ(store->devices()[1].model, DeviceModel::ps5);
    select(3, 3);
    click(part<IsoChip>("model:sim"));
    settle();
    EXPECT_EQ(toastText(), u("اینجا دستگاه دیگری هست"));
    // A refusal must leave the stored model as it was, besides showing the message.
    EXPECT_EQ(store->devices()[0].model, DeviceModel::pcVip);

    // The tools' cards.
    const struct
    {
        int tool;
        const char *title;
    } tools[] = {{1, "کشیدن دیوار"}, {2, "پارتیشن شیشهای"}, {3, "ریسهٔ RGB"}, {4, "ساخت اتاق"}};
    for (const auto &t : tools) {
        click(view().editToolbar()->button(t.tool));
        settle();
        EXPECT_EQ(inspector()->card(), IsoInspector::Card::drawing);
        EXPECT_EQ(cardTexts().front(), u(t.title));
    }
    click(view().catalogue()->tiles().front());
    settle();
    EXPECT_EQ(inspector()->card(), IsoInspector::Card::placing);
    EXPECT_EQ(cardTexts().front(), u("PC گیمینگ"));
    EXPECT_EQ(cardButtons(), QStringList{u("چرخش")});
    // This card has a single button, so the first one found is the rotate button.
    click(inspector()->body()->findChild<GhostButton *>());
    EXPECT_EQ(state().placeRot, 1);
}

// Puts each size at its lower and then its upper limit, checks that the stepper stops there, and
// takes one step back inside. The second half checks which way a line grows.
TEST_F(IsoPanelsTest, SteppersStopAtTheirLimits)
{
    const qint64 wall = item(ItemKind::wall, 2, 4, 3, 1);
    const qint64 post = item(ItemKind::wall, 2, 8, 1, 1);
    const qint64 zone = item(ItemKind::zone, 6, 6, 3, 2);
    edit();
    // setTo writes a size straight to the store, select brings up the card with the stepper, and
    // stored reads the size back after the click.
    struct Case
    {
        const char *stepper;
        std::function<void()> select;
        std::function<void(int)> setTo;
        int min;
        int max;
        std::function<int()> stored;
    };
    // The hall cases come first, while nothing is selected and the hall card is showing, so they
    // need no selection.
    const Case cases[] = {
        {"hallWidth", [] {}, [&](int n) { store->resizeHall(n, store->floorArea().h()); }, 12, 64,
         [&] { return store->floorArea().w(); }},
        {"hallLength", [] {}, [&](int n) { store->resizeHall(store->floorArea().w(), n); }, 10, 44,
         [&] { return store->floorArea().h(); }},
        {"length", [&] { select(2, 4); },
         [&](int n) {
             FloorItemEdit e;
             e.w = n;
             store->updateFloorItem(wall, e);
         },
         1, 40, [&] { return itemOf(wall)->w; }},
        {"width", [&] { select(7, 7); },
         [&](int n) {
             FloorItemEdit e;
             e.w = n;
             store->updateFloorItem(zone, e);
         },
         2, 30, [&] { return itemOf(zone)->w; }},
        {"length", [&] { select(7, 7); },
         [&](int n) {
             FloorItemEdit e;
             e.d = n;
             store->updateFloorItem(zone, e);
         },
         2, 20, [&] { return itemOf(zone)->d; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stepper);
        // The largest hall leaves room for the largest items: the wall reaches 2 + 40 = 42 of 64
        // across, the zone 6 + 30 = 36 across and 6 + 20 = 26 of 44 down.
        view().resizeHall(64, 44);
        for (const int edge : {c.min, c.max}) {
            c.setTo(edge);
            // setTo went past floor(), so the view has to be told before the card can show the new
            // size.
            floor().reload();
            settle();
            // The cells chosen stay inside at the smallest size: (2, 4) is the wall's first cell,
            // and a zone of 2 by 2 at (6, 6) still covers (7, 7).
            c.select();
            IsoStepperRow *row = stepper(c.stepper);
            ASSERT_TRUE(row);
            EXPECT_EQ(row->valueText(), faDigits(edge));
            EXPECT_EQ(row->less()->isTappable(), edge > c.min);
            EXPECT_EQ(row->more()->isTappable(), edge < c.max);
            // Steps away from the limit with the button that is still enabled, so a hall width of
            // 12 becomes 13 and one of 64 becomes 63.
            click(edge == c.min ? row->more() : row->less());
            settle();
            EXPECT_EQ(c.stored(), edge == c.min ? edge + 1 : edge - 1);
        }
    }
    // A line keeps its direction; one as long as wide runs along x.
    FloorItemEdit small;
    // The loop left the zone 29 by 19 and the wall 39 long. Both reach past x = 32, so they are
    // shrunk before the hall goes back to 32 by 22.
    small.w = 3;
    small.d = 2;
    store->updateFloorItem(zone, small);
    const struct
    {
        qint64 id;
        QPointF cell;
        QSize after;
    } lines[] = {{wall, {2, 4}, {4, 1}}, {post, {2, 8}, {2, 1}}};
    // The wall grows from 3 by 1 to 4 by 1. The post is 1 by 1 and has no direction of its own, so
    // it becomes 2 by 1.
    FloorItemEdit three;
    three.w = 3;
    store->updateFloorItem(wall, three);
    view().resizeHall(32, 22);
    ASSERT_EQ(store->floorArea().w(), 32);
    for (const auto &l : lines) {
        select(l.cell.x(), l.cell.y());
        click(stepper("length")->more());
        settle();
        EXPECT_EQ(QSize(itemOf(l.id)->w, itemOf(l.id)->d), l.after);
    }
    // The post is still selected from the last round. Turning swaps its sides from 2 by 1 to 1 by
    // 2, and the next step must then add to the depth, giving 1 by 3.
    press(inspector(), "direction");
    settle();
    EXPECT_EQ(QSize(itemOf(post)->w, itemOf(post)->d), QSize(1, 2));
    select(2, 8);
    click(stepper("length")->more());
    settle();
    EXPECT_EQ(QSize(itemOf(post)->w, itemOf(post)->d), QSize(1, 3));
}

TEST_F(IsoPanelsTest, ATallCardScrollsInAShortView)
{
    const std::vector<qint64> room = store->addRoom(6, 6, 5, 5);
    edit();
    // Short enough that the card of a room cannot show all its rows at once.
    view().resize(1040, 460);
    settle();
    clickAt(pointOn(QStringLiteral("i:%1").arg(room.front())));
    settle();
    ASSERT_EQ(inspector()->card(), IsoInspector::Card::item);
    // The card keeps 12 pixels free below it and scrolls instead of running past the canvas.
    EXPECT_LE(inspector()->geometry().bottom(), canvas()->height() - 12);
    QScrollBar *bar = inspector()->scrollArea()->verticalScrollBar();
    // A maximum above zero means the content is taller than the space it is shown in.
    EXPECT_GT(bar->maximum(), 0);
    // The last button can be brought into view and used.
    GhostButton *remove = part<GhostButton>("delete");
    inspector()->scrollArea()->ensureWidgetVisible(remove);
    settle();
    click(remove);
    settle();
    EXPECT_FALSE(itemOf(room.front()));
}

// A painting packs two things into rot: twice the design, plus 1 when it hangs on the other side.
// Design 3 on the near face is 6, and changing either part must keep the other.
TEST_F(IsoPanelsTest, APaintingKeepsItsSideAndItsDesign)
{
    item(ItemKind::wall, 4, 4, 6, 1);
    // Design 3 on the near face.
    const qint64 painting = item(ItemKind::painting, 5, 4, 2, 1, 2 * 3);
    edit();
    select(5, 4);
    // The wall runs through the same cells, so the click has to prefer the painting to the wall it
    // hangs on.
    ASSERT_EQ(state().selectedKey, QStringLiteral("i:%1").arg(painting));
    EXPECT_TRUE(part<IsoChip>("design:3")->isSelected());
    EXPECT_EQ(part<GhostButton>("flip")->label(), u("روی دیوار سمت دیگر"));
    click(part<IsoChip>("design:6"));
    settle();
    EXPECT_EQ(itemOf(painting)->rot, 2 * 6);
    EXPECT_TRUE(part<IsoChip>("design:6")->isSelected());
    press(inspector(), "flip");
    settle();
    // Flipping adds the side bit to design 6, so rot goes from 12 to 13.
    EXPECT_EQ(itemOf(painting)->rot, 2 * 6 + 1);
    EXPECT_EQ(part<GhostButton>("flip")->label(), u("برگرد به این سمت"));
    click(part<IsoChip>("design:1"));
    settle();
    // The new design replaces 6 but the side stays: 2 * 1 + 1 = 3.
    EXPECT_EQ(itemOf(painting)->rot, 2 * 1 + 1);
    click(part<IsoSwatch>("color:5"));
    settle();
    // The colour has a field of its own, apart from rot.
    EXPECT_EQ(itemOf(painting)->color, 5);
    EXPECT_TRUE(part<IsoSwatch>("color:5")->isChosen());
    EXPECT_FALSE(part<IsoSwatch>("color:0")->isChosen());
}

// A side number belongs to the hall and stays with its wall, while the name on the chip tells
// where that wall is seen. After one quarter turn side 3 takes the first name, as (3 + 1) % 4 = 0.
TEST_F(IsoPanelsTest, TheDoorSideChipsAreNamedAsSeenAndMoveTheDoor)
{
    const std::vector<qint64> room = store->addRoom(6, 6, 5, 5);
    edit();
    const char *const names[] = {"دیوار بالا-راست", "دیوار پایین-راست", "دیوار پایین-چپ", "دیوار بالا-چپ"};
    const QString key = QStringLiteral("i:%1").arg(room.front());
    for (int rot = 0; rot < 2; ++rot) {
        SCOPED_TRACE(rot);
        // The room is clicked again in each round, at a point worked out for the present rotation.
        clickAt(pointOn(key));
        ASSERT_EQ(state().selectedKey, QStringLiteral("i:%1").arg(room.front()));
        for (int side = 0; side < 4; ++side)
            EXPECT_EQ(part<IsoChip>(qPrintable(QStringLiteral("side:%1").arg(side)))->label(),
                      u(names[(side + rot) % 4]));
        view().rotateView(1);
    }
    // The loop turned the view twice, so this goes back one quarter turn. The chip is found by its
    // side number, which does not depend on the rotation.
    view().rotateView(-1);
    clickAt(pointOn(key));
    click(part<IsoChip>("side:0"));
    settle();
    bool doorOnTop = false;
    for (const FloorItem &it : store->floorItems())
        doorOnTop |= it.kind == ItemKind::door && it.gy == 6 && it.gx == 8;
    EXPECT_TRUE(doorOnTop);
}

TEST_F(IsoPanelsTest, TheLabelFieldCommitsOnEnterAndOnAnyPressOutside)
{
    const std::vector<qint64> room = store->addRoom(6, 6, 5, 5);
    edit();
    clickAt(pointOn(QStringLiteral("i:%1").arg(room.front())));
    LabelField *field = inspector()->labelField();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QStringLiteral("VIP"));
    const auto label = [&] { return itemOf(room.front())->label; };
    const QString key = QStringLiteral("i:%1").arg(room.front());

    // A press on a button that takes no focus still commits, before it acts.
    field->input()->setFocus();
    field->input()->selectAll();
    type(field->input(), u("طلایی"));
    ASSERT_EQ(field->text(), u("طلایی"));
    // Counted before the commit, so that the single new undo step can be told from earlier ones.
    const std::size_t undo = state().undoStack.size();
    IsoToolButton *zoomIn = view().viewToolbar()->button(3);
    // A button without focus leaves the focus in the field, so losing focus cannot be what
    // commits. The press itself has to do it.
    ASSERT_EQ(zoomIn->focusPolicy(), Qt::NoFocus);
    click(zoomIn);
    EXPECT_EQ(label(), u("طلایی"));
    // Read without settle(): both the stored row and the scene have the new label as soon as the
    // click is done.
    EXPECT_EQ(entry(key)->label, u("طلایی"));
    EXPECT_EQ(state().undoStack.size(), undo + 1);
    // The same text again commits nothing.
    click(zoomIn);
    QTest::keyClick(field->input(), Qt::Key_Return);
    EXPECT_EQ(state().undoStack.size(), undo + 1);

    // Enter commits; the field lives on through the changes.
    field->input()->setFocus();
    field->input()->selectAll();
    type(field->input(), u("سالن ۲"));
    QTest::keyClick(field->input(), Qt::Key_Return);
    EXPECT_EQ(label(), u("سالن ۲"));
    settle();
    // The very same widget has to survive the commit; a rebuilt card would take the focus and
    // cursor from someone still typing.
    EXPECT_EQ(inspector()->labelField(), field);

    // Emptied and left on the hall: the label goes.
    field->input()->clear();
    // Makes sure no panel covers this point, or the click would never reach the hall. The cell is
    // also outside the room, which ends before x = 11.
    ASSERT_EQ(canvas()->childAt(at(16, 14)), nullptr);
    clickAt(at(16, 14));
    // An emptied field is stored as no label at all, not as an empty text.
    EXPECT_EQ(label(), std::nullopt);
    EXPECT_EQ(entry(key)->label, std::nullopt);
    // Pressing inside it commits nothing.
    clickAt(pointOn(key));
    ASSERT_TRUE(inspector()->labelField());
    const std::size_t before = state().undoStack.size();
    // A press inside the field is part of editing it and must not be taken for one outside.
    QTest::mouseClick(inspector()->labelField()->input(), Qt::LeftButton);
    EXPECT_EQ(state().undoStack.size(), before);
}

} // namespace
