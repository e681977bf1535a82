#pragma once

#include "core/game_art.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class ApiClient;
class HttpFetch;
class Preferences;

// The game pictures behind the start-up, sign-in, gate and shell screens: the
// best-rated games of the maker's list, the last good list kept in the
// preference "brax.games.json" for starts without network, and the pictures
// of the first 16 games kept in the "art" folder of the data folder, one file
// per picture URL named by the SHA-1 of the URL (40 hex digits + ".img").
class GameArtLibrary : public QObject
{
    Q_OBJECT

public:
    // A picture is kept only when it is longer than this and at most kMaxBytes.
    static constexpr qint64 kMinBytes = 2000;
    static constexpr qint64 kMaxBytes = 10 * 1024 * 1024;
    static constexpr int kCachedGames = 16;

    GameArtLibrary(ApiClient &api, Preferences &prefs, QObject *parent = nullptr);
    ~GameArtLibrary() override;

    // The cached list, then the fresh one; done when the list is settled. The
    // pictures are cached after it, one at a time.
    void load(std::function<void()> done = {});
    const std::vector<GameArt> &games() const { return m_games; }
    bool loading() const { return m_loading; }
    bool caching() const { return m_caching > 0; }

    // The folder of the picture files (default: "art" in the data folder).
    QString cacheDir() const;
    void setCacheDir(const QString &dir) { m_cacheDir = dir; }
    // The file of a picture URL (absolute form).
    QString cacheFileOf(const QString &absoluteUrl) const;
    // A URL given by the API made absolute with the API's origin.
    QString absoluteUrl(const QString &url) const;

    // Stops the downloads; the library notifies no more.
    void dispose();
    bool isDisposed() const { return m_disposed; }

signals:
    void changed();

private:
    void cachePictures();
    void cacheNext(std::shared_ptr<std::vector<QString>> urls, std::size_t next, bool wrote);

    ApiClient &m_api;
    Preferences &m_prefs;
    HttpFetch *m_client = nullptr;
    std::vector<GameArt> m_games;
    bool m_loading = false;
    int m_caching = 0;
    bool m_disposed = false;
    QString m_cacheDir;
};

// Where a game's picture comes from: the cached file, else the network.
struct GameArtImage
{
    enum class Kind { file, network };
    Kind kind = Kind::network;
    // The file path, or the absolute URL.
    QString location;

    bool operator==(const GameArtImage &) const = default;
};

// The picture of a game (the first screenshot, else the cover): the cached
// file when it is longer than 2000 bytes, else the network image; none
// without an image URL.
std::optional<GameArtImage> gameArtImage(const GameArtLibrary &library, const GameArt &art);
