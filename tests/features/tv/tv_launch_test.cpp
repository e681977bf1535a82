/*
 * Checks how the TV window is started as a process of its own: TvInfo is turned into
 * percent-encoded arguments, launchTvWindow() starts a program with them, and a recorder program
 * writes down what it received. The tests decode that record and compare it with the TvInfo, which
 * covers the encoding and the passing by the system together. Error texts and the fading of the
 * Escape hint are checked separately.
 */
#include "features/tv/esc_hint.h"
#include "features/tv/tv_info.h"
#include "features/tv/tv_launch.h"
#include "support/kit_host.h"
#include "support/wait_until.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// Built along with the tests; its path comes from the build directory compiled in as
// BRAX_BINARY_DIR.
const QString kRecorder = QStringLiteral(BRAX_BINARY_DIR "/tools/arg_recorder/arg_recorder");

// Starts the recorder as the TV process and answers the arguments it got.
std::optional<QStringList> launchRecorded(const TvInfo &info)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("args.txt"));
    // The child inherits the environment at its start, which is how it learns where to write. Once
    // launchTvWindow() has returned the variable can go, and processes started later will not see
    // it.
    qputenv("ARG_RECORDER_OUT", out.toUtf8());
    const std::optional<QString> error = launchTvWindow(info, kRecorder);
    qunsetenv("ARG_RECORDER_OUT");
    if (error) {
        ADD_FAILURE() << error->toStdString();
        return std::nullopt;
    }
    if (!waitUntil([&] { return QFile::exists(out); }, 5000))
        return std::nullopt;
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList args = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Splitting after a closing newline leaves an empty last piece, which is no argument.
    args.removeLast();
    return args;
}

// The value of key=... decoded as the TV process decodes it.
QString decoded(const QStringList &args, const QString &key)
{
    // The "=" belongs to the comparison, so a longer key with the same beginning does not match.
    // The "(missing)" text keeps an absent key apart from one with an empty value.
    for (const QString &a : args) {
        if (a.startsWith(key + QLatin1Char('=')))
            return QUrl::fromPercentEncoding(a.mid(key.size() + 1).toUtf8());
    }
    return QStringLiteral("(missing)");
}

} // namespace

TEST(TvLaunch, ArgumentsRoundTripThroughARealProcess)
{
    ASSERT_TRUE(QFile::exists(kRecorder)) << kRecorder.toStdString();
    struct Case
    {
        const char *id;
        const char *name;
        std::optional<QString> logo;
    };
    const Case cases[] = {
        {"gn-1", "Game Net", QStringLiteral("https://cdn.example.com/a b/logo.png?x=1&y=2")},
        {"a%2Fb+c", "AC/DC + 100% fun", std::nullopt},
        {"42", "گیمنت  «ستاره» / شعبه ۲", QString()},
        {"x y", "!*'()~-_.", QStringLiteral("https://x.ir/لوگو.png")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TvInfo info{u8(c.id), u8(c.name), c.logo, nullptr};
        const std::optional<QStringList> args = launchRecorded(info);
        ASSERT_TRUE(args);
        EXPECT_EQ(args->value(0), QStringLiteral("--tv"));
        EXPECT_TRUE(args->value(1).startsWith(QStringLiteral("--gamenet=")));
        EXPECT_TRUE(args->value(2).startsWith(QStringLiteral("--name=")));
        EXPECT_EQ(decoded(*args, QStringLiteral("--gamenet")), u8(c.id));
        EXPECT_EQ(decoded(*args, QStringLiteral("--name")), u8(c.name));
        const bool hasLogo = c.logo && !c.logo->isEmpty();
        EXPECT_EQ(args->size(), hasLogo ? 4 : 3);
        if (hasLogo) {
            EXPECT_EQ(decoded(*args, QStringLiteral("--logo")), *c.logo);
        }
        // Every value is one argument without blanks, "+" or "/" left bare.
        for (const QString &a : *args) {
            EXPECT_FALSE(a.contains(QLatin1Char(' ')));
            // Skips the two leading dashes and looks for a bare slash in the key and its value.
            EXPECT_FALSE(a.mid(2).contains(QLatin1Char('/')));
            EXPECT_FALSE(a.contains(QLatin1Char('+')));
        }
    }
}

TEST(TvLaunch, PlainIdEncodesToItselfAndURIComponentMarksStay)
{
    // Letters, digits and - _ . ~ pass unchanged, and so do ! * ' ( ), as in JavaScript's
    // encodeURIComponent. Other characters become their UTF-8 bytes: "س" is D8 B3, hence %D8%B3.
    const QStringList args = tvLaunchArguments(TvInfo{QStringLiteral("gn_7-a.b~c"), QStringLiteral("A!*'()"), {}, nullptr});
    EXPECT_EQ(args, (QStringList{QStringLiteral("--tv"), QStringLiteral("--gamenet=gn_7-a.b~c"),
                                 QStringLiteral("--name=A!*'()")}));
    EXPECT_EQ(tvLaunchArguments(TvInfo{QStringLiteral("1"), u8("س"), {}, nullptr}).value(2),
              QStringLiteral("--name=%D8%B3"));
}

TEST(TvLaunch, MissingIdOrProgramGiveTheirTexts)
{
    // The recorder exists here, so the refusal can come only from the empty id; the second call
    // has an id but a program that does not exist.
    EXPECT_EQ(launchTvWindow(TvInfo{QString(), u8("x"), {}, nullptr}, kRecorder),
              u8("شناسهٔ گیمنت پیدا نشد؛ یک بار از حساب خارج و دوباره وارد شو"));
    EXPECT_EQ(launchTvWindow(TvInfo{QStringLiteral("1"), u8("x"), {}, nullptr},
                             QStringLiteral("/nonexistent/tavrin_brax")),
              u8("پنجرهٔ تلویزیون باز نشد؛ دوباره امتحان کن"));
}

TEST(EscHint, FadesFiveSecondsAfterItAppears)
{
    KitHost host;
    auto *hint = new EscHint(&host.window);
    host.show();
    EXPECT_TRUE(hint->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(hint->isHintVisible());
    // This wait must run out, which proves that the hint still stands after 4.5 s. The next wait
    // goes on from there until the opacity has reached zero.
    EXPECT_FALSE(waitUntil([&] { return !hint->isHintVisible(); }, 4500));
    EXPECT_TRUE(waitUntil([&] { return hint->opacity() == 0.0; }, 1600)); // gone by 5.6 s
}
