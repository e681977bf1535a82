// The TV board's memory over a long run:
//   tv_memory_check --display=:N [--minutes=10] [--every=10] [--size=1920x1080]
//                   [--feed-every=60] [--churn=feed,notices,sessions] [--shot=PATH] [--program=PATH]
// Needs an X server on that display (Xvfb :N -screen 0 1920x1080x24). Seeds a
// hall of 200 devices, 40 busy, guests and city on, five notices, in a gamenet
// of a temporary data folder through a main-mode store; serves the demo feed
// from the cloud stand-in; starts the real `tavrin_brax --tv --gamenet=ID`,
// sizes its window and samples VmRSS from /proc every `every` seconds. Meanwhile
// the hall changes: sessions end and start, live apps change, notices are
// rewritten, the feed changes every round (asked for every `feed-every`
// seconds; --churn names which of these happen); the board turns on its own. Prints the series and first, min,
// max, last; ends 0 when the memory is flat after the first two minutes.
#include "bench/iso_big_hall.h"
#include "core/store.h"
#include "core/tv_notice.h"
#include "features/tv/tv_settings.h"
#include "tools/cloud_standin/cloud_standin.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <vector>

namespace {

const QString gamenetId = QStringLiteral("memory-check");

struct Options
{
    QString display;
    int minutes = 10;
    int every = 10;
    QSize size{1920, 1080};
    int feedEvery = 60;
    QStringList churn{QStringLiteral("feed"), QStringLiteral("notices"), QStringLiteral("sessions")};
    QString shot;
    QString program = QStringLiteral(BRAX_BINARY_DIR "/runner/tavrin_brax");
};

std::optional<Options> parse(const QStringList &args)
{
    Options o;
    for (const QString &a : args) {
        const QString v = a.section(u'=', 1);
        if (a.startsWith(QLatin1String("--display=")))
            o.display = v;
        else if (a.startsWith(QLatin1String("--minutes=")))
            o.minutes = std::max(1, v.toInt());
        else if (a.startsWith(QLatin1String("--every=")))
            o.every = std::max(1, v.toInt());
        else if (a.startsWith(QLatin1String("--feed-every=")))
            o.feedEvery = std::max(5, v.toInt());
        else if (a.startsWith(QLatin1String("--size=")))
            o.size = QSize(v.section(u'x', 0, 0).toInt(), v.section(u'x', 1, 1).toInt());
        else if (a.startsWith(QLatin1String("--churn=")))
            o.churn = v.split(u',', Qt::SkipEmptyParts);
        else if (a.startsWith(QLatin1String("--shot=")))
            o.shot = v;
        else if (a.startsWith(QLatin1String("--program=")))
            o.program = v;
        else
            return std::nullopt;
    }
    if (o.display.isEmpty() || o.size.isEmpty())
        return std::nullopt;
    return o;
}

// A kB field of /proc/PID/status; -1 when the process is gone.
qint64 statusKb(qint64 pid, const char *field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

std::vector<TvNotice> noticesOf(int round)
{
    std::vector<TvNotice> out(size_t(3 + round % 3));
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].id = QStringLiteral("r%1-%2").arg(round).arg(i);
        out[i].title = QStringLiteral("پیام %1 دور %2").arg(i + 1).arg(round);
        out[i].text = QStringLiteral("متن پیام مدیریت برای مشتریها، نسخهٔ %1").arg(round);
        out[i].color = int((i + size_t(round)) % 6);
        out[i].pinned = i == 0;
    }
    return out;
}

// The demo feed with pictures and titles of that round (new pictures each time).
void serveFeed(CloudStandin &standin, int round)
{
    using nlohmann::json;
    const std::string r = std::to_string(round);
    json content = CloudStandin::demoFeedContent();
    for (json &item : content["items"]) {
        item["title"] = item["title"].get<std::string>() + " " + r;
        if (item.contains("coverImageUrl")) {
            std::string url = item["coverImageUrl"];
            item["coverImageUrl"] = url.substr(0, url.size() - 4) + "-" + r + ".jpg";
        }
    }
    json banners = CloudStandin::demoFeedBanners();
    for (json &b : banners)
        b["imageUrl"] = "/uploads/slide-night-" + r + ".jpg";
    standin.setFeed(std::move(content), CloudStandin::demoFeedStories(), std::move(banners));
}

void seed(BraxStore &s)
{
    const bench::BigHall &h = bench::bigHall();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    s.resizeHall(h.area.w(), h.area.h());
    s.transaction([&] {
        for (const FloorItem &it : h.items)
            s.db().exec("INSERT INTO floor_items(kind, gx, gy, w, d, rot, color, created_at) VALUES(?,?,?,?,?,?,?,?)",
                        {name(it.kind), it.gx, it.gy, it.w, it.d, it.rot, it.color, now});
        for (const Device &d : h.devices)
            s.db().exec("INSERT INTO devices(name, kind, gx, gy, rot, model, archived, x, y, created_at) "
                        "VALUES(?,?,?,?,?,?,0,0.5,0.5,?)",
                        {QStringLiteral("دستگاه %1").arg(d.id), name(d.kind), d.gx, d.gy, d.rot,
                         d.model ? std::optional<QString>(name(*d.model)) : std::nullopt, now});
    });
    StoreTariffFields pads;
    pads.controllerRates = {{2, 90000}};
    s.saveTariff(QStringLiteral("ساعتی"), TariffMode::hourly, 60000, 15, pads);
    s.saveTvNotices(noticesOf(0));
    TvSettings settings;
    settings.message = QStringLiteral("به گیمنت خوش آمدید");
    TvSettings::save(settings, s);
}

// Starts a session on the n-th free device with a game or a live app.
void startOne(BraxStore &s, int n)
{
    const Tariff t = s.tariffs().front();
    std::vector<qint64> busy;
    for (const SessionRow &r : s.openSessions())
        busy.push_back(r.deviceId);
    std::vector<Device> free;
    for (const Device &d : s.devices()) {
        if (std::find(busy.begin(), busy.end(), d.id) == busy.end())
            free.push_back(d);
    }
    if (free.empty())
        return;
    const Device &d = free[size_t(n * 7) % free.size()];
    StoreStartSessionFields f;
    f.controllers = 1 + n % 2;
    const qint64 id = s.startSession(std::nullopt, d.id, n % 3 == 0 ? std::optional<qint64>(30) : std::nullopt, t, f);
    const QString game = QStringLiteral("Game %1").arg(n % 11);
    if (d.kind == DeviceKind::console)
        s.setSessionGame(id, game);
    else
        s.setLiveApp(d.id, game);
}

} // namespace

int main(int argc, char **argv)
{
    QStringList raw;
    for (int i = 1; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    const std::optional<Options> parsed = parse(raw);
    if (!parsed) {
        std::fputs("usage: tv_memory_check --display=:N [--minutes=10] [--every=10] [--size=1920x1080]"
                   " [--feed-every=60] [--churn=feed,notices,sessions] [--shot=PATH] [--program=PATH]\n",
                   stderr);
        return 2;
    }
    const Options o = *parsed;
    // This program takes its shot from the same X server.
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DISPLAY", o.display.toLocal8Bit());
    QTemporaryDir home;
    qputenv("APPDATA", home.filePath(QStringLiteral("appdata")).toUtf8());
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);

    CloudStandin standin;
    if (!standin.listen()) {
        std::fputs("tv_memory_check: the stand-in could not listen\n", stderr);
        return 1;
    }
    int round = 0;
    serveFeed(standin, round);

    auto store = BraxStore::open(gamenetId);
    seed(*store);
    for (int i = 0; i < 40; ++i)
        startOne(*store, i);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), o.display);
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("APPDATA"), home.filePath(QStringLiteral("appdata")));
    env.insert(QStringLiteral("BRAX_API_BASE_URL"), standin.baseUrl());
    env.insert(QStringLiteral("BRAX_FORECAST_BASE_URL"), standin.baseUrl());
    env.insert(QStringLiteral("BRAX_TV_FEED_EVERY_MS"), QString::number(o.feedEvery * 1000));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    QProcess tv;
    tv.setProcessEnvironment(env);
    tv.setProcessChannelMode(QProcess::ForwardedChannels);
    tv.start(o.program, {QStringLiteral("--tv"), QStringLiteral("--gamenet=") + gamenetId,
                         QStringLiteral("--name=%DA%AF%DB%8C%D9%85%D9%86%D8%AA%20%D8%B3%D9%86%D8%AC%D8%B4")});
    if (!tv.waitForStarted()) {
        std::fputs("tv_memory_check: the TV did not start\n", stderr);
        return 1;
    }
    const qint64 pid = tv.processId();
    // Its window at the wanted size (no window manager under Xvfb).
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--pid"), QString::number(pid),
                       QStringLiteral("--name"), QStringLiteral("Tavrin TV"), QStringLiteral("windowmove"),
                       QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("windowsize"),
                       QString::number(o.size.width()), QString::number(o.size.height())});

    // The hall changes while the board runs.
    int n = 40;
    QTimer sessions;
    QObject::connect(&sessions, &QTimer::timeout, [&] {
        try {
            const std::vector<SessionRow> open = store->openSessions();
            if (!open.empty()) {
                const SessionRow &r = open[size_t(n) % open.size()];
                const QDateTime now = QDateTime::currentDateTime();
                store->closeSession(r.id, std::nullopt, 0, QString(), {{PayMethod::cash, r.amountAt(now)}}, now);
            }
            startOne(*store, n++);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "tv_memory_check: a session change failed: %s\n", e.what());
        }
    });
    if (o.churn.contains(QLatin1String("sessions")))
        sessions.start(5000);
    QTimer notices;
    QObject::connect(&notices, &QTimer::timeout, [&] {
        ++round;
        try {
            if (o.churn.contains(QLatin1String("notices")))
                store->saveTvNotices(noticesOf(round));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "tv_memory_check: the notices failed: %s\n", e.what());
        }
        if (o.churn.contains(QLatin1String("feed")))
            serveFeed(standin, round);
    });
    notices.start(20000);

    std::vector<qint64> series;
    QElapsedTimer clock;
    clock.start();
    const auto sample = [&] {
        const qint64 rss = statusKb(pid, "VmRSS:");
        series.push_back(rss);
        out << "t=" << clock.elapsed() / 1000 << "s rss=" << rss << " kB anon=" << statusKb(pid, "RssAnon:")
            << " kB content=" << standin.http().count("GET", QStringLiteral("/content")) << Qt::endl;
        if (rss < 0)
            app.exit(1);
    };
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, sample);
    sampler.start(o.every * 1000);
    // Once the window has its size and the board its feed.
    QTimer::singleShot(30000, [&] {
        if (o.shot.isEmpty())
            return;
        if (QScreen *screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(o.shot);
    });
    QTimer::singleShot(o.minutes * 60 * 1000 + 500, [&] { app.exit(0); });
    sample();
    const int code = app.exec();
    ::kill(pid_t(pid), SIGTERM);
    tv.waitForFinished(10000);
    if (code != 0 || series.size() < 3) {
        std::fputs("tv_memory_check: the TV ended early\n", stderr);
        return 1;
    }
    // Flat: what the last samples hold is no more than 3 % (or 4 MB) over the
    // highest mark of the warm part (after two minutes, before the last third).
    const auto [lo, hi] = std::minmax_element(series.begin(), series.end());
    const size_t warm = std::min(series.size() - 1, size_t(120 / o.every));
    const size_t third = std::max(warm + 1, series.size() * 2 / 3);
    const qint64 mark = *std::max_element(series.begin() + qsizetype(warm), series.begin() + qsizetype(third));
    const qint64 tail = *std::max_element(series.begin() + qsizetype(third), series.end());
    const bool flat = tail <= mark + std::max<qint64>(mark * 3 / 100, 4096);
    out << "first=" << series.front() << " min=" << *lo << " max=" << *hi << " last=" << series.back()
        << " kB; warm mark=" << mark << " tail max=" << tail << (flat ? " flat" : " GROWING") << Qt::endl;
    return flat ? 0 : 3;
}
