/*
 * Checks the runner's start-up helpers and the resources built with it. Command-line text goes
 * from UTF-16 to UTF-8, then from argv to a list of UTF-8 strings and on to a QStringList. The
 * title bar filter gets a layer of two plain functions that record calls, so its rules can be
 * tested without native windows messages. The icon and manifest are read as finished files from
 * the build folder, so they must have been built before these tests run.
 */
#include "runner/host_arguments.h"
#include "runner/title_bar_filter.h"
#include "runner/win32_host.h"

#include <QFile>
#include <QImageReader>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Passes the length along; the form without a length, which reads up to the terminating zero, is
// tested separately.
std::string utf8(const std::u16string &text)
{
    return win32_host::utf8FromUtf16(text.data(), text.size());
}

} // namespace

TEST(Utf8FromUtf16, ConvertsValidTextAndRejectsBrokenSurrogates)
{
    struct Case
    {
        const char *name;
        std::u16string in;
        std::string expected;
    };
    // One unpaired half voids the whole text: "ab" plus a lone high half gives "", not "ab". The
    // halves used are those of U+1F3AE, 0xD83C and 0xDFAE, so the swapped row fails by order
    // alone. A caller cannot tell a rejected text from an empty one.
    const Case cases[] = {
        {"empty", u"", ""},
        {"ascii", u"--tv", "--tv"},
        {"persian", u"--name=گیم‌نت آرش", "--name=گیم‌نت آرش"},
        {"two-byte and three-byte", u"é€", "é€"},
        {"surrogate pair", u"a\U0001F3AEb", "a\U0001F3AEb"},
        {"lone high at the end", std::u16string(u"ab") + char16_t(0xD83C), ""},
        {"lone high before a letter", std::u16string(u"a") + char16_t(0xD83C) + u"b", ""},
        {"lone low", std::u16string(u"a") + char16_t(0xDFAE), ""},
        {"swapped pair", std::u16string(1, char16_t(0xDFAE)) + char16_t(0xD83C), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(utf8(c.in), c.expected) << c.name;

    EXPECT_EQ(win32_host::utf8FromUtf16(nullptr), "");
    // The null check must come before the length is used, or five units would be read from
    // nowhere.
    EXPECT_EQ(win32_host::utf8FromUtf16(nullptr, 5), "");
    EXPECT_EQ(win32_host::utf8FromUtf16(u"zero-terminated"), "zero-terminated");
}

TEST(Utf8FromUtf16, LongTextIsCutAtTheLimitWithoutSplittingAPair)
{
    // The limit counts UTF-16 units, not bytes. The letter a takes one of each, which is why the
    // sizes can be compared directly with the limit. Both forms, with and without a length, must
    // cut at the same place.
    const std::size_t limit = win32_host::kMaxUtf16Units;
    const std::u16string exact(limit, u'a');
    EXPECT_EQ(utf8(exact).size(), limit);
    EXPECT_EQ(win32_host::utf8FromUtf16(exact.c_str()).size(), limit);

    const std::u16string longer(limit + 10, u'a');
    EXPECT_EQ(utf8(longer).size(), limit);
    EXPECT_EQ(win32_host::utf8FromUtf16(longer.c_str()).size(), limit);

    // The cut would fall between the two halves of an emoji: it moves before it.
    std::u16string split(limit - 1, u'a');
    // The high half lands on index limit - 1, the last one kept, and the low half on index limit.
    // A plain cut would leave a lone high half, and the whole text would then be rejected as
    // broken.
    split += u"\U0001F3AE";
    split += u"tail";
    EXPECT_EQ(utf8(split), std::string(limit - 1, 'a'));
}

TEST(HostArguments, ReachTheApplicationInOrderWithoutTheProgramPath)
{
    std::string program = "/opt/tavrin/tavrin_brax";
    std::string tv = "--tv";
    std::string gamenet = "--gamenet=g-12";
    std::string name = "--name=گیم‌نت آرش";
    std::string empty;
    // argv needs writable char pointers, so each argument is a named string that outlives the
    // vector pointing into it.
    std::vector<char *> argv = {program.data(), tv.data(), gamenet.data(), name.data(), empty.data()};
    const std::vector<std::string> utf8 = win32_host::commandLineArguments(int(argv.size()), argv.data());
    // Five go in and four come out: the program path is dropped, while the empty argument at the
    // end is kept, so positions do not shift.
    ASSERT_EQ(utf8.size(), 4u);

    const QStringList arguments = hostArguments(utf8);
    EXPECT_EQ(arguments, (QStringList{QStringLiteral("--tv"), QStringLiteral("--gamenet=g-12"),
                                      QStringLiteral("--name=گیم‌نت آرش"), QString()}));
    EXPECT_TRUE(hostArguments({}).isEmpty());
}

TEST(HostArguments, ForcedPlatformIsSeenOnTheCommandLineOrInTheEnvironment)
{
    const QByteArray saved = qgetenv("QT_QPA_PLATFORM");
    std::string program = "tavrin_brax", flag = "-platform", value = "offscreen", tv = "--tv";

    // Cleared first, because a test run that itself sets this variable would make the plain
    // command line count as forced.
    qunsetenv("QT_QPA_PLATFORM");
    std::vector<char *> plain = {program.data(), tv.data()};
    std::vector<char *> forced = {program.data(), flag.data(), value.data()};
    EXPECT_FALSE(platformForced(int(plain.size()), plain.data()));
    EXPECT_TRUE(platformForced(int(forced.size()), forced.data()));
    // Now the environment alone must be enough, with the same arguments that gave false before.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    EXPECT_TRUE(platformForced(int(plain.size()), plain.data()));

    qputenv("QT_QPA_PLATFORM", saved);
}

TEST(TitleBarFilter, AppliesOnFirstShowAndOnEachColourChange)
{
    std::vector<WId> applied;
    const int colourMessage = 0x320; // what the recording layer takes for the colour change
    // The recording layer reads a message as an int, so each message passed to this filter below
    // has to point to one. It writes into applied, which is declared first and so outlives the
    // filter.
    TitleBarFilter filter({
        [](const void *message) { return message && *static_cast<const int *>(message) == 0x320; },
        [&](WId window) { applied.push_back(window); },
    });
    filter.install();

    QWidget window;
    window.resize(200, 120);
    window.show();
    // Stops the test here if nothing was recorded, since front() on an empty vector is undefined.
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied.front(), window.winId());

    // Shown again after hiding: its frame is already set.
    window.hide();
    window.show();
    EXPECT_EQ(applied.size(), 1u);

    // A child window's show is not a frame.
    QWidget child(&window);
    child.show();
    EXPECT_EQ(applied.size(), 1u);

    qintptr result = 0;
    int other = 0x10;
    EXPECT_FALSE(filter.nativeEventFilter("windows_generic_MSG", &other, &result));
    EXPECT_EQ(applied.size(), 1u);
    int colour = colourMessage;
    // Returns false even for a match: the filter just listens, and the message still goes on to
    // Qt.
    EXPECT_FALSE(filter.nativeEventFilter("windows_generic_MSG", &colour, &result));
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied.back(), window.winId());
    // Messages of another platform never reach the layer.
    EXPECT_FALSE(filter.nativeEventFilter("xcb_generic_event_t", &colour, &result));
    EXPECT_EQ(applied.size(), 2u);

    // Hidden windows are left until they show again.
    window.hide();
    EXPECT_FALSE(filter.nativeEventFilter("windows_generic_MSG", &colour, &result));
    EXPECT_EQ(applied.size(), 2u);
}

TEST(TitleBarFilter, TheNativeLayerHereNeverMatches)
{
    const TitleBarFilter::Layer layer = TitleBarFilter::nativeLayer();
    int message = 0x320;
    // Uses the number that the recording layer above accepts, so the false comes from the native
    // layer and not from an unlucky value.
    EXPECT_FALSE(layer.isColorizationChange(&message));
    layer.applyDarkTitleBar(0); // does nothing and does not crash
}

TEST(WindowsResources, IconHoldsSevenSizesOfThirtyTwoBits)
{
    QImageReader reader(QStringLiteral(BRAX_BINARY_DIR "/runner/tavrin_brax.ico"));
    ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
    // Frames are counted first, then each is reached by index and decoded, so a damaged frame
    // fails the test even when the header lists it.
    ASSERT_EQ(reader.imageCount(), 7);
    std::vector<int> sizes;
    for (int i = 0; i < reader.imageCount(); ++i) {
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), image.height());
        EXPECT_TRUE(image.hasAlphaChannel()) << image.width();
        EXPECT_EQ(image.depth(), 32) << image.width();
        sizes.push_back(image.width());
    }
    // The order of the frames in the file is free, so the widths are sorted before comparing.
    // Width alone is enough, as each frame was checked to be square, and a repeated size would
    // fail.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));
}

TEST(WindowsResources, ManifestAsksForAdministratorAndPerMonitorDpiOnWindows10)
{
    QFile file(QStringLiteral(BRAX_BINARY_DIR "/runner/tavrin_brax.manifest"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray manifest = file.readAll();
    // These are plain byte searches, not XML parsing: a change in spacing, quotes or attribute
    // order fails the test even if the meaning stays the same.
    EXPECT_TRUE(manifest.contains(R"(level="requireAdministrator" uiAccess="false")"));
    EXPECT_TRUE(manifest.contains(">PerMonitorV2</dpiAwareness>"));
    EXPECT_TRUE(manifest.contains(R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)"));
}
