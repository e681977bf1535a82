#pragma once

#include "tavrin_lan/update_progress.h"
#include "ui/kit/color_ref.h"

#include <QVariantAnimation>
#include <QWidget>

#include <optional>

// An agent's self-update as it goes: a ring with the stage's icon, the
// stage described (and the percent while downloading), a bar with the ring's
// value, and the five steps queue, download, check, install, done. All in the
// stage's colour, in a box tinted with it. A stage without a known amount
// turns the ring and runs the bar while the bar is shown.
class UpdateBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ringSize = 46;
    static constexpr qreal ringStroke = 5;
    static constexpr int barHeight = 6;
    static constexpr int steps = 5;

    // What a stage shows.
    struct Look
    {
        ColorRef::Role color = &LauncherPalette::accent;
        std::optional<int> step; // 0..4 on the step line; none: no step line
        std::optional<qreal> value; // 0..1; none while it runs without one
        QString icon;
    };
    static Look lookOf(const UpdateProgress &progress);
    static QString stepLabel(int step);

    explicit UpdateBar(const UpdateProgress &progress, QWidget *parent = nullptr);

    void setProgress(const UpdateProgress &progress);
    const UpdateProgress &progress() const { return m_progress; }
    Look look() const { return lookOf(m_progress); }
    // The stage in words, Persian digits.
    QString description() const;
    // The percent beside the text while downloading, else empty.
    QString percentText() const;
    bool isRunning() const { return m_spin.state() == QAbstractAnimation::Running; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void syncSpin();
    qreal textWidth(int width) const;

    UpdateProgress m_progress;
    QVariantAnimation m_spin;
    qreal m_phase = 0;
};
