#pragma once

#include "core/tv_slide.h"

#include <QList>
#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <optional>

class HttpFetch;
class QTimer;

// The TV wall's content feed: news, stories and promotion banners from the
// maker's API host (no token), refreshed every 15 minutes and mixed with the
// built-in slides. A failed or empty refresh keeps the last good slides; the
// feed never throws and never shows an error.
class TvFeed : public QObject
{
    Q_OBJECT

public:
    using Json = nlohmann::json;

    static constexpr std::chrono::seconds period{900};
    static constexpr std::chrono::seconds timeout{12};
    static constexpr qint64 maxBodyBytes = 2 * 1024 * 1024;
    static constexpr int maxSlides = 20;

    // apiBase: scheme and host of the API, no trailing slash (default: the
    // program's API origin).
    explicit TvFeed(QObject *parent = nullptr);
    TvFeed(const QString &apiBase, QObject *parent);
    ~TvFeed() override;

    // Refreshes at once and then every period.
    void start();
    // Fetches the three lists at the same time; done runs once all three
    // answered (or failed), unless the feed was disposed meanwhile.
    void refresh(std::function<void()> done = {});
    // GET of a path of the API; the decoded JSON of a 200 answer, else none.
    void fetchJson(const QString &path, std::function<void(std::optional<Json>)> done);
    // Stops the timer and the requests; later answers change nothing.
    void dispose();
    bool disposed() const { return m_disposed; }

    // The fetched slides mixed with the built-in ones, at most maxSlides.
    QList<TvSlide> slides() const;
    const QList<TvSlide> &fetched() const { return m_fetched; }
    const QString &apiBase() const { return m_apiBase; }
    // The limit over each whole request (tests shorten it).
    void setTimeout(std::chrono::milliseconds limit) { m_timeout = limit; }

    static QList<TvSlide> parseSlides(const std::optional<Json> &content, const std::optional<Json> &stories,
                                      const std::optional<Json> &banners, const QString &apiBase);
    // A usable absolute picture address: "/uploads/..." under the API, or an
    // http(s) URL with a host; else none.
    static std::optional<QString> imageUrl(const Json &value, const QString &apiBase);
    static QList<TvSlide> mix(const QList<TvSlide> &fetched);
    // Whitespace runs made one space, ends trimmed.
    static QString clean(const QString &text);
    // At most n UTF-16 units, ending in "…" when cut; never splits a pair.
    static QString cut(const QString &text, int n);

signals:
    // The fetched slides changed.
    void changed();

private:
    QString m_apiBase;
    HttpFetch *m_client = nullptr;
    QTimer *m_timer = nullptr;
    bool m_disposed = false;
    std::chrono::milliseconds m_timeout = timeout;
    QList<TvSlide> m_fetched;
};
