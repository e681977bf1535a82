/*
 * Asks ImageFetcher for pictures from a local HTTP test server and checks the answer, whether a
 * request was sent at all and which headers it carried. fetchNow turns the callback into a plain
 * return value, and the growth of the server's log tells a refused address from a failed download.
 * The delay and size limits follow, then the kept copy, which relies on the same fetcher having
 * loaded the logo in the first case.
 */
#include "core/image_fetcher.h"

#include "tests/core/cloud_wait.h"
#include "tools/cloud_standin/cloud_standin.h"

#include <gtest/gtest.h>

namespace {

// The optional tells "answered with a null image" from "not answered yet". If the wait runs out,
// the test fails and a null image comes back.
QImage fetchNow(ImageFetcher &fetcher, const QString &url)
{
    std::optional<QImage> got;
    QObject context;
    fetcher.fetch(url, &context, [&](const QImage &image) { got = image; });
    EXPECT_TRUE(spinUntil([&] { return got.has_value(); }));
    return got.value_or(QImage());
}

} // namespace

// Logos come only over http(s), without credentials, small and quick;
// anything else answers no picture.
TEST(ImageFetcher, OnlySmallQuickWebPicturesWithoutCredentials)
{
    CloudStandin standin;
    ASSERT_TRUE(standin.listen());
    const QString base = standin.baseUrl();
    struct Case
    {
        const char *name;
        QString url;
        bool picture;
        bool reachesServer;
    };
    const std::vector<Case> cases = {
        {"a logo", base + QString::fromLatin1(CloudStandin::logoPath), true, true},
        {"not a picture", base + QString::fromLatin1(CloudStandin::brokenLogoPath), false, true},
        {"missing", base + QStringLiteral("/uploads/gone.png"), false, true},
        {"a local file", QStringLiteral("file:///etc/hostname"), false, false},
        {"inline data", QStringLiteral("data:image/png;base64,iVBORw0KGgo="), false, false},
        {"not a url", QStringLiteral("::"), false, false},
    };
    ImageFetcher fetcher;
    // 250 leaves the undelayed cases time to answer but lies below the 800 delay set further down.
    fetcher.setLimits(ImageFetcher::defaultMaxBytes, 250);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = standin.http().log().size();
        EXPECT_EQ(!fetchNow(fetcher, c.url).isNull(), c.picture);
        EXPECT_EQ(standin.http().log().size() > before, c.reachesServer);
        if (c.reachesServer) {
            const HttpRequest &sent = standin.http().log().back().second;
            EXPECT_FALSE(sent.headers.contains("authorization"));
            EXPECT_FALSE(sent.headers.contains("cookie"));
        }
    }

    // Slower than allowed: given up.
    standin.http().setDelay("GET", QStringLiteral("/uploads/{name}"), 800);
    EXPECT_TRUE(fetchNow(fetcher, base + QStringLiteral("/uploads/logo-7.png")).isNull());
    standin.http().clearScripts();

    // Bigger than allowed: refused.
    ImageFetcher small;
    // With 5000 as the time limit, only the 64 bytes can be what stops this picture.
    small.setLimits(64, 5000);
    EXPECT_TRUE(fetchNow(small, base + QStringLiteral("/uploads/logo-2.png")).isNull());

    // A second ask of the same address answers from what was kept.
    const auto before = standin.http().log().size();
    EXPECT_FALSE(fetchNow(fetcher, base + QString::fromLatin1(CloudStandin::logoPath)).isNull());
    EXPECT_EQ(standin.http().log().size(), before);
}
