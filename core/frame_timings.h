#pragma once

#include <QList>
#include <QObject>

// One frame of a window: when its layout work ("build") and its painting
// ("raster") started and finished, in microseconds of a monotonic clock.
struct FrameTiming
{
    qint64 buildStartUs = 0;
    qint64 buildFinishUs = 0;
    qint64 rasterStartUs = 0;
    qint64 rasterFinishUs = 0;
};

// The process-wide source of frame timings of the program's windows. While at
// least one subscriber is attached, it watches the layout and repaint events
// of the widget tree and reports every frame of every window.
class FrameTimings : public QObject
{
    Q_OBJECT

public:
    static FrameTimings &instance();

    // Subscribers count themselves in and out; watching runs while any is in.
    void attach();
    void detach();
    int subscriberCount() const { return m_subscribers; }

    // Hands a batch to every receiver (the event watcher uses it; so may tests).
    void report(const QList<FrameTiming> &batch);

signals:
    void reported(const QList<FrameTiming> &batch);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FrameTimings() = default;
    void updateWatching();
    qint64 nowUs() const;

    int m_subscribers = 0;
    bool m_watching = false;
    bool m_dispatching = false;
    qint64 m_buildStartUs = -1;
    qint64 m_buildFinishUs = -1;
};
