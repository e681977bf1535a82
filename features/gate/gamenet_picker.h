#pragma once

#include "core/brax_models.h"

#include <QWidget>

#include <vector>

class BraxApp;
class GamenetTile;
class GateFrame;
class GhostButton;
class ImageFetcher;
class PrimaryButton;
class QVBoxLayout;
class TextView;

// The choice of gamenet: one tile per gamenet of the account in the order
// the server gave, registering a new one on the maker's site, and signing
// out. When the list could not be loaded it says why and offers a retry.
class GamenetPicker : public QWidget
{
    Q_OBJECT

public:
    explicit GamenetPicker(BraxApp &app, QWidget *parent = nullptr);

    std::vector<GamenetTile *> tiles() const;
    // Shown while the last load of the list failed.
    TextView *errorLine() const { return m_error; }
    PrimaryButton *retryButton() const { return m_retry; }
    GhostButton *registerButton() const { return m_register; }
    GhostButton *logoutButton() const { return m_logout; }
    TextView *introLine() const { return m_intro; }
    GateFrame *frame() const { return m_frame; }
    ImageFetcher *fetcher() const { return m_fetcher; }
    static QString introFor(const QString &displayName);

private:
    // Rebuilds the parts whose data changed.
    void refresh();
    void retry();

    BraxApp &m_app;
    ImageFetcher *m_fetcher;
    GateFrame *m_frame;
    TextView *m_intro;
    TextView *m_error;
    PrimaryButton *m_retry;
    QWidget *m_errorBox;
    QVBoxLayout *m_tiles;
    GhostButton *m_register;
    GhostButton *m_logout;
    // What the tiles show now.
    struct Shown
    {
        QString id, name, city, avatar, status;
        bool operator==(const Shown &) const = default;
    };
    std::vector<Shown> m_shown;
    bool m_retrying = false;
};
