#pragma once

// A hall for the gallery's page shots: a gamenet file in a temporary folder
// with devices, groups, tariffs, running and closed sessions, under a
// controller whose clock stands still at the gallery's instant.

#include <QDateTime>
#include <QObject>
#include <QTemporaryDir>

#include <memory>

class BraxStore;
class FloorController;

namespace gallery {

class DemoHall : public QObject
{
public:
    // 2026-12-17 20:00 in Tehran.
    static QDateTime now();

    enum class Fill { empty, hall };

    // Lives as long as its parent (a shot's host).
    DemoHall(Fill fill, QObject *parent);
    ~DemoHall() override;

    // The hall living under a host.
    static DemoHall *of(QObject *host);

    BraxStore &store() const { return *m_store; }
    FloorController &floor() const { return *m_floor; }

private:
    static void fillHall(BraxStore &store);

    QTemporaryDir m_dir;
    std::unique_ptr<BraxStore> m_store;
    std::unique_ptr<FloorController> m_floor;
};

} // namespace gallery
