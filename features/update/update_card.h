#pragma once

#include "core/updater.h"
#include "ui/glass/glass_panel.h"

#include <functional>

class GhostButton;
class PrimaryButton;
class ProgressLine;
class QSpacerItem;
class TextView;

// The update banner's card (340 px): the state's icon and title, the first
// release notes, an error's explanation or the download progress, and the
// update and later buttons while the operator can act.
class UpdateCard : public GlassPanel
{
    Q_OBJECT

public:
    static constexpr int cardWidth = 340;
    static constexpr int glideMs = 250;

    UpdateCard(Updater &updater, std::function<void()> updateAction = {}, QWidget *parent = nullptr);

    // Shows the updater's state now.
    void refresh();

    // The manifest's version with Persian digits.
    static QString versionText(const QString &version);
    // The title of a status.
    static QString titleFor(UpdateStatus status, const QString &version);
    // The explanation of an error code.
    static QString explanationFor(const QString &err);

    TextView *title() const { return m_title; }
    const std::vector<TextView *> &noteLines() const { return m_notes; }
    TextView *explanation() const { return m_explanation; }
    ProgressLine *progressBar() const { return m_progress; }
    TextView *percent() const { return m_percent; }
    PrimaryButton *updateButton() const { return m_update; }
    GhostButton *laterButton() const { return m_later; }

    QSize sizeHint() const override;

private:
    Updater &m_updater;
    std::function<void()> m_action;
    QWidget *m_tile;
    TextView *m_title;
    QWidget *m_notesBox;
    std::vector<TextView *> m_notes;
    QWidget *m_explanationBox;
    TextView *m_explanation;
    QWidget *m_progressBox;
    ProgressLine *m_progress;
    TextView *m_percent;
    QSpacerItem *m_buttonsGap;
    PrimaryButton *m_update;
    GhostButton *m_later;
};
