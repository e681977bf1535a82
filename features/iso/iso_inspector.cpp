/*
 * Shows one card at a time for what the editor is doing: placing, drawing, a selected device, a
 * selected item, or the hall itself. refresh() sums up the card's content in a text key and calls
 * build() only when that key changes. build() fills a new column through the matching builder and
 * swaps it into the scroll area. The controls change things through the view, by runOp() or its
 * editing methods, and capture ids and plain values instead of pointers to devices or items. Only
 * the room's label field is carried over from one card to the next.
 */
#include "features/iso/iso_inspector.h"

#include "core/digits.h"
#include "core/floor_controller.h"
#include "core/iso/painting_prims.h"
#include "core/store.h"
#include "features/dashboard/device_dashboard.h"
#include "features/iso/iso_chip.h"
#include "features/iso/iso_floor_view.h"
#include "features/iso/iso_stepper_row.h"
#include "features/iso/iso_swatch.h"
#include "features/iso/label_field.h"
#include "ui/buttons/ghost_button.h"
#include "ui/kit/divider.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/kit_scroll.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <algorithm>
#include <QVBoxLayout>

namespace {

constexpr int kButtonHeight = 38;
// Space above and below the scrolled card, and so the whole height while no card is built.
constexpr int kPad = 12;

// A name on one line, right to left also when it starts with a Latin word,
// cut with an ellipsis.
TextView *title(const QString &text)
{
    auto *view = new TextView(text, TextRole::blockTitle());
    view->setDirection(Qt::RightToLeft);
    return view;
}

// Wraps, so its height depends on the panel's width; heightForWidth() takes that into account.
TextView *muted(const QString &text, const AppTextStyle &style = TextRole::caption())
{
    auto *view = new TextView(text, style, &LauncherPalette::textMuted);
    view->setWrap(true);
    return view;
}

GhostButton *button(const QString &label, const QString &icon, TapArea::Action action)
{
    auto *b = new GhostButton(label, std::move(action), kButtonHeight);
    b->setIcon(icon);
    return b;
}

QWidget *wrap(const std::vector<QWidget *> &items, int spacing = 8)
{
    auto *box = new QWidget;
    auto *flow = new FlowLayout(box, spacing, spacing);
    for (QWidget *w : items)
        flow->addWidget(w);
    return box;
}

// Buttons at least 100 wide (the kit's padding needs more for longer labels),
// wrapped in rows.
QWidget *buttonWrap(const std::vector<GhostButton *> &buttons)
{
    std::vector<QWidget *> items;
    for (GhostButton *b : buttons) {
        b->setFixedWidth(std::max(100, b->sizeHint().width()));
        items.push_back(b);
    }
    return wrap(items);
}

// UTF-8 names of the walls as seen on screen. A side stored in hall terms needs the view's
// rotation added before it is looked up here.
const std::array<const char *, 4> &sideNames()
{
    static const std::array<const char *, 4> names = {"دیوار بالا-راست", "دیوار پایین-راست", "دیوار پایین-چپ",
                                                      "دیوار بالا-چپ"};
    return names;
}

} // namespace

// Keeps the view by reference, so the view must outlive the panel. No card is made here; the first
// refresh() builds it, as m_body is still null.
IsoInspector::IsoInspector(IsoFloorView &view, QWidget *parent) : IsoPanel(parent), m_view(view)
{
    setObjectName(QStringLiteral("isoInspector"));
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(8, kPad, 8, kPad);
    m_outer->setSpacing(0);
    m_scroll = newKitScrollArea(this);
    m_outer->addWidget(m_scroll);
}

LabelField *IsoInspector::labelField() const
{
    return m_label;
}

// Measures the card's layout at the width left inside the margins, since the scroll area would
// hide the card's real height. At width 236 the card is measured at 220, and 24 is added for top
// and bottom.
int IsoInspector::heightForWidth(int width) const
{
    if (!m_body)
        return 2 * kPad;
    const QMargins m = m_outer->contentsMargins();
    return m.top() + m.bottom() + m_body->layout()->totalHeightForWidth(width - m.left() - m.right());
}

// The order decides: an active tool wins over a selection, and the place tool counts only once it
// has something to place. A selected key that matches neither a device nor an item any more falls
// through to the hall card.
IsoInspector::Card IsoInspector::cardNow() const
{
    const IsoFloorViewState &s = m_view.state();
    if (s.tool == IsoFloorView::Tool::place && s.spec)
        return Card::placing;
    if (s.tool == IsoFloorView::Tool::wall || s.tool == IsoFloorView::Tool::glass ||
        s.tool == IsoFloorView::Tool::led || s.tool == IsoFloorView::Tool::room)
        return Card::drawing;
    if (m_view.selectedDevice(s.selectedKey))
        return Card::device;
    if (m_view.selectedItem(s.selectedKey))
        return Card::item;
    return Card::hall;
}

// Must hold each value whose change should rebuild the card; whatever is left out stays on screen
// as it was built. The leading card number keeps two kinds of card from sharing a key.
QString IsoInspector::keyNow() const
{
    const IsoFloorViewState &s = m_view.state();
    QString key = QString::number(int(cardNow())) + u'|';
    switch (cardNow()) {
    case Card::placing:
        key += s.spec->label();
        break;
    case Card::drawing:
        key += QString::number(int(s.tool));
        break;
    case Card::device: {
        // cardNow() has just found this device, so the optional holds a value. The group's name is
        // part of the key because the card prints it.
        const Device d = *m_view.selectedDevice(s.selectedKey);
        const DeviceGroup *group = m_view.controller().groupOf(d);
        key += QString::number(d.id) + u',' + d.name + u',' + (group ? group->name : QString()) + u',' +
               name(d.effectiveModel());
        break;
    }
    case Card::item: {
        const FloorItem it = *m_view.selectedItem(s.selectedKey);
        // Item 7, 3 by 1, with rot 0, color 2 and the view at rot 1 gives "7,3,1,0,2,1". The
        // view's rotation is there because the door chips are named by it. The label is left out,
        // so naming a room does not rebuild the card under the text field.
        key += QString::number(it.id) + u',' + QString::number(it.w) + u',' + QString::number(it.d) + u',' +
               QString::number(it.rot) + u',' + QString::number(it.color) + u',' + QString::number(s.rot);
        break;
    }
    case Card::hall: {
        try {
            const IsoArea area = m_view.controller().store().floorArea();
            key += QString::number(area.w()) + u'x' + QString::number(area.h());
        } catch (const std::exception &) {
            // A failed read gets a key of its own: the card is not rebuilt on each refresh while
            // reading fails, but it is once a size can be read.
            key += u'?';
        }
        break;
    }
    }
    return key;
}

void IsoInspector::refresh()
{
    const QString key = keyNow();
    // Rebuilding on each call would throw away the controls while they are in use. Without a body
    // there is nothing to keep, so the first call builds in any case.
    if (m_body && key == m_key)
        return;
    m_key = key;
    build();
}

// Fills the new card completely before it replaces the old one. The label field is taken out of
// the old body first, because a widget deletes its children with it. buildItem() then puts it into
// the new column if the same room is still selected.
void IsoInspector::build()
{
    // The label field outlives the card while its room stays selected.
    if (m_label)
        m_label->setParent(nullptr);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(10);
    m_body = body;
    m_card = cardNow();
    switch (m_card) {
    case Card::placing:
        buildPlacing(column);
        break;
    case Card::drawing:
        buildDrawing(column);
        break;
    case Card::device:
        buildDevice(column);
        break;
    case Card::item:
        buildItem(column);
        break;
    case Card::hall:
        buildHall(column);
        break;
    }
    // Adding the field to the new column gives it a parent again, so one still without a parent
    // was not used by this card.
    if (m_label && !m_label->parent()) {
        // Its room is no longer shown.
        delete m_label;
    }
    // Takes up the spare height, so a short card stays at the top.
    column->addStretch(1);
    if (m_scroll->widget())
        replaceKitScrollContent(m_scroll, body);
    else
        setKitScrollContent(m_scroll, body);
    // The new card may need another height, so the layout around the panel has to ask
    // heightForWidth() again.
    updateGeometry();
}

// Needs a spec in the view's state; cardNow() picks this card only when there is one.
void IsoInspector::buildPlacing(QVBoxLayout *column)
{
    IsoFloorView *v = &m_view;
    column->addWidget(title(m_view.state().spec->label()));
    column->addWidget(muted(QStringLiteral("روی نقشه کلیک کن تا گذاشته شود. R = چرخش · Esc = پایان")));
    column->addWidget(button(QStringLiteral("چرخش"), QStringLiteral("rotate_right"), [v] { v->turnPlacement(); }));
}

void IsoInspector::buildDrawing(QVBoxLayout *column)
{
    using Tool = IsoFloorView::Tool;
    // One of the four drawing tools, as cardNow() checked; room is what remains at the end of the
    // heading's choices. Wall and glass share the last help text. The tool is part of the key, so
    // switching tools rebuilds both texts.
    const Tool tool = m_view.state().tool;
    const QString heading = tool == Tool::wall    ? QStringLiteral("کشیدن دیوار")
                            : tool == Tool::glass ? QStringLiteral("پارتیشن شیشهای")
                            : tool == Tool::led   ? QStringLiteral("ریسهٔ RGB")
                                                  : QStringLiteral("ساخت اتاق");
    const QString help =
        tool == Tool::room
            ? QStringLiteral("یک مستطیل بکش (حداقل ۳×۳). کف رنگی، چهار دیوار و درب خودکار ساخته میشود؛ بعد نام و رنگ را "
                             "عوض کن.")
        : tool == Tool::led ? QStringLiteral("روی یک دیوار از یک خانه تا خانهٔ آخر بکش. رنگها خودکار میچرخند؛ بعد از ساخت "
                                             "میتوانی یک رنگ ثابت انتخاب کنی.")
                            : QStringLiteral("از یک خانه شروع کن و تا خانهٔ آخر بکش.");
    column->addWidget(title(heading));
    column->addWidget(muted(help));
}

void IsoInspector::buildDevice(QVBoxLayout *column)
{
    IsoFloorView *v = &m_view;
    // A copy, so the card's texts don't depend on how long the view keeps its own record.
    const Device device = *m_view.selectedDevice(m_view.state().selectedKey);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new IconView(QStringLiteral("desktop_windows"), 20, &LauncherPalette::accent));
    head->addWidget(title(device.name), 1);
    column->addLayout(head);
    // Null for a device without a group. The pointer is used only while building and is not
    // captured by a handler.
    const DeviceGroup *group = m_view.controller().groupOf(device);
    auto *groupLine = new TextView(group ? group->name : QStringLiteral("بدون گروه"), TextRole::bodySmall(),
                                   &LauncherPalette::textMuted);
    groupLine->setDirection(Qt::RightToLeft);
    column->addWidget(groupLine);

    column->addWidget(muted(QStringLiteral("مدل نمایش"), TextRole::smallLabel()));
    std::vector<QWidget *> chips;
    const DeviceModel current = device.effectiveModel();
    const qint64 id = device.id;
    const qint64 gx = device.gx.value_or(0);
    const qint64 gy = device.gy.value_or(0);
    // The chip of the model in effect is marked. That model's name is part of the key, so the mark
    // moves with the rebuild after a change.
    for (const DeviceModel m :
         {DeviceModel::pc, DeviceModel::pcVip, DeviceModel::ps5, DeviceModel::xbox, DeviceModel::sim}) {
        auto *chip = new IsoChip(label(m), m == current, [v, id, gx, gy, m] {
            v->runOp([&](BraxStore &s) { s.placeDevice(id, gx, gy, m); });
        });
        chip->setObjectName(QStringLiteral("model:") + name(m));
        chips.push_back(chip);
    }
    column->addWidget(wrap(chips, 6));

    auto *rotate = button(QStringLiteral("چرخش"), QStringLiteral("rotate_right"), [v] { v->rotateSelected(); });
    auto *dashboard = button(QStringLiteral("داشبورد"), QStringLiteral("dashboard"), [v, id] {
        // Looks the device up again by its key, such as "d:12", when the button is pressed. A
        // device removed since the card was built opens nothing.
        if (const std::optional<Device> d = v->selectedDevice(QStringLiteral("d:") + QString::number(id)))
            showDeviceDashboard(v, v->controller(), *d, v->agents());
    });
    column->addWidget(buttonWrap({rotate, dashboard}));
    column->addWidget(button(QStringLiteral("حذف دستگاه"), QStringLiteral("delete"), [v] { v->deleteSelected(); }));
    column->addWidget(muted(QStringLiteral("کلیدهای جهتدار = جابهجایی یک خانه")));
}

// The sections depend on the kind: a zone gets a name and door sides, a painting its designs, a
// door a hint. Color, copy and delete are there for each kind. Size controls and the rotate button
// exclude each other.
void IsoInspector::buildItem(QVBoxLayout *column)
{
    IsoFloorView *v = &m_view;
    const FloorItem item = *m_view.selectedItem(m_view.state().selectedKey);
    const qint64 id = item.id;
    const ItemKind kind = item.kind;
    // Sends an edit with just the fields the caller filled in. The inner lambda captures by
    // reference, so runOp() has to call it before it returns.
    const auto update = [v, id](FloorItemEdit edit) { v->runOp([&](BraxStore &s) { s.updateFloorItem(id, edit); }); };
    // The item as the view reads it now (a stepper's value when tapped).
    const auto itemNow = [v, id]() -> std::optional<FloorItem> {
        // Item keys are "i:" and the id, as in "i:7". The result is empty once the item is gone,
        // and each user of it has to handle that.
        return v->selectedItem(QStringLiteral("i:") + QString::number(id));
    };
    column->addWidget(title(label(kind)));

    if (kind == ItemKind::zone) {
        const QString key = QStringLiteral("lab") + QString::number(id);
        // The same room keeps its field, and with it the text and cursor, when the card is
        // rebuilt, for example after a color change. Another room needs a new field, because the
        // handler is bound to the room's id.
        if (!m_label || m_labelKey != key) {
            delete m_label;
            m_labelKey = key;
            m_label = new LabelField(item.label.value_or(QString()), QStringLiteral("نام اتاق (مثلاً VIP)"),
                                     [v, id](const QString &text) {
                                         FloorItemEdit edit;
                                         edit.label = text;
                                         // A name of spaces alone counts as no name; otherwise the
                                         // text is passed on as typed.
                                         edit.clearLabel = text.trimmed().isEmpty();
                                         v->runOp([&](BraxStore &s) { s.updateFloorItem(id, edit); });
                                     },
                                     v);
        }
        column->addWidget(m_label);
        // Qt hides a widget when its parent changes, so a field carried over from the old card
        // must be shown again.
        m_label->show();
        column->addWidget(muted(QStringLiteral("جای درب اتاق"), TextRole::smallLabel()));
        std::vector<QWidget *> sides;
        for (int side = 0; side < 4; ++side) {
            // Only the name follows the view; the handler passes the hall's own side. With rot 1,
            // side 3 gets the name at (3 + 1) % 4 = 0.
            const QString name = QString::fromUtf8(sideNames()[std::size_t((side + m_view.state().rot) % 4)]);
            auto *chip = new IsoChip(name, false, [v, id, side] {
                v->runOp([&](BraxStore &s) { s.setRoomDoor(id, side); });
            });
            chip->setObjectName(QStringLiteral("side:") + QString::number(side));
            sides.push_back(chip);
        }
        column->addWidget(wrap(sides, 6));
        column->addWidget(muted(QStringLiteral("یا خود درب را انتخاب و روی دیوار بکش.")));
    }

    if (kind == ItemKind::painting) {
        column->addWidget(muted(QStringLiteral("طرح تابلو"), TextRole::smallLabel()));
        std::vector<QWidget *> designs;
        const int rot = item.rot;
        for (int n = 0; n < paintingDesignCount; ++n) {
            auto *chip = new IsoChip(paintingDesignName(n), paintingDesign(rot) == n, [update, n, rot] {
                FloorItemEdit edit;
                // rot holds two things: the design in the upper bits and the wall direction in the
                // lowest. Design 3 on a painting with rot 1 gives 3 * 2 + 1 = 7, so the direction
                // is kept.
                edit.rot = n * 2 + (rot & 1);
                update(edit);
            });
            chip->setObjectName(QStringLiteral("design:") + QString::number(n));
            designs.push_back(chip);
        }
        column->addWidget(wrap(designs, 6));
        auto *flip = button((rot & 1) ? QStringLiteral("برگرد به این سمت") : QStringLiteral("روی دیوار سمت دیگر"),
                            QStringLiteral("flip"), [update, rot] {
                                FloorItemEdit edit;
                                // Flips the lowest bit only, so 7 becomes 6 and the design stays.
                                // The captured rot is up to date because rot is in the key and a
                                // change rebuilds the card.
                                edit.rot = rot ^ 1;
                                update(edit);
                            });
        flip->setObjectName(QStringLiteral("flip"));
        column->addWidget(flip);
        column->addWidget(muted(QStringLiteral("اندازه را با «طول» پایین عوض کن؛ تابلو فقط روی دیوار بلند دیده میشود.")));
    }

    if (kind == ItemKind::door)
        column->addWidget(muted(QStringLiteral("درب را بکش یا با کلیدهای جهتدار روی دیوار جابهجا کن؛ جای قبلی خودکار با "
                                               "دیوار پر میشود. برای درب تازه، از فهرست «درب» را انتخاب و روی دیوار "
                                               "کلیک کن.")));

    column->addWidget(muted(QStringLiteral("رنگ"), TextRole::smallLabel()));
    std::vector<QWidget *> swatches;
    // Nine swatches, 0 to 8, whose index is the color stored in the item. The color is part of the
    // key, so the mark follows a change.
    for (int i = 0; i <= 8; ++i) {
        auto *swatch = new IsoSwatch(i, item.color == i, [update, i] {
            FloorItemEdit edit;
            edit.color = i;
            update(edit);
        });
        swatch->setObjectName(QStringLiteral("color:") + QString::number(i));
        swatches.push_back(swatch);
    }
    column->addWidget(wrap(swatches, 3));

    // A thin item has one length, as its other side is one cell; a fixed footprint has two sides
    // to set. Thin is tested first, so a kind that is both gets the single length.
    if (thin(kind) || fixedFootprint(kind)) {
        column->addWidget(muted(QStringLiteral("اندازه"), TextRole::smallLabel()));
        if (thin(kind)) {
            // The last two arguments are the bounds, the largest first: 1 to 40 cells here.
            auto *length = new IsoStepperRow(
                QStringLiteral("طول"),
                [itemNow] {
                    const std::optional<FloorItem> it = itemNow();
                    // The longer side is the length, whichever way the line runs; 1 stands in when
                    // the item is gone.
                    return it ? std::max(it->w, it->d) : 1;
                },
                [itemNow, update](int n) {
                    const std::optional<FloorItem> it = itemNow();
                    if (!it)
                        return;
                    FloorItemEdit edit;
                    // The line keeps its direction; a square one runs along x.
                    edit.w = it->w >= it->d ? n : 1;
                    // The other side is set back to 1 in the same edit. A 1 by 5 line stepped to 6
                    // becomes 1 by 6, and a 5 by 1 line becomes 6 by 1.
                    edit.d = it->w >= it->d ? 1 : n;
                    update(edit);
                },
                40, 1);
            length->setObjectName(QStringLiteral("length"));
            column->addWidget(length);
            auto *turn = button(QStringLiteral("تغییر جهت (افقی/عمودی)"), QStringLiteral("screen_rotation"),
                                [itemNow, update] {
                                    const std::optional<FloorItem> it = itemNow();
                                    if (!it)
                                        return;
                                    FloorItemEdit edit;
                                    // Swapping the sides turns the line: 5 by 1 becomes 1 by 5,
                                    // and a second press turns it back.
                                    edit.w = it->d;
                                    edit.d = it->w;
                                    update(edit);
                                });
            turn->setObjectName(QStringLiteral("direction"));
            column->addWidget(turn);
        } else {
            // Each of these two steppers puts only its own side into the edit. Width runs from 2
            // to 30 and depth from 2 to 20.
            auto *width = new IsoStepperRow(
                QStringLiteral("عرض"),
                [itemNow] {
                    const std::optional<FloorItem> it = itemNow();
                    return it ? it->w : 2;
                },
                [update](int n) {
                    FloorItemEdit edit;
                    edit.w = n;
                    update(edit);
                },
                30, 2);
            width->setObjectName(QStringLiteral("width"));
            auto *depth = new IsoStepperRow(
                QStringLiteral("طول"),
                [itemNow] {
                    const std::optional<FloorItem> it = itemNow();
                    return it ? it->d : 2;
                },
                [update](int n) {
                    FloorItemEdit edit;
                    edit.d = n;
                    update(edit);
                },
                20, 2);
            // The same object name as the thin item's stepper; the two branches never build both
            // in one card.
            depth->setObjectName(QStringLiteral("length"));
            column->addWidget(width);
            column->addWidget(depth);
        }
    }

    std::vector<GhostButton *> buttons;
    // Kinds with size controls get no rotate button: a thin one has its direction button, a fixed
    // footprint its width and depth.
    if (!thin(kind) && !fixedFootprint(kind)) {
        auto *rotate = button(QStringLiteral("چرخش"), QStringLiteral("rotate_right"), [v] { v->rotateSelected(); });
        rotate->setObjectName(QStringLiteral("rotate"));
        buttons.push_back(rotate);
    }
    auto *copy = button(QStringLiteral("کپی"), QStringLiteral("content_copy"), [v] { v->duplicateSelected(); });
    copy->setObjectName(QStringLiteral("copy"));
    buttons.push_back(copy);
    column->addWidget(buttonWrap(buttons));
    auto *remove = button(QStringLiteral("حذف"), QStringLiteral("delete"), [v] { v->deleteSelected(); });
    remove->setObjectName(QStringLiteral("delete"));
    column->addWidget(remove);
}

// The fallback card, shown when no tool has a card of its own and nothing valid is selected.
void IsoInspector::buildHall(QVBoxLayout *column)
{
    IsoFloorView *v = &m_view;
    column->addWidget(title(QStringLiteral("ویرایش سالن")));
    column->addWidget(muted(QStringLiteral("یک شیء یا دستگاه را انتخاب کن تا ویژگیهایش را عوض کنی، یا از فهرست سمت راست "
                                           "چیزی اضافه کن. ابزار «اتاق» یک اتاق VIP کامل با دیوار و درب میسازد.")));
    column->addWidget(new Divider);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new IconView(QStringLiteral("aspect_ratio"), 18, &LauncherPalette::accent));
    head->addWidget(new TextView(QStringLiteral("اندازهٔ سالن"), TextRole::strong()), 1);
    column->addLayout(head);
    IsoArea area;
    try {
        area = m_view.controller().store().floorArea();
    } catch (const std::exception &e) {
        // A failed read is logged and the card is still built, with the size of a default IsoArea.
        qWarning("IsoInspector: the hall size could not be read: %s", e.what());
    }
    column->addWidget(muted(faDigits(area.w()) + QStringLiteral(" × ") + faDigits(area.h()) +
                                QStringLiteral(" خانه · هر گیمنت هر اندازهای خواست"),
                            TextRole::bodySmall()));
    // The side not changed keeps the size the card shows.
    const int w = area.w();
    const int h = area.h();
    // The getter returns the size the card was built with. Stepping the width from 20 to 21 in a
    // 20 by 12 hall calls resizeHall(21, 12). Once the stored size changes, the key goes from
    // "20x12" to "21x12" and the next refresh() builds a card with the new numbers.
    auto *width = new IsoStepperRow(
        QStringLiteral("عرض"), [w] { return w; }, [v, h](int n) { v->resizeHall(n, h); }, IsoArea::maxW,
        IsoArea::minW);
    width->setObjectName(QStringLiteral("hallWidth"));
    // The mirror of the stepper above: the width is held and the depth changes, within IsoArea's
    // own limits.
    auto *depth = new IsoStepperRow(
        QStringLiteral("طول"), [h] { return h; }, [v, w](int n) { v->resizeHall(w, n); }, IsoArea::maxH,
        IsoArea::minH);
    depth->setObjectName(QStringLiteral("hallLength"));
    column->addWidget(width);
    column->addWidget(depth);
    column->addWidget(muted(QStringLiteral("اگر چیزی بیرون از اندازهٔ جدید بیفتد کوچک نمیشود؛ اول آن را جابهجا کن.")));
}
