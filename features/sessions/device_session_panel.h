#pragma once

#include "core/models.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class EditorField;
class FloorController;
class FlowLayout;
class GamePicker;
class NumberField;
class QVBoxLayout;
class RunningSessionView;
class TextController;
class TextView;

// The per-device session screen element: the start form while the device is
// free, the maintenance view while it is in repair, and the running session
// (with its bill) while it has an open session. Every change goes through the
// floor controller; every reload of the floor rebuilds the panel.
class DeviceSessionPanel : public QWidget
{
    Q_OBJECT

public:
    enum class View { none, start, maintenance, running };

    static constexpr int presets[] = {30, 60, 120, 180};

    DeviceSessionPanel(FloorController &floor, qint64 deviceId, bool embedded = false, QWidget *parent = nullptr);
    ~DeviceSessionPanel() override;

    qint64 deviceId() const { return m_deviceId; }
    bool isEmbedded() const { return m_embedded; }
    View view() const { return m_view; }
    RunningSessionView *runningView() const { return m_running; }

    // The start form's choices, kept while the form stays on screen; each
    // time it is shown anew (after a session, a transfer or a repair) it
    // starts from its defaults.
    const std::optional<Tariff> &chosenTariff() const { return m_chosenTariff; }
    TextController *nameController() const { return m_name; }
    const std::optional<Customer> &pickedCustomer() const { return m_pickedCustomer; }
    TextController *minutesController() const { return m_minutes; }
    std::optional<int> durationPreset() const { return m_durationPreset; }
    bool customDuration() const { return m_customDuration; }
    int controllerCount() const { return m_controllerCount; }
    const std::optional<QString> &chosenGame() const { return m_chosenGame; }

    // Chooses the view for the floor's snapshot and refreshes it.
    void rebuild();

    // The start form's actions.
    void chooseTariff(const Tariff &tariff);
    void chooseControllers(int count);
    void choosePreset(std::optional<int> minutes);
    void chooseCustom();
    void chooseGame(const std::optional<QString> &game);
    void pickCustomer();
    void start();
    void repair();
    void endRepair();

    // The running view's actions: the transfer of the session to a free
    // device, and the bill that closes it.
    void transferSession();
    void openBill(const Device &device, const SessionRow &session);

    // An error toast with the message.
    void toast(const QString &message);

    // The labels of the duration chips, in order.
    static QStringList durationLabels();
    static QString controllerChipLabel(const Tariff &tariff, int count);

private:
    const Device *device() const;
    void clearContent();
    void resetStart();
    void buildStart();
    void refreshStart(const Device &device);
    void buildMaintenance();
    void onNameEdited(const QString &text);

    FloorController &m_floor;
    qint64 m_deviceId;
    bool m_embedded;
    View m_view = View::none;
    std::optional<qint64> m_runningSessionId;

    std::optional<Tariff> m_chosenTariff;
    TextController *m_name;
    std::optional<Customer> m_pickedCustomer;
    TextController *m_minutes;
    std::optional<int> m_durationPreset;
    bool m_customDuration = false;
    int m_controllerCount = 1;
    std::optional<QString> m_chosenGame;

    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
    RunningSessionView *m_running = nullptr;
    // Parts of the start form that change with the choices.
    struct StartForm
    {
        QWidget *hint = nullptr;
        QWidget *body = nullptr;
        QWidget *tariffChips = nullptr;
        FlowLayout *tariffs = nullptr;
        QWidget *controllerBlock = nullptr;
        FlowLayout *controllers = nullptr;
        QWidget *gameBlock = nullptr;
        QWidget *gameSlot = nullptr;
        GamePicker *games = nullptr;
        FlowLayout *durations = nullptr;
        NumberField *minutes = nullptr;
        QWidget *pillSlot = nullptr;
        QWidget *pill = nullptr;
    };
    StartForm m_form;
};
