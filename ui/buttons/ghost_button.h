#pragma once

#include "ui/buttons/tap_area.h"
#include "ui/glass/box_layer.h"
#include "ui/kit/cached_picture.h"

#include <functional>

// The outlined secondary button. It lights up on hover also without an
// action; a tap calls the action when there is one.
class GhostButton : public TapArea
{
    Q_OBJECT

public:
    explicit GhostButton(const QString &label, Action action = {}, int height = 46, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setAction(Action action) { setOnTap(std::move(action)); }
    void setIcon(const QString &icon);
    void setButtonHeight(int height);

    QString label() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    QString m_icon;
    int m_height;
    // The box as last drawn: size, fill and border colours.
    struct BoxKey
    {
        QSize size;
        QRgb fill = 0;
        QRgb line = 0;
        bool operator==(const BoxKey &) const = default;
    };
    using BoxPicture = CachedPicture<BoxKey>;
    BoxPicture m_box;
    BoxLayer m_layer;
    BoxKey boxKey() const;
    BoxLayer::Shape boxShape() const;
};
