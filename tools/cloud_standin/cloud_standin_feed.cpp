// The stand-in's TV content feed: "/content", "/stories" and "/promo-banners"
// answer the lists set on it (empty until seedDemo or setFeed), and the
// slides' pictures under "/uploads/slide-...", with a few that fail on purpose.
#include "tools/cloud_standin/cloud_standin.h"

#include <QBuffer>
#include <QImage>

namespace {

using json = nlohmann::json;

// The CRC-32 that PNG chunks carry, computed bit by bit: it starts from all ones, uses the
// reflected polynomial and inverts the result.
quint32 crc32(const QByteArray &bytes)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        c ^= quint8(ch);
        // The term 0 - (c & 1) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in without a branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A PNG of a few hundred bytes whose header declares a picture far too big to decode.
QByteArray hugePng()
{
    // Encoding a real 1x1 picture first gives a well-formed file, in which only the declared size
    // and its checksum are then changed.
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // IHDR's width and height sit at bytes 16..23, its CRC (over the chunk's
    // type and data, bytes 12..28) at 29..32.
    const auto put = [&bytes](int at, quint32 v) {
        // PNG stores numbers with the highest byte first: 60000 is 0xEA60 and becomes 00 00 EA 60.
        bytes[at] = char((v >> 24) & 0xff);
        bytes[at + 1] = char((v >> 16) & 0xff);
        bytes[at + 2] = char((v >> 8) & 0xff);
        bytes[at + 3] = char(v & 0xff);
    };
    // At four bytes a pixel, 60000 by 60000 would need 14.4 billion bytes once decoded.
    put(16, 60000);
    put(20, 60000);
    // Must follow both size writes, because the checksum covers them. With a stale one, a decoder
    // could reject the header as corrupt before it ever judged the size. The 17 bytes are 4 of
    // chunk type and 13 of data.
    put(29, crc32(bytes.mid(12, 17)));
    return bytes;
}

} // namespace

// An object with the list under "items", unlike the bare arrays of stories and banners. The last
// item has no coverImageUrl, so the demo also covers an item without a picture.
json CloudStandin::demoFeedContent()
{
    return {{"items",
             json::array({{{"type", "NEWS"},
                           {"title", "فصل تازهٔ مسابقات فیفا در گیمنتهای تهران"},
                           {"excerpt", "ثبت نام تیمها از این هفته آغاز شده و جدول بازیها به زودی منتشر میشود."},
                           {"coverImageUrl", "/uploads/slide-league.jpg"}},
                          {{"type", "REVIEW"},
                           {"title", "نقد بازی Neon Drift: رانندگی در شهر شب"},
                           {"excerpt", "گرافیک درخشان و موسیقی پرانرژی؛ اما مراحل پایانی کمی تکراری است."},
                           {"coverImageUrl", "/uploads/slide-neon.jpg"}},
                          {{"type", "ARTICLE"},
                           {"title", "پنج نکته برای بازی گروهی بهتر"},
                           {"excerpt", "از تقسیم نقشها تا ارتباط صوتی: چطور با تیمتان هماهنگتر بازی کنید."}}})}};
}

// One story mixes an image slide with a video slide. feedPicture does not take "clip.mp4", so the
// "/uploads/" route answers it with 404.
json CloudStandin::demoFeedStories()
{
    return json::array({{{"title", "هفتهٔ بازیهای مستقل"},
                         {"slides", json::array({{{"mediaType", "IMAGE"},
                                                  {"mediaUrl", "/uploads/slide-indie.jpg"},
                                                  {"caption", "ده بازی مستقل که نباید از دست بدهید"}},
                                                 {{"mediaType", "VIDEO"}, {"mediaUrl", "/uploads/clip.mp4"}}})}}});
}

json CloudStandin::demoFeedBanners()
{
    return json::array({{{"title", "تخفیف شبانه: هر ساعت بازی نیم بها"}, {"imageUrl", "/uploads/slide-night.jpg"}}});
}

// Replaces all three lists together. The routes read these members on each request, so a change
// shows in the next answer without installing the routes again.
void CloudStandin::setFeed(json content, json stories, json banners)
{
    m_feedContent = std::move(content);
    m_feedStories = std::move(stories);
    m_feedBanners = std::move(banners);
}

// An empty result means the name is not a feed picture, and the "/uploads/" route then tries its
// other names. The specially named pictures are matched before the ".jpg" ending, so they get
// their failing bodies instead of a painted scene.
std::optional<HttpResponse> CloudStandin::feedPicture(const QString &name)
{
    if (!name.startsWith(QLatin1String("slide-")))
        return std::nullopt;
    HttpResponse answer;
    if (name == QLatin1String(hugeSlidePicture)) {
        answer.contentType = "image/png";
        answer.body = hugePng();
    } else if (name == QLatin1String(bigSlidePicture)) {
        answer.contentType = "image/jpeg";
        // 9437184 bytes of the letter x: large in transfer, and not a JPEG despite the content
        // type.
        answer.body = QByteArray(9 * 1024 * 1024, 'x');
    } else if (name == QLatin1String(textSlidePicture)) {
        answer.contentType = "image/jpeg";
        answer.body = "<html>not a picture</html>";
    } else if (name.endsWith(QLatin1String(".jpg"))) {
        // Keyed by the full name but painted from the name without ".jpg", so "slide-neon.jpg" is
        // drawn from "slide-neon" once and reused after that.
        QByteArray &bytes = m_pictures[name];
        if (bytes.isEmpty())
            bytes = artPicture(name.chopped(4), QSize(960, 540));
        answer.contentType = "image/jpeg";
        answer.body = bytes;
    } else {
        return std::nullopt;
    }
    return answer;
}

void CloudStandin::installFeedRoutes()
{
    // Each handler keeps a pointer to the member, not a copy of its value, so the members must
    // live as long as the routes can be called.
    const auto list = [this](const json *value) {
        return [value](const HttpRequest &) { return HttpResponse::json(200, *value); };
    };
    m_http->route("GET", QStringLiteral("/content"), list(&m_feedContent));
    m_http->route("GET", QStringLiteral("/stories"), list(&m_feedStories));
    m_http->route("GET", QStringLiteral("/promo-banners"), list(&m_feedBanners));
}
