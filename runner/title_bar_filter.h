#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QWindow>

#include <functional>

// Keeps the frames of the application's windows in the user's light or dark
// app theme: applies it when a top-level window is first shown and again when
// the desktop's colours change. The layer does the native work.
class TitleBarFilter : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    struct Layer
    {
        std::function<bool(const void *message)> isColorizationChange;
        std::function<void(WId window)> applyDarkTitleBar;
    };

    // The native layer of this system.
    static Layer nativeLayer();

    explicit TitleBarFilter(Layer layer, QObject *parent = nullptr);

    // Installs the filter on the running application.
    void install();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyToShownWindows();

    Layer m_layer;
};
