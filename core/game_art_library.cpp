/*
 * Keeps the list of games and a disk cache of their pictures. load() first shows the list saved in
 * the preferences, then asks the server, and a non-empty answer replaces and saves it.
 * cachePictures() then queues picture addresses, and cacheNext() fetches them one after another,
 * calling itself from each answer. The absolute address is the key throughout: it names the cache
 * file both when a picture is stored and when gameArtImage() looks it up. After dispose(), late
 * answers change nothing.
 */
#include "core/game_art_library.h"

#include "base/crypto.h"
#include "core/api_client.h"
#include "core/app_data.h"
#include "core/http_fetch.h"
#include "core/preferences.h"
#include "core/safe_call.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString listKey = QStringLiteral("brax.games.json");

bool validFile(const QString &path)
{
    // A file outside these bounds counts as missing, so cacheNext() fetches it again. The lower
    // bound is exclusive, the upper one inclusive.
    const QFileInfo info(path);
    return info.isFile() && info.size() > GameArtLibrary::kMinBytes && info.size() <= GameArtLibrary::kMaxBytes;
}

} // namespace

GameArtLibrary::GameArtLibrary(ApiClient &api, Preferences &prefs, QObject *parent)
    : QObject(parent), m_api(api), m_prefs(prefs), m_client(new HttpFetch(this))
{
}

GameArtLibrary::~GameArtLibrary()
{
    dispose();
}

void GameArtLibrary::dispose()
{
    if (m_disposed)
        return;
    // Set before the client closes, so a callback that runs during close() already sees it.
    m_disposed = true;
    m_client->close();
}

QString GameArtLibrary::cacheDir() const
{
    return m_cacheDir.isEmpty() ? QDir(appDataDirectory()).filePath(QStringLiteral("art")) : m_cacheDir;
}

QString GameArtLibrary::cacheFileOf(const QString &absoluteUrl) const
{
    // The hash gives a file name of fixed length without characters that a file system refuses,
    // whatever the address holds. A changed address means a new file.
    const QString name = QString::fromLatin1(Crypto::sha1(absoluteUrl.toUtf8()).toHex()) + QLatin1String(".img");
    return QDir(cacheDir()).filePath(name);
}

QString GameArtLibrary::absoluteUrl(const QString &url) const
{
    // The prefix matches https as well. Anything else is appended to the base address as it
    // stands, with no slash added.
    if (url.isEmpty() || url.startsWith(QLatin1String("http")))
        return url;
    return m_api.baseUrl() + url;
}

void GameArtLibrary::load(std::function<void()> done)
{
    // Holds its own copy of done, because the server's answer can come after load() has returned.
    // Each way out of load() calls it, a refused call included.
    const auto finish = [done] {
        if (done)
            callSafely("GameArtLibrary", done);
    };
    if (m_loading || m_disposed) {
        finish();
        return;
    }
    m_loading = true;

    if (const auto text = m_prefs.getString(listKey)) {
        const std::string bytes = text->toStdString();
        // With exceptions turned off, broken text gives a discarded value, and the current list
        // stays.
        const auto list = nlohmann::json::parse(bytes, nullptr, false);
        if (!list.is_discarded() && list.is_array()) {
            std::vector<GameArt> cached;
            for (const auto &element : list) {
                if (element.is_object())
                    cached.push_back(GameArt::fromJson(element));
            }
            m_games = std::move(cached);
            emit changed();
        }
    }

    m_api.fetchGames(this, [this, finish](ApiResult<std::vector<GameArt>> result) {
        if (m_disposed) {
            m_loading = false;
            finish();
            return;
        }
        // Failures (no network, server errors, answers of the wrong shape)
        // keep the cached list.
        if (result.ok() && !result.value().empty()) {
            // A successful but empty answer does not get here, so it cannot wipe the saved list.
            m_games = std::move(result.value());
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            for (const GameArt &art : m_games)
                list.push_back(art.toJson());
            // dump() throws on invalid UTF-8 by default; the replace handler substitutes such
            // bytes, so the list can still be saved.
            m_prefs.setString(listKey, QString::fromStdString(
                                           list.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)));
            m_prefs.sync();
            emit changed();
        }
        // Only starts the queue: done does not wait for the downloads to end.
        cachePictures();
        m_loading = false;
        finish();
    });
}

void GameArtLibrary::cachePictures()
{
    if (!QDir().mkpath(cacheDir()))
        return;
    auto urls = std::make_shared<std::vector<QString>>();
    const std::size_t count = std::min<std::size_t>(m_games.size(), kCachedGames);
    for (std::size_t i = 0; i < count; ++i) {
        const GameArt &art = m_games[i];
        // Without screenshots both addresses are the same, and the search below drops the second.
        // Games that share a picture also queue it once.
        for (const auto &url : {art.imageUrl(), art.coverImageUrl}) {
            if (!url || url->isEmpty())
                continue;
            const QString absolute = absoluteUrl(*url);
            if (std::find(urls->begin(), urls->end(), absolute) == urls->end())
                urls->push_back(absolute);
        }
    }
    // A count rather than a flag: m_loading is cleared while downloads still run, so another
    // load() can start a second queue beside this one.
    ++m_caching;
    cacheNext(std::move(urls), 0, false);
}

void GameArtLibrary::cacheNext(std::shared_ptr<std::vector<QString>> urls, std::size_t next, bool wrote)
{
    if (m_disposed)
        return;
    // The pictures whose valid file exists are not fetched again.
    while (next < urls->size() && validFile(cacheFileOf(urls->at(next))))
        ++next;
    // The end of the queue. Listeners are told once for the whole run, and only if a file was
    // written.
    if (next >= urls->size()) {
        --m_caching;
        if (wrote)
            emit changed();
        return;
    }
    const QString url = urls->at(next);
    HttpFetch::Request request;
    request.url = QUrl(url, QUrl::TolerantMode);
    request.timeout = std::chrono::seconds(20);
    // The same upper bound as in validFile().
    request.maxBytes = kMaxBytes;
    m_client->get(request, this, [this, urls, next, wrote, url](HttpFetch::Result result) {
        if (m_disposed)
            return;
        bool written = wrote;
        if (result.status == 200 && result.body.size() > kMinBytes) {
            // QSaveFile writes to a temporary file and renames it on commit(), so a write that
            // breaks off leaves no partial picture under the cache name.
            QSaveFile file(cacheFileOf(url));
            if (file.open(QIODevice::WriteOnly) && file.write(result.body) == result.body.size() && file.commit())
                written = true;
        }
        // A failed picture is passed over, not retried in this run; a later load() queues it again
        // if its game is still among the first kCachedGames. The shared list stays alive through
        // the callbacks that hold it.
        cacheNext(urls, next + 1, written);
    });
}

std::optional<GameArtImage> gameArtImage(const GameArtLibrary &library, const GameArt &art)
{
    const auto url = art.imageUrl();
    if (!url || url->isEmpty())
        return std::nullopt;
    const QString absolute = library.absoluteUrl(*url);
    if (absolute.isEmpty())
        return std::nullopt;
    const QString file = library.cacheFileOf(absolute);
    // Looked up on each call, so a picture first given by its address is given as a file once it
    // is cached.
    if (validFile(file))
        return GameArtImage{GameArtImage::Kind::file, file};
    return GameArtImage{GameArtImage::Kind::network, absolute};
}
