// The stand-in's accounts and logos for the start-up screens.
#include "tools/cloud_standin/cloud_standin.h"
#include "tools/cloud_standin/standin_replies.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {

using json = nlohmann::json;

// A small gamenet logo: a gradient tile with a ring, as a PNG.
QByteArray logoPng(int seed)
{
    QImage image(96, 96, QImage::Format_ARGB32);
    // The corners outside the rounded tile are never painted, so without this fill they would show
    // uninitialised memory.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 96, 96);
    // The seed alone picks the colours, so a logo name gives the same tile each time. Seed 6
    // starts at hue 402 % 360 = 42 and ends 60 degrees further, at 102.
    fill.setColorAt(0, QColor::fromHsv((seed * 67) % 360, 200, 240));
    fill.setColorAt(1, QColor::fromHsv((seed * 67 + 60) % 360, 220, 150));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0, 0, 96, 96), 20, 20);
    p.setBrush(Qt::NoBrush);
    // The pen is centred on a circle of radius 24, so the 9 wide ring reaches from radius 19.5 to
    // 28.5.
    p.setPen(QPen(QColor(255, 255, 255, 220), 9));
    p.drawEllipse(QRectF(24, 24, 48, 48));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The avatar is passed as json so that a caller can give either a path or nullptr, which becomes a
// JSON null. Address and coordinates are the same for every gamenet.
json gamenet(const char *id, const QString &name, const QString &city, const char *status, const json &avatar)
{
    return {{"id", id},          {"name", name.toStdString()}, {"city", city.toStdString()},
            {"status", status},  {"avatarUrl", avatar},        {"address", "خیابان نمونه"},
            {"lat", 35.7},       {"lon", 51.4}};
}

} // namespace

void CloudStandin::installAvatarRoutes()
{
    m_http->route("GET", QStringLiteral("/uploads/{name}"), [this](const HttpRequest &r) {
        const QString name = r.params.value(0);
        // Feed pictures share the "/uploads/" path with the logos, so they are tried first; an
        // empty result falls through to the names below.
        if (auto slide = feedPicture(name))
            return *slide;
        if (name == QLatin1String("broken.png")) {
            // HTML sent with status 200 under an image type: the request succeeds and the failure
            // appears only when the picture is decoded.
            HttpResponse junk = HttpResponse::html(200, "<html>not a picture</html>");
            junk.contentType = "image/png";
            return junk;
        }
        if (name.startsWith(QLatin1String("logo-")) && name.endsWith(QLatin1String(".png"))) {
            HttpResponse png;
            png.status = 200;
            png.contentType = "image/png";
            // Takes what lies between "logo-" and ".png", 9 characters together: "logo-12.png" has
            // 11, so 2 are read and the seed is 12. Text that is no number gives seed 0.
            png.body = logoPng(name.mid(5, name.size() - 9).toInt());
            return png;
        }
        return StandinReplies::failure(404, "Not Found");
    });
}

void CloudStandin::seedGateAccounts()
{
    // The id doubles as the username, and all accounts made here share demoPassword.
    const auto add = [this](const char *id, const char *email, const char *phone, const QString &displayName) {
        Account a;
        a.id = QString::fromLatin1(id);
        a.email = QString::fromLatin1(email);
        a.phone = QString::fromLatin1(phone);
        a.password = QString::fromLatin1(demoPassword);
        a.username = a.id;
        a.displayName = displayName;
        addAccount(a);
    };
    // Accounts with no, one and three gamenets. The addGamenet calls below name their owner by
    // these ids, so an id changed here must be changed there too.
    add("none", noGamenetsEmail, "09120000001", QStringLiteral("سارا محمدی"));
    add("one", oneGamenetEmail, "09120000002", QStringLiteral("علی رضایی"));
    add("three", threeGamenetsEmail, "09120000003", QStringLiteral("مدیر سه سالن"));
    addGamenet(QStringLiteral("one"), gamenet("one-hall", QStringLiteral("گیمنت آرکید"), QStringLiteral("شیراز"),
                                              "APPROVED", logoPath));
    // The three halls of this account differ in status and in logo: a working one, one whose path
    // is brokenLogoPath, and null. The pending hall also has a long name mixing Latin and Persian
    // text.
    addGamenet(QStringLiteral("three"), gamenet("hall-approved", QStringLiteral("گیمنت نئون"), QStringLiteral("تهران"),
                                                "APPROVED", logoPath));
    addGamenet(QStringLiteral("three"),
               gamenet("hall-pending", QStringLiteral("PS5 Zone گیمنت بزرگ کنسول و رایانه شمال شهر تهران با سالن مسابقات"),
                       QStringLiteral("اصفهان"), "PENDING", brokenLogoPath));
    addGamenet(QStringLiteral("three"), gamenet("hall-rejected", QStringLiteral("سالن بازی قدیمی"),
                                                QStringLiteral("مشهد"), "REJECTED", nullptr));
}

void CloudStandin::failGamenetList()
{
    // The body is HTML where callers otherwise expect JSON, so no error message can be parsed out
    // of it.
    m_http->script("GET", QStringLiteral("/brax/gamenets"), HttpResponse::html(500, "<h1>Internal error</h1>"), -1);
}
