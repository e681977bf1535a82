// The stand-in's game pictures: a demo list of games whose screenshots and
// covers are served under "/art/", painted on first request (a sky, a sun
// and layered hills in colours of their own per picture).
#include "tools/cloud_standin/cloud_standin.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

using json = nlohmann::json;

// One row of the demo list. The slug is the stem of the picture paths, and a game with screenshot
// false still gets a cover but an empty screenshots array.
struct DemoGame
{
    const char *title;
    const char *slug;
    bool screenshot;
};

const DemoGame demoGameList[] = {
    {"Neon Drift", "neon-drift", true},       {"Desert Kings", "desert-kings", true},
    {"Frost Line", "frost-line", true},       {"Iron Harbor", "iron-harbor", false},
    {"Sky Arena", "sky-arena", true},         {"Jungle Run", "jungle-run", true},
    {"Night Circuit", "night-circuit", true}, {"Ember Keep", "ember-keep", false},
};

// A colour of the picture's own hue family.
QColor tone(int hue, int saturation, int value, int shift = 0)
{
    // Adding 360 before the modulo keeps the hue within the 0..359 that fromHsv accepts, even for
    // a shift down to -360. Hue 350 with shift 40 gives 750 % 360 = 30.
    return QColor::fromHsv((hue + shift + 360) % 360, saturation, value);
}

} // namespace

// Only names the picture paths; painting waits until the "/art/" route is asked for them. The slug
// "neon-drift" gives "/art/neon-drift-1.jpg" and "/art/neon-drift-cover.jpg".
json CloudStandin::demoGames()
{
    json items = json::array();
    for (const DemoGame &g : demoGameList) {
        const std::string slug = g.slug;
        json shots = json::array();
        if (g.screenshot)
            shots.push_back("/art/" + slug + "-1.jpg");
        items.push_back({{"title", g.title},
                         {"slug", slug},
                         {"coverImageUrl", "/art/" + slug + "-cover.jpg"},
                         {"screenshots", shots}});
    }
    return items;
}

// The hash of the name is the sole source of variety, so the same name and size paint the same
// scene again. Callers keep the encoded bytes in m_pictures, since nothing is cached here.
QByteArray CloudStandin::artPicture(const QString &name, const QSize &size)
{
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1);
    // SHA-1 gives 20 bytes, of which 0 to 11 are used: hue, sun position, sun radius, then four
    // wave frequencies and four phases. The quint8 cast stops bytes above 127 from turning
    // negative.
    const auto byte = [&](int i) { return int(quint8(digest[i])); };
    // The largest byte gives 255 * 360 / 256 = 358, so the hue stays below 360.
    const int hue = byte(0) * 360 / 256;
    const qreal w = size.width();
    const qreal h = size.height();

    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, tone(hue, 200, 70, 200));
    sky.setColorAt(0.55, tone(hue, 170, 200, 40));
    sky.setColorAt(1, tone(hue, 120, 250, 70));
    // A new QImage holds uninitialised pixels, so this fill has to cover the whole picture before
    // anything else is drawn.
    p.fillRect(image.rect(), sky);

    // Each byte is scaled to 0..1, which puts the sun between 20% and 80% of the width and between
    // 25% and 45% of the height.
    const QPointF sunAt(w * (0.2 + 0.6 * byte(1) / 255.0), h * (0.25 + 0.2 * byte(2) / 255.0));
    const qreal sunR = h * (0.12 + 0.1 * byte(3) / 255.0);
    QRadialGradient glow(sunAt, sunR * 3);
    glow.setColorAt(0, tone(hue, 60, 255, 60));
    glow.setColorAt(0.3, QColor(255, 240, 200, 120));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), glow);
    p.setPen(Qt::NoPen);
    p.setBrush(tone(hue, 40, 255, 50));
    p.drawEllipse(sunAt, sunR, sunR);

    // Hills from far (light) to near (dark).
    for (int layer = 0; layer < 4; ++layer) {
        // Later layers sit lower and are drawn over earlier ones, so the order makes the depth.
        // The base line goes from 0.55 to 0.91 of the height.
        const qreal base = h * (0.55 + 0.12 * layer);
        const qreal amp = h * (0.08 + 0.04 * layer);
        // Dividing by the width makes the number of waves independent of the picture size: x *
        // freq spans about 1.5 to 5.5 times pi across the picture.
        const qreal freq = (1.5 + byte(4 + layer) / 64.0) * M_PI / w;
        const qreal phase = byte(8 + layer) / 40.0;
        QPainterPath hills(QPointF(0, h));
        // Samples are 8 pixels apart. Widths such as 184 and 960 are multiples of 8, so the last
        // sample lands on the right edge; otherwise the outline would slope from the last sample
        // to the corner.
        for (int x = 0; x <= int(w); x += 8)
            hills.lineTo(x, base - amp * std::sin(x * freq + phase) - amp * 0.4 * std::sin(x * freq * 3.1 + phase));
        hills.lineTo(w, h);
        hills.closeSubpath();
        // Brightness falls through 170, 130, 90 and 50 while saturation rises from 160 to 220.
        p.setBrush(tone(hue, 160 + 20 * layer, 170 - 40 * layer, 180 + 25 * layer));
        p.drawPath(hills);
    }
    p.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 88);
    return bytes;
}

void CloudStandin::installArtRoutes()
{
    m_http->route("GET", QStringLiteral("/steam/apps/{id}/capsule_184x69.jpg"), [this](const HttpRequest &r) {
        bool ok = false;
        const qint64 id = r.params.value(0).toLongLong(&ok);
        // This check comes before the scripted answers, so missingCapsuleAppId stays a 404 even if
        // an answer is set for it.
        if (!ok || id == missingCapsuleAppId)
            return HttpResponse::json(404, {{"statusCode", 404}, {"message", "Not Found"}});
        if (const auto it = m_capsuleAnswers.find(id); it != m_capsuleAnswers.end())
            return it->second;
        const QString key = QStringLiteral("capsule-%1").arg(id);
        // The lookup creates an empty entry on the first request, and empty means not painted yet.
        // The key has no ".jpg" ending, so it cannot meet a key of the "/art/" route in the same
        // map.
        QByteArray &bytes = m_pictures[key];
        if (bytes.isEmpty())
            bytes = artPicture(key, QSize(184, 69));
        HttpResponse answer;
        answer.body = bytes;
        answer.contentType = "image/jpeg";
        return answer;
    });
    m_http->route("GET", QStringLiteral("/art/{name}"), [this](const HttpRequest &r) {
        const QString name = r.params.value(0);
        // Any name with this ending gets a picture, not just those in the demo list.
        if (!name.endsWith(QLatin1String(".jpg")))
            return HttpResponse::json(404, {{"statusCode", 404}, {"message", "Not Found"}});
        QByteArray &bytes = m_pictures[name];
        if (bytes.isEmpty())
            bytes = artPicture(name.chopped(4));
        HttpResponse answer;
        answer.body = bytes;
        answer.contentType = "image/jpeg";
        return answer;
    });
}
