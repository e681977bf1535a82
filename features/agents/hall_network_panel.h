#pragma once

#include "ui/glass/glass_panel.h"

#include <QStringList>

#include <functional>
#include <optional>

class FlowLayout;
class Pill;
class TextView;
class IconView;

// Whether the hall's LAN server listens and at which addresses the agents
// reach it: a chip per address, which copies it. The addresses are looked up
// once, after the first showing, and kept.
class HallNetworkPanel : public GlassPanel
{
    Q_OBJECT

public:
    using Toast = std::function<void(const QString &message, bool error)>;
    using Lookup = std::function<QStringList()>;

    HallNetworkPanel(Toast toast, Lookup lookup, QWidget *parent = nullptr);

    void setServer(bool running, const std::optional<QString> &error);

    // Nothing until the lookup has run.
    const std::optional<QStringList> &addresses() const { return m_addresses; }
    QList<QWidget *> addressChips() const;

private:
    void lookUp();
    void showAddresses();

    Toast m_toast;
    Lookup m_lookup;
    bool m_running = false;
    bool m_shown = false;
    bool m_lookupQueued = false;
    std::optional<QStringList> m_addresses;
    IconView *m_icon;
    Pill *m_pill;
    TextView *m_error;
    QWidget *m_listening;
    QWidget *m_chipsHost;
    FlowLayout *m_chips;
    TextView *m_noAddress;
};
