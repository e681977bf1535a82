/*
 * Turns three JSON answers of the API into slides for the TV wall. start runs refresh at once and
 * then on a timer; refresh sends three fetchJson calls that share one counter, and the last answer
 * to arrive runs parseSlides over all three. A non-empty result replaces m_fetched and emits
 * changed, and slides mixes it with the built-in slides on request. A failed fetch counts as an
 * absent list, so the other two still show. Once dispose has run, start, refresh and fetchJson
 * return at once without calling back.
 */
#include "core/tv_feed.h"

#include "core/endpoints.h"
#include "core/http_fetch.h"
#include "core/safe_call.h"

#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

using Json = nlohmann::json;

// Gives none both for a missing member and for one that is not a string, on which get would throw.
std::optional<QString> textAt(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

QString cleanCut(const std::optional<QString> &text, int n)
{
    return text ? TvFeed::cut(TvFeed::clean(*text), n) : QString();
}

// Expects an object with an items array. An entry that is not an object or has no title beyond
// whitespace is skipped alone, without losing the rest.
void parseNews(const Json &content, const QString &apiBase, QList<TvSlide> &out)
{
    if (!content.is_object())
        return;
    const auto items = content.find("items");
    if (items == content.end() || !items->is_array())
        return;
    for (const Json &item : *items) {
        if (!item.is_object())
            continue;
        const auto title = textAt(item, "title");
        if (!title || title->trimmed().isEmpty())
            continue;
        const auto type = textAt(item, "type");
        TvSlide slide;
        // An absent or unknown type falls through to article, since an empty optional equals no
        // string.
        slide.kind = type == QLatin1String("NEWS")     ? TvSlideKind::news
                     : type == QLatin1String("REVIEW") ? TvSlideKind::review
                                                       : TvSlideKind::article;
        slide.title = cleanCut(title, 90);
        slide.text = cleanCut(textAt(item, "excerpt"), 150);
        slide.art = 2;
        slide.label = tvSlideKindLabel(slide.kind);
        const auto cover = item.find("coverImageUrl");
        if (cover != item.end())
            slide.image = TvFeed::imageUrl(*cover, apiBase);
        out.append(slide);
    }
}

} // namespace

TvFeed::TvFeed(QObject *parent) : TvFeed(apiBaseUrl(), parent) {}

TvFeed::TvFeed(const QString &apiBase, QObject *parent)
    : QObject(parent), m_apiBase(apiBase), m_client(new HttpFetch(this))
{
}

TvFeed::~TvFeed()
{
    // The client is a child of this object and still exists here; QObject deletes its children
    // only after this body.
    dispose();
}

void TvFeed::start()
{
    if (m_disposed)
        return;
    // A repeated start reuses the timer and restarts its period, so no second one runs alongside.
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, [this] { refresh(); });
    }
    m_timer->start(period);
    refresh();
}

void TvFeed::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_timer)
        m_timer->stop();
    m_client->close();
}

// done gets none for a status other than 200 or a body that does not parse. On a disposed feed it
// is dropped without a call.
void TvFeed::fetchJson(const QString &path, std::function<void(std::optional<Json>)> done)
{
    if (m_disposed)
        return;
    HttpFetch::Request request;
    request.url = QUrl(m_apiBase + path);
    request.headers = {{"accept", "application/json"}};
    request.timeout = m_timeout;
    request.maxBytes = maxBodyBytes;
    m_client->get(request, this, [done = std::move(done)](HttpFetch::Result result) {
        std::optional<Json> value;
        if (result.status == 200) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            (void)utf8.decode(result.body);
            if (!utf8.hasError()) {
                // With exceptions switched off, a syntax error comes back as a discarded value,
                // which must not be passed on as an answer.
                Json parsed = Json::parse(result.body.begin(), result.body.end(), nullptr, false);
                if (!parsed.is_discarded())
                    value = std::move(parsed);
            }
        }
        done(std::move(value));
    });
}

void TvFeed::refresh(std::function<void()> done)
{
    if (m_disposed)
        return;
    // State of one refresh, shared by its three callbacks. Each refresh has its own, so
    // overlapping ones do not mix their answers or counts.
    struct Pending
    {
        std::optional<Json> answers[3];
        int left = 3;
        std::function<void()> done;
    };
    auto pending = std::make_shared<Pending>();
    pending->done = std::move(done);
    const QString paths[3] = {QStringLiteral("/content?take=10"), QStringLiteral("/stories"),
                              QStringLiteral("/promo-banners")};
    for (int i = 0; i < 3; ++i) {
        fetchJson(paths[i], [this, pending, i](std::optional<Json> value) {
            // The slot fixes which list an answer belongs to, as the three may arrive in any
            // order.
            pending->answers[i] = std::move(value);
            if (--pending->left > 0 || m_disposed)
                return;
            QList<TvSlide> list =
                parseSlides(pending->answers[0], pending->answers[1], pending->answers[2], m_apiBase);
            // Frees the parsed trees before listeners and done run, since the callbacks still hold
            // pending.
            pending->answers[0].reset();
            pending->answers[1].reset();
            pending->answers[2].reset();
            if (!list.isEmpty()) {
                m_fetched = std::move(list);
                emit changed();
            }
            // Comes after the update and the signal, so done sees the new slides. It also runs
            // when the list was empty and nothing changed.
            if (pending->done)
                callSafely("TvFeed", pending->done);
        });
    }
}

QString TvFeed::clean(const QString &text)
{
    return text.simplified();
}

// One unit is set aside for the ellipsis: "abcdefgh" cut to 5 keeps 4 and gives "abcd…". Trailing
// spaces go first, so "abc defg" cut to 5 gives "abc…", shorter than the limit.
QString TvFeed::cut(const QString &text, int n)
{
    if (text.size() <= n)
        return text;
    qsizetype keep = std::max(0, n - 1);
    // A high surrogate at the end of the kept part has lost its low half to the cut, so it goes
    // too.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    QString head = text.left(keep);
    while (!head.isEmpty() && head.back().isSpace())
        head.chop(1);
    return head + QChar(0x2026);
}

std::optional<QString> TvFeed::imageUrl(const Json &value, const QString &apiBase)
{
    if (!value.is_string())
        return std::nullopt;
    const QString s = QString::fromStdString(value.get<std::string>()).trimmed();
    if (s.isEmpty())
        return std::nullopt;
    // The path is joined as it stands, which is why apiBase must not end in a slash.
    if (s.startsWith(QLatin1String("/uploads/")))
        return apiBase + s;
    const QUrl url(s, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    // Other relative addresses end here as well: "//host/a.png" parses but has no scheme.
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return std::nullopt;
    return s;
}

// The output order is news, stories, banners. mix keeps the front of the list when it reaches its
// limit, so banners are the first to be left out. Each list is checked on its own, and one of the
// wrong shape adds nothing.
QList<TvSlide> TvFeed::parseSlides(const std::optional<Json> &content, const std::optional<Json> &stories,
                                   const std::optional<Json> &banners, const QString &apiBase)
{
    QList<TvSlide> out;
    if (content)
        parseNews(*content, apiBase, out);
    if (stories && stories->is_array()) {
        for (const Json &story : *stories) {
            if (!story.is_object())
                continue;
            const auto slides = story.find("slides");
            if (slides == story.end() || !slides->is_array())
                continue;
            const auto storyTitleText = textAt(story, "title");
            const QString storyTitle =
                storyTitleText ? cut(clean(*storyTitleText), 60) : QStringLiteral("استوری تاورین");
            for (const Json &item : *slides) {
                if (!item.is_object())
                    continue;
                // A missing mediaType compares unequal too, so such an item is skipped like the
                // other media kinds.
                if (textAt(item, "mediaType") != QLatin1String("IMAGE"))
                    continue;
                TvSlide slide;
                const auto media = item.find("mediaUrl");
                if (media != item.end())
                    slide.image = imageUrl(*media, apiBase);
                const QString caption = cleanCut(textAt(item, "caption"), 120);
                // A story slide needs a picture or a caption. With a caption the story's title
                // moves to the text; with a picture alone it becomes the title.
                if (!slide.image && caption.isEmpty())
                    continue;
                if (!caption.isEmpty()) {
                    slide.title = caption;
                    slide.text = storyTitle;
                } else {
                    slide.title = storyTitle;
                }
                slide.kind = TvSlideKind::story;
                slide.art = 5;
                slide.label = QStringLiteral("استوری");
                out.append(slide);
            }
        }
    }
    if (banners && banners->is_array()) {
        for (const Json &item : *banners) {
            if (!item.is_object())
                continue;
            TvSlide slide;
            const auto picture = item.find("imageUrl");
            if (picture != item.end())
                slide.image = imageUrl(*picture, apiBase);
            // Unlike a story, a banner is dropped without a usable picture, even when it has a
            // title.
            if (!slide.image)
                continue;
            const auto title = textAt(item, "title");
            slide.title = title && !title->trimmed().isEmpty() ? cut(clean(*title), 70) : QStringLiteral("تاورین");
            slide.kind = TvSlideKind::ad;
            slide.art = 1;
            slide.label = QStringLiteral("تبلیغ");
            out.append(slide);
        }
    }
    return out;
}

// Puts one built-in slide after every second fetched one and the unused built-ins at the end. Five
// fetched (f) and three built-in (b) give f0 f1 b0 f2 f3 b1 f4 b2.
QList<TvSlide> TvFeed::mix(const QList<TvSlide> &fetched)
{
    const QList<TvSlide> &builtIn = tvBuiltInSlides();
    if (fetched.isEmpty())
        return builtIn;
    QList<TvSlide> out;
    qsizetype used = 0;
    for (qsizetype j = 0; j < fetched.size() && out.size() < maxSlides; ++j) {
        out.append(fetched[j]);
        if (j % 2 == 1 && used < builtIn.size())
            out.append(builtIn[used++]);
    }
    while (used < builtIn.size())
        out.append(builtIn[used++]);
    // The loop tests the size before adding up to two slides, so it can end at 21, and the
    // leftover built-ins may add more.
    if (out.size() > maxSlides)
        out.resize(maxSlides);
    return out;
}

// Mixed afresh on each call; until a refresh has brought slides these are the built-in ones alone.
QList<TvSlide> TvFeed::slides() const
{
    return mix(m_fetched);
}
