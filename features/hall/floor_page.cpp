/*
 * Each control writes to m_state and then calls rebuild(), which turns that state and the
 * controller's devices into what is on screen. The constructor reads the stored view, builds the
 * toolbar and then the views, and connects to the controller only afterwards, because rebuild()
 * uses widgets from both builders. The views take the filter and search differently: the table
 * receives just the ids that pass, the isometric view a predicate for dimming the others, and the
 * map a reference to the same state.
 */
#include "features/hall/floor_page.h"

#include "core/digits.h"
#include "core/floor_controller.h"
#include "core/safe_call.h"
#include "core/store.h"
#include "features/common/dialogs.h"
#include "features/common/editor_field.h"
#include "features/common/empty_state.h"
#include "features/common/option_chip.h"
#include "features/hall/flat_map.h"
#include "features/hall/floor_table.h"
#include "features/hall/mode_button.h"
#include "features/iso/iso_floor_view_factory.h"
#include "features/tv/tv_dialog.h"
#include "ui/buttons/primary_button.h"
#include "ui/fields/text_controller.h"
#include "ui/glass/glass_panel.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/kit_scroll.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// One state chip. No state marks the chip that clears the filter, and an empty icon string means
// that no icon is set.
struct ChipSpec
{
    const char *label;
    std::optional<DeviceState> state;
    ColorRef::Role role;
    const char *icon;
};

// The index ties three places together: buildToolbar() makes chip i from spec i, and rebuild()
// counts and labels m_chips[i] from the same spec. The array size has to match m_chips too.
const std::array<ChipSpec, 6> &chipSpecs()
{
    static const std::array<ChipSpec, 6> specs = {{
        {"همه", std::nullopt, &LauncherPalette::accent, ""},
        {"آزاد", DeviceState::free, &LauncherPalette::success, "check_circle"},
        {"در حال بازی", DeviceState::busy, &LauncherPalette::accent, "sports_esports"},
        {"رو به پایان", DeviceState::warning, &LauncherPalette::warning, "hourglass_bottom"},
        {"زمان تمام شد", DeviceState::overtime, &LauncherPalette::danger, "alarm_on"},
        {"تعمیر", DeviceState::maintenance, &LauncherPalette::textMuted, "build_circle"},
    }};
    return specs;
}

} // namespace

FloorPage::FloorPage(FloorController &floor, AgentManager *agents, const TvInfo &tv,
                     std::function<void(const QString &)> onNavigate, QWidget *parent)
    : QWidget(parent), m_floor(floor), m_agents(agents), m_tv(tv), m_onNavigate(std::move(onNavigate))
{
    // A failed read is not fatal: the mode keeps its iso default and the page still opens.
    try {
        m_state.mode = floorModeFromName(floor.store().getMeta(viewKey));
    } catch (const std::exception &e) {
        qWarning("FloorPage: the stored view could not be read: %s", e.what());
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *setup = new PrimaryButton(QStringLiteral("راهاندازی سریع سالن"), [this] { quickSetup(); }, 48);
    setup->setIcon(QStringLiteral("bolt"));
    setup->setObjectName(QStringLiteral("quickSetup"));
    m_emptyHall = new EmptyState(
        QStringLiteral("grid_view"), QStringLiteral("هنوز دستگاهی ثبت نشده"),
        QStringLiteral("با «راهاندازی سریع» چند عدد بنویس تا سالنت چیده شود، یا از صفحهٔ «دستگاهها» یکییکی اضافه کن."),
        setup, this);
    // The empty state and the content share the column with equal stretch. rebuild() shows one and
    // hides the other, so the visible one fills the page.
    column->addWidget(m_emptyHall, 1);

    m_content = new QWidget(this);
    auto *inner = new QVBoxLayout(m_content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(14);
    column->addWidget(m_content, 1);
    // The toolbar must be added first: it takes index 0 of the content layout, and buildViews()
    // gives stretch to everything from index 1 on.
    buildToolbar();
    buildViews();

    connect(&floor, &FloorController::changed, this, [this] { callSafely("FloorPage", [this] { rebuild(); }); });
    rebuild();
}

FloorPage::~FloorPage() = default;

void FloorPage::buildToolbar()
{
    m_toolbar = new QWidget(m_content);
    m_toolbar->setObjectName(QStringLiteral("toolbar"));
    auto *flow = new FlowLayout(m_toolbar, 8, 8);
    for (std::size_t i = 0; i < chipSpecs().size(); ++i) {
        const ChipSpec &spec = chipSpecs()[i];
        const std::optional<DeviceState> state = spec.state;
        auto *chip = optionChip(QString::fromUtf8(spec.label), false, [this, state] { tapChip(state); },
                                ColorRef(spec.role), m_toolbar);
        // The first spec's icon is an empty string, so this reads its terminating zero and the
        // chip stays without an icon.
        if (*spec.icon)
            chip->setIcon(QString::fromUtf8(spec.icon), ColorRef(spec.role));
        m_chips[i] = chip;
        flow->addWidget(chip);
    }

    m_query = new TextController(QString(), this);
    m_search = editorField(m_query, QStringLiteral("جستوجوی دستگاه…"), m_toolbar);
    m_search->setIcon(QStringLiteral("search"));
    m_search->setFieldHeight(36);
    m_search->setFixedWidth(searchWidth);
    // The text is trimmed before it is compared, so going from "ps" to "ps " leaves the query as
    // it was and costs no rebuild.
    m_search->setOnChanged([this](const QString &text) {
        const QString query = text.trimmed();
        if (query == m_state.query)
            return;
        m_state.query = query;
        rebuild();
    });
    flow->addWidget(m_search);

    const struct
    {
        FloorMode mode;
        const char *icon;
        const char *label;
    } modes[] = {
        {FloorMode::iso, "view_in_ar", "سهبعدی"},
        {FloorMode::map, "grid_view", "نقشه"},
        {FloorMode::list, "view_list", "جدول"},
    };
    // The four buttons wrap as one: none is left alone on a line.
    auto *group = new QWidget(m_toolbar);
    group->setObjectName(QStringLiteral("viewButtons"));
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const auto &m : modes) {
        const FloorMode mode = m.mode;
        auto *button = new ModeButton(QString::fromUtf8(m.icon), QString::fromUtf8(m.label), false,
                                      [this, mode] { setMode(mode); }, group);
        // The slot comes from the enum value, not from the position in modes, so reordering the
        // buttons does not break modeButton() or rebuild().
        m_modes[std::size_t(mode)] = button;
        row->addWidget(button);
    }
    // This button shares the group's look but is not in m_modes: it opens a dialog and is not a
    // view that can be selected.
    m_tvButton = new ModeButton(QStringLiteral("tv"), QStringLiteral("تلویزیون"), false, [this] { openTv(); }, group);
    row->addWidget(m_tvButton);
    flow->addWidget(group);

    // The flag survives a switch to another view, so coming back to the map resumes editing if it
    // was on.
    m_layout = optionChip(QStringLiteral("چیدمان نقشه"), false, [this] {
        m_state.editLayout = !m_state.editLayout;
        rebuild();
    }, std::nullopt, m_toolbar);
    m_layout->setIcon(QStringLiteral("open_with"));
    flow->addWidget(m_layout);

    m_content->layout()->addWidget(m_toolbar);
}

void FloorPage::buildViews()
{
    // The table and the no-match notice share this panel. rebuild() shows exactly one of them, so
    // the panel stays in place when no row passes.
    m_tablePanel = new GlassPanel(m_content);
    m_tablePanel->setPadding(QMargins(0, 6, 0, 6));
    m_table = new FloorTable(m_floor, m_agents, m_tablePanel);
    m_tablePanel->contentLayout()->addWidget(m_table, 1);
    m_noMatch = new EmptyState(QStringLiteral("search_off"), QStringLiteral("دستگاهی با این فیلتر نیست"), QString(),
                               nullptr, m_tablePanel);
    m_tablePanel->contentLayout()->addWidget(m_noMatch, 1);
    m_content->layout()->addWidget(m_tablePanel);

    m_mapPanel = new GlassPanel(m_content);
    m_mapPanel->setPadding(QMargins(0, 0, 0, 0));
    // A panel smaller than the map's least area scrolls it: tiles keep their
    // size and spacing in a small window.
    QScrollArea *mapScroll = newKitScrollArea(m_mapPanel);
    mapScroll->setObjectName(QStringLiteral("mapScroll"));
    mapScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mapScroll->horizontalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:horizontal { background: transparent; height: 8px; margin: 0; }"
        "QScrollBar::handle:horizontal { background: rgba(128, 128, 128, 90); border-radius: 4px; min-width: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"));
    // The map works on the page's own m_state, not on a copy, so it sees filter changes directly
    // and its drag offsets live as long as the page.
    m_map = new FlatMap(m_floor, m_state, m_agents);
    setKitScrollContent(mapScroll, m_map);
    m_mapPanel->contentLayout()->addWidget(mapScroll, 1);
    m_content->layout()->addWidget(m_mapPanel);

    IsoFloorViewArgs args;
    args.floor = &m_floor;
    args.agents = m_agents;
    // The predicate reads m_state each time it is called, so the view needs no copy of the filter
    // or the query.
    args.dim = [this](const Device &device) { return !visible(device); };
    // The check matters because calling an empty std::function throws.
    args.onNavigate = [this](const QString &key) {
        if (m_onNavigate)
            m_onNavigate(key);
    };
    // The factory's result may be null. Iso mode then shows the map instead, as currentView()
    // decides.
    m_iso = makeIsoFloorView(args, m_content);
    if (m_iso)
        m_content->layout()->addWidget(m_iso);
    static_cast<QVBoxLayout *>(m_content->layout())->setStretch(1, 1);
    // The toolbar at index 0 keeps its own height. Qt layouts skip hidden widgets, so the one
    // visible view gets all the height that is left.
    for (int i = 1; i < m_content->layout()->count(); ++i)
        static_cast<QVBoxLayout *>(m_content->layout())->setStretch(i, 1);
}

// The table's id list and the isometric view's dimming both ask here, so they agree on which
// devices pass.
bool FloorPage::visible(const Device &device) const
{
    return m_state.visible(m_floor, device);
}

// rebuild() compares the panels with this result rather than with the mode, so the fallback is
// decided in one place. With mode iso and no isometric view, the map panel is shown while the iso
// button stays selected.
QWidget *FloorPage::currentView() const
{
    switch (m_state.mode) {
    case FloorMode::list:
        return m_tablePanel;
    case FloorMode::map:
        return m_mapPanel;
    case FloorMode::iso:
        return m_iso ? m_iso : m_mapPanel;
    }
    return m_mapPanel;
}

void FloorPage::setMode(FloorMode mode)
{
    m_state.mode = mode;
    rebuild();
    // A failed write costs only the remembered view, so nothing is allowed to escape into the
    // button's handler.
    try {
        m_floor.store().setMeta(viewKey, name(mode));
    } catch (const std::exception &e) {
        qWarning("FloorPage: the view could not be stored: %s", e.what());
    } catch (...) {
        qWarning("FloorPage: the view could not be stored");
    }
}

// The chips toggle: with the filter on busy, a second tap on busy clears it, just as the chip
// without a state does.
void FloorPage::tapChip(std::optional<DeviceState> state)
{
    if (!state || m_state.filter == state)
        m_state.filter.reset();
    else
        m_state.filter = state;
    rebuild();
}

// With no devices it stops after swapping in the empty state. The hidden chips and views keep
// their old content until a device exists and a full pass runs.
void FloorPage::rebuild()
{
    const bool empty = m_floor.devices().empty();
    m_emptyHall->setVisible(empty);
    m_content->setVisible(!empty);
    if (empty)
        return;

    // The counts ignore the filter and the search. With ten devices, three of them busy, the first
    // chip reads 10 and the busy chip 3, whichever is selected.
    const FloorCounts counts = FloorPageState::count(m_floor);
    for (std::size_t i = 0; i < m_chips.size(); ++i) {
        const std::optional<DeviceState> state = chipSpecs()[i].state;
        const int n = state ? counts.of(*state) : counts.all;
        m_chips[i]->setLabel(QString::fromUtf8(chipSpecs()[i].label) + QStringLiteral(": ") + faDigits(n));
        // An unset filter equals the first spec's unset state, so that chip is selected without a
        // special case.
        m_chips[i]->setSelected(m_state.filter == state);
    }
    for (const FloorMode mode : {FloorMode::iso, FloorMode::map, FloorMode::list})
        m_modes[std::size_t(mode)]->setSelected(m_state.mode == mode);
    m_layout->setVisible(m_state.mode == FloorMode::map);
    m_layout->setSelected(m_state.editLayout);

    QWidget *view = currentView();
    m_tablePanel->setVisible(view == m_tablePanel);
    m_mapPanel->setVisible(view == m_mapPanel);
    if (m_iso)
        m_iso->setVisible(view == m_iso);

    if (view == m_tablePanel) {
        // The ids keep the controller's device order, which becomes the order of the table's rows.
        std::vector<qint64> ids;
        ids.reserve(m_floor.devices().size());
        for (const Device &device : m_floor.devices()) {
            if (visible(device))
                ids.push_back(device.id);
        }
        m_table->setDevices(ids);
        m_table->setVisible(!ids.empty());
        m_noMatch->setVisible(ids.empty());
    } else if (view == m_mapPanel) {
        // The mode is tested as well because the map may be standing in for the isometric view.
        // The layout chip is hidden then, so the user could not turn dragging off.
        m_map->setEditing(m_state.mode == FloorMode::map && m_state.editLayout);
        m_map->rebuild();
    } else {
        // m_iso cannot be null here: currentView() returns it only when it exists, and the map
        // panel otherwise.
        m_iso->update();
    }
}

void FloorPage::quickSetup()
{
    // The callback may come after the page is gone; the QPointer is null by then and the result is
    // dropped. Nothing is rebuilt here, as the page follows the controller's changed signal.
    QPointer<FloorPage> self(this);
    showQuickSetupDialog(this, m_floor.store(), [self](bool made) {
        if (made && self)
            self->m_floor.reload();
    });
}

void FloorPage::openTv()
{
    showTvDialog(this, m_floor, m_tv);
}
