/*
 * Turns the controller's lists of groups, devices and tariffs into cards and rows. rebuild() makes
 * a complete new content widget and swaps it into the scroll area, which itself stays; it runs
 * once from the constructor and again on each changed signal. Cards and rows keep copies of their
 * models and are replaced, not updated, so a tap hands its editor the device or group as it was at
 * the last rebuild. Quick set-up is given the store instead of the controller, so the page asks
 * for a reload when it reports success.
 */
#include "features/hall/devices_page.h"

#include "core/digits.h"
#include "core/floor_controller.h"
#include "core/safe_call.h"
#include "features/common/dialogs.h"
#include "features/common/empty_state.h"
#include "features/common/pill.h"
#include "features/common/section_title.h"
#include "features/hall/device_editor.h"
#include "features/hall/device_tile.h"
#include "features/hall/group_colors.h"
#include "features/hall/group_editor.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/primary_button.h"
#include "ui/buttons/tap_area.h"
#include "ui/glass/glass_panel.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_scroll.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <functional>

namespace {

// A group: tinted with its colour, the kind icon, the name, and the number
// of its devices with its default tariff.
class GroupCard : public TapArea
{
public:
    // The second line arrives ready made, because the device count and the tariff name need the
    // controller's lists, which the card does not see.
    GroupCard(const DeviceGroup &group, const QString &line, std::function<void()> onTap)
        : TapArea(std::move(onTap)), m_group(group), m_line(line)
    {
        setFixedSize(240, 78);
        // The texts are painted, not held in labels, so a screen reader learns them only from
        // here.
        setAccessibleName(group.name);
        setAccessibleDescription(line);
    }

    QString line() const { return m_line; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The palette is looked up on each paint and not stored, so the card follows a change of
        // palette with its next repaint.
        const PalettePtr pal = PaletteScope::of(this);
        const QColor c = groupColor(m_group.color);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(PaletteColor::withOpacity(c, isHovered() ? 0.2 : 0.14));
        p.setPen(QPen(PaletteColor::withOpacity(c, 0.6), 1));
        // A pen of width 1 is centred on its path; half a pixel of inset puts the border on whole
        // pixels, from 0 to 240 across, and keeps it inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF inner = QRectF(rect()).adjusted(16, 12, -16, -12);
        // The icon stands at the leading side. The inner box runs from x 16 to 224, so the icon
        // starts at 200 in a right-to-left layout and at 16 otherwise.
        const QRectF icon(rtl ? inner.right() - 24 : inner.left(), inner.top(), 24, inner.height());
        Icons::paint(p, icon, DeviceTile::kindIcon(m_group.kind), 24, c);
        // The 36 is the 24 of the icon and a gap of 12; of the inner 208 this leaves 172 for the
        // texts.
        const QRectF text = rtl ? inner.adjusted(0, 0, -36, 0) : inner.adjusted(36, 0, 0, 0);
        KitText::Options opt;
        opt.align = Qt::AlignLeading | Qt::AlignVCenter;
        const AppTextStyle name = TextRole::blockTitle().withHeight(1.35);
        const AppTextStyle sub = TextRole::caption().withHeight(1.35);
        // Name and caption are centred as one block. With line heights of 24 and 18, h is 42 and
        // the block starts at 12 + (54 - 42) / 2 = 18.
        const qreal h = name.lineHeight() + sub.lineHeight();
        const qreal top = text.top() + (text.height() - h) / 2;
        KitText::paint(p, QRectF(text.left(), top, text.width(), name.lineHeight()), m_group.name, name, pal->text,
                       opt);
        KitText::paint(p, QRectF(text.left(), top + name.lineHeight(), text.width(), sub.lineHeight()), m_line, sub,
                       pal->textMuted, opt);
    }

private:
    DeviceGroup m_group;
    QString m_line;
};

// resizeEvent and paintEvent both work out the place of the repair pill from the padding and gap
// below; a change to one sum must be made in the other too.
constexpr int kRowHeight = 64;
constexpr qreal kPadH = 18;
constexpr qreal kGap = 12;

AppTextStyle noteStyle()
{
    return TextRole::bodySmall().withHeight(1.45);
}

// A device: kind icon, name, group, a note of at most two lines, the repair
// pill and the edit icon.
class DeviceRow : public TapArea
{
public:
    // The pill is made only for a device under repair and stays null otherwise, so whatever uses
    // m_pill checks it first. The flag last leaves out the separator under the final row.
    DeviceRow(const Device &device, const QString &group, bool last, std::function<void()> onTap)
        : TapArea(std::move(onTap)), m_device(device), m_group(group), m_last(last)
    {
        setFixedHeight(kRowHeight);
        setObjectName(QStringLiteral("device%1").arg(device.id));
        setAccessibleName(device.name);
        setAccessibleDescription(group);
        if (device.maintenance) {
            m_pill = new Pill(QStringLiteral("تعمیر"), &LauncherPalette::warning, QStringLiteral("build"), false, this);
            m_pill->setObjectName(QStringLiteral("repair"));
        }
    }

    QString groupName() const { return m_group; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        if (!m_pill)
            return;
        const QSize s = m_pill->sizeHint();
        // Padding 18, the edit icon's box of 22 and a gap of 12 put the pill 52 from the far edge,
        // the same distance paintEvent reaches in far before it adds the pill.
        const qreal x = kPadH + 22 + kGap;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        m_pill->setGeometry(int(rtl ? x : width() - x - s.width()), (height() - s.height()) / 2, s.width(), s.height());
    }

    void paintEvent(QPaintEvent *) override
    {
        const PalettePtr pal = PaletteScope::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        if (isHovered())
            p.fillRect(r, PaletteColor::withOpacity(pal->text, 0.04));
        if (!m_last)
            p.fillRect(QRectF(0, r.height() - 1, r.width(), 1), pal->border);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Turns an offset from the leading edge into a box of full height, so the code below is
        // written once for both directions. In a right-to-left row 800 wide, offset 18 with width
        // 20 gives a left edge of 762.
        const auto at = [&](qreal x, qreal w) {
            return rtl ? QRectF(r.width() - x - w, 0, w, r.height()) : QRectF(x, 0, w, r.height());
        };
        KitText::Options opt;
        opt.align = Qt::AlignLeading | Qt::AlignVCenter;
        // x walks from the leading edge over columns of fixed width: 18 for the icon, 50 for the
        // name, 212 for the group and 354 for the note.
        qreal x = kPadH;
        Icons::paint(p, at(x, 20), DeviceTile::kindIcon(m_device.kind), 20, pal->textMuted);
        x += 20 + kGap;
        KitText::paint(p, at(x, 150), m_device.name, TextRole::itemTitle(), pal->text, opt);
        x += 150 + kGap;
        KitText::paint(p, at(x, 130), m_group, TextRole::body().withHeight(1.3), pal->textMuted, opt);
        x += 130 + kGap;
        // From the far end: the edit icon and the repair pill.
        qreal far = kPadH;
        Icons::paint(p, at(r.width() - far - 22, 22), QStringLiteral("edit"), 18, pal->textMuted);
        far += 22 + kGap;
        if (m_pill)
            far += m_pill->sizeHint().width() + kGap;
        // The note gets what lies between the fixed columns and the far end. A row 800 wide
        // without a pill leaves 800 - 52 - 354 = 394; with 20 or less the note is dropped, which
        // also covers a negative rest in a narrow row.
        const qreal rest = r.width() - far - x;
        if (rest > 20 && m_device.note)
            paintNote(p, at(x, rest), *m_device.note, pal->textMuted);
    }

private:
    // The note on at most two lines, the second cut with an ellipsis.
    static void paintNote(QPainter &p, const QRectF &box, const QString &note, const QColor &color)
    {
        // The layout only measures here, to find where the second line begins; the painting is
        // done by KitText with the same style, so both must use one font for the break to fit.
        const AppTextStyle style = noteStyle();
        const qreal lineH = style.lineHeight();
        QTextLayout layout(note, style.font());
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int secondStart = -1;
        int lines = 0;
        // Goes through the whole note although only the start of line two is kept. Further lines
        // need no break of their own, as their text is handed to the second line to be cut.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(box.width());
            if (++lines == 2)
                secondStart = line.textStart();
        }
        layout.endLayout();
        KitText::Options opt;
        opt.align = Qt::AlignLeading | Qt::AlignVCenter;
        // A note that fits on one line, or an empty one, is centred in the full box, and
        // secondStart is still -1 and must not be used.
        if (lines <= 1) {
            KitText::paint(p, box, note, style, color, opt);
            return;
        }
        // Centres the pair of lines: in a row 64 high with lines of 20 the first starts at 12.
        const qreal top = box.top() + (box.height() - 2 * lineH) / 2;
        KitText::Options first = opt;
        // The break already made this line fit, so eliding is off, lest a small difference in
        // measured width cut its end.
        first.elide = false;
        KitText::paint(p, QRectF(box.left(), top, box.width(), lineH), note.left(secondStart).trimmed(), style, color,
                       first);
        // Takes all the remaining text, not just the second line's, so that a longer note
        // overflows here and gets its ellipsis.
        KitText::paint(p, QRectF(box.left(), top + lineH, box.width(), lineH), note.mid(secondStart).trimmed(), style,
                       color, opt);
    }

    Device m_device;
    QString m_group;
    bool m_last;
    Pill *m_pill = nullptr;
};

} // namespace

DevicesPage::DevicesPage(FloorController &floor, QWidget *parent) : QWidget(parent), m_floor(floor)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_scroll = newKitScrollArea(this);
    column->addWidget(m_scroll);
    // With the page as context object the connection ends when the page is destroyed, so the
    // lambda cannot run on a dead page.
    connect(&floor, &FloorController::changed, this, [this] { callSafely("DevicesPage", [this] { rebuild(); }); });
    rebuild();
}

// Builds everything on a widget without a parent and puts it into the scroll area last, so the old
// content stays up until the new one is complete.
void DevicesPage::rebuild()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 12, 24);
    column->setSpacing(0);

    // Passing nullopt asks for a new group; the cards below pass their own group to the same
    // method.
    auto *newGroup = new GhostButton(QStringLiteral("گروه تازه"), [this] { editGroup(std::nullopt); }, 42);
    newGroup->setIcon(QStringLiteral("add"));
    newGroup->setObjectName(QStringLiteral("newGroup"));
    column->addWidget(new SectionTitle(QStringLiteral("گروهها"),
                                       QStringLiteral("دستگاههای همنوع و تعرفهٔ پیشفرضشان"), newGroup));
    column->addSpacing(14);
    column->addWidget(buildGroups());
    column->addSpacing(30);

    auto *actions = new QWidget;
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *setup = new GhostButton(QStringLiteral("راهاندازی سریع"), [this] { quickSetup(); }, 42);
    setup->setIcon(QStringLiteral("bolt"));
    setup->setObjectName(QStringLiteral("quickSetup"));
    row->addWidget(setup);
    auto *newDevice = new PrimaryButton(QStringLiteral("دستگاه تازه"), [this] { editDevice(std::nullopt); }, 42);
    newDevice->setIcon(QStringLiteral("add"));
    newDevice->setObjectName(QStringLiteral("newDevice"));
    row->addWidget(newDevice);
    auto *devicesTitle = new SectionTitle(
        QStringLiteral("دستگاهها"), faDigits(qint64(m_floor.devices().size())) + QStringLiteral(" دستگاه"), actions);
    devicesTitle->setObjectName(QStringLiteral("devicesTitle"));
    column->addWidget(devicesTitle);
    column->addSpacing(14);
    column->addWidget(buildDevices());
    column->addStretch(1);

    m_content = content;
    replaceKitScrollContent(m_scroll, content);
}

// Returns a widget without a parent; the layout it is added to takes it over. With no groups this
// is a panel with an explanation in place of the cards.
QWidget *DevicesPage::buildGroups()
{
    if (m_floor.groups().empty()) {
        auto *panel = new GlassPanel;
        panel->setPadding(QMargins(20, 18, 20, 18));
        auto *text = new TextView(
            QStringLiteral("هنوز گروهی نساختهای. گروه اختیاری است ولی تعرفهٔ پیشفرض هر دسته را مشخص میکند."),
            TextRole::body().withHeight(1.8), &LauncherPalette::textMuted);
        text->setWrap(true);
        text->setObjectName(QStringLiteral("noGroups"));
        panel->setChild(text);
        return panel;
    }
    auto *cards = new QWidget;
    cards->setObjectName(QStringLiteral("groupCards"));
    auto *flow = new FlowLayout(cards, 12, 12);
    for (const DeviceGroup &group : m_floor.groups()) {
        qint64 count = 0;
        // groupId is optional, and an empty one never equals an id, so devices without a group are
        // counted nowhere.
        for (const Device &d : m_floor.devices()) {
            if (d.groupId == group.id)
                ++count;
        }
        // This text stays both when the group has no tariff and when its tariff id is not in the
        // controller's list.
        QString tariff = QStringLiteral("بدون تعرفه");
        for (const Tariff &t : m_floor.tariffs()) {
            if (group.tariffId && t.id == *group.tariffId) {
                tariff = t.name;
                break;
            }
        }
        // The group is captured by value: the loop's reference points into the controller's list,
        // while the tap comes much later.
        auto *card = new GroupCard(group, faDigits(count) + QStringLiteral(" دستگاه، ") + tariff,
                                   [this, group] { editGroup(group); });
        card->setObjectName(QStringLiteral("group%1").arg(group.id));
        flow->addWidget(card);
    }
    return cards;
}

QWidget *DevicesPage::buildDevices()
{
    if (m_floor.devices().empty()) {
        return new EmptyState(QStringLiteral("desktop_windows"), QStringLiteral("دستگاهی ثبت نشده"),
                              QStringLiteral("کامپیوترها و کنسولهای سالنت را اینجا اضافه کن."));
    }
    auto *panel = new GlassPanel;
    panel->setPadding(QMargins(0, 4, 0, 4));
    panel->contentLayout()->setSpacing(0);
    const std::vector<Device> &devices = m_floor.devices();
    // Counts by index because the row must know whether it is the last one.
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const Device &device = devices[i];
        // Also shown for a device whose group id matches no group in the list.
        QString group = QStringLiteral("بدون گروه");
        for (const DeviceGroup &g : m_floor.groups()) {
            if (device.groupId && g.id == *device.groupId) {
                group = g.name;
                break;
            }
        }
        panel->contentLayout()->addWidget(
            new DeviceRow(device, group, i + 1 == devices.size(), [this, device] { editDevice(device); }));
    }
    return panel;
}

void DevicesPage::editDevice(const std::optional<Device> &device)
{
    showDeviceEditor(this, m_floor, device);
}

void DevicesPage::editGroup(const std::optional<DeviceGroup> &group)
{
    showGroupEditor(this, m_floor, group);
}

void DevicesPage::quickSetup()
{
    // The dialog's callback may outlive the page; the guarded pointer turns null when the page is
    // destroyed, and the reload is then skipped, as it is when nothing was made.
    QPointer<DevicesPage> self(this);
    showQuickSetupDialog(this, m_floor.store(), [self](bool made) {
        if (made && self)
            self->m_floor.reload();
    });
}
