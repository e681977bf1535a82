#pragma once

// A hall for the TV board's shots: a gamenet file in a temporary folder with
// a furnished floor and placed devices, some of them busy, under a controller
// at the gallery's instant; and a stand-in of the cloud API serving the demo
// feed for the board's news.

#include <QObject>
#include <QTemporaryDir>

#include <memory>

class BraxStore;
class FloorController;

namespace gallery {

class TvDemoHall : public QObject
{
public:
    struct Fill
    {
        int pcs = 8;
        int consoles = 3;
        // Busy devices, PCs first.
        int busy = 5;
        int notices = 2;
        QString message;
    };

    TvDemoHall(const Fill &fill, QObject *parent);
    ~TvDemoHall() override;

    BraxStore &store() const { return *m_store; }
    FloorController &floor() const { return *m_floor; }

    // Points the program's API at a stand-in with the demo feed (once a run).
    static void serveFeed();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<BraxStore> m_store;
    std::unique_ptr<FloorController> m_floor;
};

} // namespace gallery
