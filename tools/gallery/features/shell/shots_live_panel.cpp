// The live link's dashboard card in its states.
#include "tools/gallery/gallery.h"

#include "features/shell/live_panel.h"
#include "tools/gallery/live_scene.h"

#include <QVBoxLayout>

namespace {

// Each look is reached by how far the scene is taken before the panel is built on it: whether the
// link is enabled, whether the hall is published, and what a poll brings back. Later steps rely on
// the earlier ones, so the preference comes first, then publishing, then the poll.
enum class Look { live, waiting, off, fetching, empty, ten };

// The scene lives as long as the host: it is owned by a child object.
class SceneHolder : public QObject
{
public:
    explicit SceneHolder(QObject *parent) : QObject(parent) {}
    LiveScene scene;
};

void build(QWidget *host, Look look)
{
    gallery::testBackdrop(host);
    auto *holder = new SceneHolder(host);
    LiveScene &s = holder->scene;
    if (look == Look::off)
        s.prefs->setBool(LiveSync::enabledKey, false);
    // Waiting and off skip publishing but still get the poll with three bookings below; fetching
    // gets neither a publish nor a poll.
    if (look != Look::waiting && look != Look::fetching && look != Look::off)
        s.publish();
    if (look == Look::empty)
        s.poll(nlohmann::json::array());
    else if (look == Look::ten)
        s.poll(LiveScene::bookings(10));
    else if (look != Look::fetching)
        s.poll(LiveScene::bookings(3));

    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(180, 40, 180, 40);
    // The panel keeps working on the scene's link, so the scene is held by the host and not by
    // this function.
    column->addWidget(new LivePanel(*s.live, LiveScene::gamenetId, LiveScene::gamenetName));
    column->addStretch(1);
}

gallery::Shot shot(const char *name, Look look)
{
    return {QString::fromLatin1(name), QSize(1280, 800), [look](QWidget *host) { build(host, look); }};
}

const gallery::Register shots{
    shot("live-panel-live", Look::live),
    shot("live-panel-waiting", Look::waiting),
    shot("live-panel-off", Look::off),
    shot("live-panel-fetching", Look::fetching),
    shot("live-panel-empty", Look::empty),
    shot("live-panel-ten-bookings", Look::ten),
    {QStringLiteral("live-panel-sync-confirmation"), QSize(1280, 800),
     [](QWidget *host) { build(host, Look::live); },
     [](QWidget *host) { gallery::click(gallery::child(host, "sync")); }, 700},
};

} // namespace
