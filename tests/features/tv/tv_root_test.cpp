#include "core/floor_controller.h"
#include "core/preferences.h"
#include "core/store.h"
#include "core/tv_notice.h"
#include "features/tv/tv_root.h"
#include "features/tv/tv_wall.h"
#include "support/wait_until.h"
#include "tools/cloud_standin/cloud_standin.h"
#include "ui/kit/palette_scope.h"

#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString fa(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A temporary APPDATA with the cloud stand-in as the API.
class TvRootTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(standin.listen());
        m_oldAppData = qgetenv("APPDATA");
        m_oldApi = qgetenv("BRAX_API_BASE_URL");
        qputenv("APPDATA", dir.path().toUtf8());
        qputenv("BRAX_API_BASE_URL", standin.baseUrl().toUtf8());
    }
    void TearDown() override
    {
        root.reset();
        qputenv("APPDATA", m_oldAppData);
        qputenv("BRAX_API_BASE_URL", m_oldApi);
    }

    // Each call replaces the window, so a reference returned by an earlier call is dead
    // afterwards. The new window is built before the old one is destroyed.
    TvRoot &open(const QString &gamenet, const QString &name = fa("سالن"))
    {
        root = std::make_unique<TvRoot>(Preferences::openFile(dir.filePath(QStringLiteral("prefs.json"))), gamenet,
                                        name, QString());
        root->resize(1280, 720);
        root->show();
        return *root;
    }

    QTemporaryDir dir;
    CloudStandin standin;
    std::unique_ptr<TvRoot> root;

private:
    QByteArray m_oldAppData;
    QByteArray m_oldApi;
};

} // namespace

TEST(TvRootArg, FirstExactKeyPercentDecoded)
{
    struct Case
    {
        const char *name;
        QStringList args;
        QString key;
        QString want;
    };
    // Decoding happens once: "a%2525b" becomes "a%25b", not "a%b". A missing key, an empty value,
    // a broken escape and bytes that are not UTF-8 all give an empty string, so a caller cannot
    // tell them apart.
    const std::vector<Case> cases = {
        {"Persian name", {QStringLiteral("--name=%D8%B3%D8%A7%D9%84%D9%86")}, QStringLiteral("--name"), fa("سالن")},
        {"plus stays plus", {QStringLiteral("--name=a+b%20c")}, QStringLiteral("--name"), QStringLiteral("a+b c")},
        {"first one counts", {QStringLiteral("--name=one"), QStringLiteral("--name=two")}, QStringLiteral("--name"),
         QStringLiteral("one")},
        {"case-sensitive key", {QStringLiteral("--NAME=x")}, QStringLiteral("--name"), QString()},
        {"without = ignored", {QStringLiteral("--name"), QStringLiteral("--name=y")}, QStringLiteral("--name"),
         QStringLiteral("y")},
        {"longer key is not the key", {QStringLiteral("--names=z")}, QStringLiteral("--name"), QString()},
        {"empty value", {QStringLiteral("--name=")}, QStringLiteral("--name"), QString()},
        {"broken escape", {QStringLiteral("--name=50%")}, QStringLiteral("--name"), QString()},
        {"bad hex", {QStringLiteral("--name=%G1")}, QStringLiteral("--name"), QString()},
        {"not UTF-8", {QStringLiteral("--logo=%FF%FE")}, QStringLiteral("--logo"), QString()},
        {"an id with a percent", {QStringLiteral("--gamenet=a%2525b")}, QStringLiteral("--gamenet"),
         QStringLiteral("a%25b")},
        {"slashes and spaces", {QStringLiteral("--logo=https%3A%2F%2Fx.example%2Fa%20b.png")},
         QStringLiteral("--logo"), QStringLiteral("https://x.example/a b.png")},
        {"missing", {QStringLiteral("--tv")}, QStringLiteral("--gamenet"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TvRoot::arg(c.args, c.key), c.want);
    }
}

TEST_F(TvRootTest, MissingDatabaseShowsTheStoresText)
{
    TvRoot &r = open(QStringLiteral("nowhere"));
    // Stops the test here when there is no error, because the next line reads the optional's
    // value.
    ASSERT_TRUE(r.error());
    EXPECT_EQ(*r.error(), fa("دیتابیس این گیمنت پیدا نشد؛ اول Brax اصلی را باز کن"));
    EXPECT_EQ(r.board(), nullptr);
    EXPECT_EQ(r.weather(), nullptr);
    // No gamenet: the same, and no weather is fetched.
    TvRoot &none = open(QString());
    EXPECT_TRUE(none.error());
    EXPECT_EQ(none.weather(), nullptr);
}

TEST_F(TvRootTest, OldDatabaseShowsTheStoresText)
{
    {
        // The database is created in its current form and only its version number is set back, so
        // the number alone has to trigger the refusal. It is closed before the window opens it.
        auto main = BraxStore::open(QStringLiteral("old"));
        main->db().exec("PRAGMA user_version = 3");
        main->close();
    }
    TvRoot &r = open(QStringLiteral("old"));
    ASSERT_TRUE(r.error());
    EXPECT_EQ(*r.error(), fa("نسخهٔ دیتابیس قدیمی است؛ اول Brax اصلی را باز کن تا بهروز شود"));
}

// The board over a query-only store: the main application's writes show
// within a reload, the TV's own writes are refused, and it is dark even when
// the main application chose the light theme.
TEST_F(TvRootTest, ReadsWhatTheMainStoreWritesAndWritesNothing)
{
    auto main = BraxStore::open(QStringLiteral("hall"));
    main->saveDevice(QStringLiteral("PC 1"), DeviceKind::pc, std::nullopt);
    auto prefs = Preferences::openFile(dir.filePath(QStringLiteral("prefs.json")));
    prefs->setString(QStringLiteral("brax.theme"), QStringLiteral("braxLight"));
    // The light theme is stored and this preferences object released before TvRoot opens the same
    // file.
    prefs.reset();

    TvRoot &r = open(QStringLiteral("hall"), fa("سالن"));
    ASSERT_FALSE(r.error());
    ASSERT_TRUE(r.board());
    EXPECT_TRUE(r.store()->isQueryOnly());
    EXPECT_TRUE(PaletteScope::of(r.board())->isDark);
    // Requests run asynchronously, so the count is polled for up to 5 s.
    EXPECT_TRUE(waitUntil([&] { return standin.http().count("GET", QStringLiteral("/content")) == 1; }, 5000));

    // A query-only connection refuses writes, and the refusal arrives as an exception rather than
    // being silently dropped.
    EXPECT_ANY_THROW(r.store()->setMeta(QStringLiteral("tv.message"), QStringLiteral("x")));
    std::vector<TvNotice> notices(1);
    notices[0].id = QStringLiteral("n1");
    notices[0].title = fa("امشب تخفیف");
    main->saveTvNotices(notices);
    main->setMeta(QStringLiteral("tv.message"), fa("سلام"));
    main->saveDevice(QStringLiteral("PC 2"), DeviceKind::pc, std::nullopt);
    // Notices are read from the board and devices from the floor, so both are awaited before the
    // checks go on.
    EXPECT_TRUE(waitUntil([&] { return r.board()->notices().size() == 1 && r.floor()->devices().size() == 2; },
                          5000));
    EXPECT_EQ(r.board()->settings().message, fa("سلام"));
    // The board falls back to default settings without storing them, so the key is still absent
    // from the main store.
    EXPECT_FALSE(main->getMeta(QStringLiteral("tv.rotate")));
}

TEST_F(TvRootTest, F11EscapeAndDoubleClickToggleFullScreen)
{
    // Creates an empty but valid database; without it the window would show its error text and
    // have no board.
    BraxStore::open(QStringLiteral("hall"))->close();
    TvRoot &r = open(QStringLiteral("hall"));
    ASSERT_TRUE(r.board());
    // Keys are sent to the board while the state is read from the root, so this also covers the
    // way between them. sendEvent delivers at once, and no waiting is needed before a check.
    const auto key = [&](int k, bool repeat = false) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(r.board(), &e);
    };
    // Escape only leaves full screen; in a plain window it changes nothing.
    key(Qt::Key_Escape);
    EXPECT_FALSE(r.isFull());
    key(Qt::Key_F11);
    EXPECT_TRUE(r.isFull());
    // The cursor is hidden in full screen and must come back on leaving it.
    EXPECT_EQ(r.cursor().shape(), Qt::BlankCursor);
    key(Qt::Key_F11, true); // a held key acts again
    EXPECT_FALSE(r.isFull());
    EXPECT_NE(r.cursor().shape(), Qt::BlankCursor);
    key(Qt::Key_F11);
    key(Qt::Key_Escape);
    EXPECT_FALSE(r.isFull());
    QTest::mouseDClick(r.board(), Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_TRUE(r.isFull());
}
