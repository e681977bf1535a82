#pragma once

#include "features/hall/floor_page_state.h"
#include "features/tv/tv_info.h"

#include <QWidget>

#include <array>
#include <functional>

class AgentManager;
class EmptyState;
class FlatMap;
class FloorController;
class FloorTable;
class GlassPanel;
class ModeButton;
class OptionChip;
class TextController;
class EditorField;

// The hall page: every device with its live state in the isometric view, a
// flat map or a table, under a toolbar of state chips with live counts, a
// name search, the view buttons and the hall TV button. An empty hall shows
// the quick set-up instead. The page rebuilds on every change of the
// controller; rows and tiles follow its clock on their own. It writes only
// the view setting and, from the map, device positions.
class FloorPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int searchWidth = 190;
    static inline const QString viewKey = QStringLiteral("floor.view");

    FloorPage(FloorController &floor, AgentManager *agents, const TvInfo &tv,
              std::function<void(const QString &)> onNavigate, QWidget *parent = nullptr);
    ~FloorPage() override;

    const FloorPageState &state() const { return m_state; }
    // Whether the device passes the filter and the search now.
    bool visible(const Device &device) const;

    // Makes the view current, rebuilds, then stores its name (a failed
    // write is logged; the view switches anyway).
    void setMode(FloorMode mode);
    // What the chips do: a chip's state, or none for "همه".
    void tapChip(std::optional<DeviceState> state);
    void rebuild();

    // The parts on screen, for the shell's tests and the gallery.
    // The chips in toolbar order: "همه", then free, busy, warning, overtime
    // and maintenance.
    const std::array<OptionChip *, 6> &chips() const { return m_chips; }
    EditorField *searchField() const { return m_search; }
    ModeButton *modeButton(FloorMode mode) const { return m_modes[std::size_t(mode)]; }
    ModeButton *tvButton() const { return m_tvButton; }
    OptionChip *layoutChip() const { return m_layout; }
    FloorTable *table() const { return m_table; }
    FlatMap *map() const { return m_map; }
    QWidget *isoView() const { return m_iso; }
    // The current view's widget (the map also in its place of the
    // isometric view).
    QWidget *currentView() const;
    QWidget *toolbar() const { return m_toolbar; }
    QWidget *emptyHall() const { return m_emptyHall; }
    QWidget *noMatch() const { return m_noMatch; }

private:
    void buildToolbar();
    void buildViews();
    void quickSetup();
    void openTv();

    FloorController &m_floor;
    AgentManager *m_agents;
    TvInfo m_tv;
    std::function<void(const QString &)> m_onNavigate;
    FloorPageState m_state;

    QWidget *m_emptyHall = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_toolbar = nullptr;
    std::array<OptionChip *, 6> m_chips{};
    TextController *m_query = nullptr;
    EditorField *m_search = nullptr;
    std::array<ModeButton *, 3> m_modes{};
    ModeButton *m_tvButton = nullptr;
    OptionChip *m_layout = nullptr;
    GlassPanel *m_tablePanel = nullptr;
    FloorTable *m_table = nullptr;
    QWidget *m_noMatch = nullptr;
    GlassPanel *m_mapPanel = nullptr;
    FlatMap *m_map = nullptr;
    QWidget *m_iso = nullptr;
};
