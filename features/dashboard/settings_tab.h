#pragma once

#include "features/dashboard/dash_tab_body.h"

class ChipChoice;
class DashCard;
class EditorField;
class GhostButton;
class PrimaryButton;
class QVBoxLayout;
class TextView;

// The dashboard's settings tab: the device's name, kind, group and note saved
// together, the model on the floor plan (written at once) and the device's
// removal from the hall. The drafts live in the dashboard's state, so an
// unsaved edit survives rebuilds and tab switches.
class SettingsTab : public DashTabBody
{
    Q_OBJECT

public:
    static constexpr int nameLimit = 30;
    static constexpr int noteLimit = 120;

    explicit SettingsTab(DeviceDashboardState &state, QWidget *parent = nullptr);

    void rebuild(const Device &device, int width) override;

    void chooseKind(DeviceKind kind);
    void chooseGroup(std::optional<qint64> groupId);
    void save();
    void chooseModel(DeviceModel model);
    void removeDevice();

    EditorField *nameField() const { return m_nameField; }
    EditorField *noteField() const { return m_noteField; }
    ChipChoice *kindChips() const { return m_kinds; }
    ChipChoice *groupChips() const { return m_groups; }
    // Null while the device has no cell on the floor plan.
    ChipChoice *modelChips() const { return m_models; }
    GhostButton *removeButton() const { return m_remove; }

private:
    QWidget *caption(const QString &text);

    QVBoxLayout *m_specs;
    EditorField *m_nameField;
    EditorField *m_noteField;
    ChipChoice *m_kinds;
    QWidget *m_groupSlot;
    QVBoxLayout *m_groupSlotLayout;
    ChipChoice *m_groups = nullptr;
    PrimaryButton *m_save;
    DashCard *m_modelCard;
    ChipChoice *m_models = nullptr;
    GhostButton *m_remove;
};
