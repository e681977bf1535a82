#pragma once

#include "core/iso/npc_settings.h"
#include "core/tv_notice.h"
#include "features/tv/tv_info.h"
#include "features/tv/tv_settings.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class AppDialog;
class FloorController;
class KitSwitch;
class NoticeSwatch;
class OptionChip;
class QVBoxLayout;
class TextController;

// What the TV dialog edits: the board's message and switches, the guests
// and their lines (stored by save, also when the dialog goes away), and the
// notices (stored at once on every add, pin and delete).
class TvDialogBody : public QWidget
{
    Q_OBJECT

public:
    // The chips of a new notice's lifetime, in days (0 for no end).
    static constexpr int kDays[] = {0, 1, 3, 7};

    TvDialogBody(FloorController &floor, const TvInfo &info, const TvSettings &settings, const NpcSettings &npc,
                 AppDialog *dialog);
    // Saves what was typed and switched; a failure is logged.
    ~TvDialogBody() override;

    // Writes the settings and the guests' switch and lines in one
    // transaction; nothing, or the text of the failure.
    std::optional<QString> save();
    // Adds the notice being written, as the add button does.
    void addNotice();
    // Stores the list and shows it again; on a failure the list goes back.
    void storeNotices(std::vector<TvNotice> notices);

    const TvSettings &edited() const { return m_s; }
    bool guests() const { return m_guests; }
    bool city() const { return m_city; }
    const std::vector<TvNotice> &notices() const { return m_notices; }
    int colorIndex() const { return m_colorIndex; }
    int days() const { return m_days; }
    bool pin() const { return m_pin; }
    TextController *message() const { return m_msg; }
    TextController *lines() const { return m_lines; }
    TextController *noticeTitle() const { return m_titleCtl; }
    TextController *noticeText() const { return m_textCtl; }
    QWidget *linesBlock() const { return m_linesBlock; }

    // The end of a notice added at now with a lifetime of days (none for 0;
    // 23:59:59 local time of today for 1).
    static std::optional<qint64> untilFor(int days, const QDateTime &now);

private:
    QWidget *switchRow(const QString &title, const QString &subtitle, bool value, const char *name,
                       std::function<void(bool)> onChanged);
    QWidget *noticeEditor();
    void showNotices();
    void showChoices();
    void launchWindow();
    void openFullScreen();

    QPointer<FloorController> m_floor;
    TvInfo m_info;
    QPointer<AppDialog> m_dialog;
    TvSettings m_s;
    bool m_guests;
    bool m_city;
    std::vector<TvNotice> m_notices;
    TextController *m_msg;
    TextController *m_lines;
    TextController *m_titleCtl;
    TextController *m_textCtl;
    int m_colorIndex = 0;
    int m_days = 0;
    bool m_pin = false;
    QWidget *m_linesBlock = nullptr;
    QVBoxLayout *m_noticeList = nullptr;
    std::vector<NoticeSwatch *> m_swatches;
    std::vector<OptionChip *> m_dayChips;
    OptionChip *m_pinChip = nullptr;
};
