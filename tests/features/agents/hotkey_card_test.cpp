// The admin hot key: the physical key read from native scan codes (Windows
// set 1 and X11), the recorder fed with key events as the platform sends
// them (a Persian layout too), saving and going back to the default.
#include "agents_fixture.h"

#include "features/agents/admin_panel.h"
#include "features/agents/hotkey_card.h"
#include "features/agents/hotkey_recorder.h"
#include "features/agents/physical_key.h"
#include "features/common/pill.h"
#include "ui/buttons/primary_button.h"
#include "tavrin_lan/hotkey.h"
#include "ui/buttons/text_button.h"

#include <QAction>
#include <QElapsedTimer>
#include <QKeyEvent>

namespace {

// A usage has its page in the upper 16 bits and the key in the lower ones, so the key of A is
// 0x00070000 | 0x04 = 0x00070004.
constexpr quint32 kPage = 0x07u << 16;

// X11 key codes of some keys (evdev code + 8).
constexpr quint32 xA = 38, xK = 45, xF5 = 71, xF13 = 191, xSpace = 65, xReturn = 36, xLeftCtrl = 37,
                  xLeftShift = 50, xTab = 23;

} // namespace

TEST(PhysicalKey, ScanCodesToUsagesToNames)
{
    // The usage is where both platforms meet: the two native codes of a row must give the same
    // usage, and the name is then looked up from that alone. A key can have a usage and still no
    // name, as F13 and Space do.
    struct Case
    {
        const char *key;
        std::optional<quint32> windows; // set-1 scan code
        std::optional<quint32> x11;     // X11 key code
        std::optional<quint32> usage;
        const char *name; // empty: none
    };
    const Case cases[] = {
        {"A", 0x1E, 38, kPage | 0x04, "a"},
        {"Z", 0x2C, 52, kPage | 0x1D, "z"},
        {"Q", 0x10, 24, kPage | 0x14, "q"},
        {"M", 0x32, 58, kPage | 0x10, "m"},
        {"1", 0x02, 10, kPage | 0x1E, "1"},
        {"9", 0x0A, 18, kPage | 0x26, "9"},
        {"0", 0x0B, 19, kPage | 0x27, "0"},
        {"F1", 0x3B, 67, kPage | 0x3A, "f1"},
        {"F10", 0x44, 76, kPage | 0x43, "f10"},
        {"F11", 0x57, 95, kPage | 0x44, "f11"},
        {"F12", 0x58, 96, kPage | 0x45, "f12"},
        {"F13", 0x64, 191, kPage | 0x68, ""},
        {"Space", 0x39, 65, kPage | 0x2C, ""},
        {"Enter", 0x1C, 36, kPage | 0x28, ""},
        {"left Control", 0x1D, 37, kPage | 0xE0, ""},
        {"right Alt", 0x138, 108, kPage | 0xE6, ""},
        {"unknown", 0x7F, 255, std::nullopt, ""},
    };
    for (const Case &c : cases) {
        // Both codes are read without a check, so a new row has to fill in both.
        EXPECT_EQ(PhysicalKey::fromWindowsScanCode(*c.windows), c.usage) << c.key;
        EXPECT_EQ(PhysicalKey::fromX11KeyCode(*c.x11), c.usage) << c.key;
        // An unknown key has no usage to look up; it ends as an empty text, just like a usage
        // without a name.
        const std::optional<QString> name = c.usage ? hidUsageKeyName(*c.usage) : std::nullopt;
        EXPECT_EQ(name.value_or(QString()), QString::fromLatin1(c.name)) << c.key;
    }
    // Another usage page is not the keyboard.
    EXPECT_EQ(hidUsageKeyName(0x0C0004u), std::nullopt);
}

// Starts each test with the recorder scrolled into view, tapped and holding the focus. press() and
// release() send events to whichever widget has the focus, so a test that moves it must tap the
// recorder again before pressing keys. What was pressed is read back from the card as recorded()
// or error(), and reaches the manager only through the card's buttons.
class HotkeyCardTest : public AgentsPageTest
{
protected:
    void SetUp() override
    {
        AgentsPageTest::SetUp();
        open();
        card = page->hotkey();
        recorder = card->recorder();
        page->scrollArea()->ensureWidgetVisible(card);
        tap(recorder);
        // Without the focus, the key events would go to another widget, or there would be none to
        // receive them.
        ASSERT_TRUE(recorder->hasFocus());
    }

    // A key press as the platform delivers it: the key, its text on the
    // layout in use, the modifiers and the native code of the physical key.
    void press(int key, Qt::KeyboardModifiers mods, quint32 nativeCode, const QString &text = QString(),
               bool repeat = false)
    {
        // The native code goes in as the scan code, with the native virtual key and modifiers left
        // at 0, so nothing else in the event tells which physical key it was.
        QKeyEvent event(QEvent::KeyPress, key, mods, nativeCode, 0, 0, text, repeat);
        QApplication::sendEvent(QApplication::focusWidget(), &event);
    }
    void release(int key, Qt::KeyboardModifiers mods, quint32 nativeCode)
    {
        QKeyEvent event(QEvent::KeyRelease, key, mods, nativeCode, 0, 0);
        QApplication::sendEvent(QApplication::focusWidget(), &event);
    }

    HotkeyCard *card = nullptr;
    HotkeyRecorder *recorder = nullptr;
};

TEST_F(HotkeyCardTest, CombinationsAsPressed)
{
    const QString error = u("این ترکیب مجاز نیست؛ حداقل دو کلید از Ctrl / Shift / Alt را نگه دار و یک حرف، رقم یا F1 تا "
                            "F12 بزن");
    struct Case
    {
        const char *name;
        int key;
        Qt::KeyboardModifiers mods;
        quint32 code;
        const char *text;
        const char *recorded; // empty: refused
    };
    // The cases run one after another on the same recorder, so they also test the change between
    // results: ctrl+k must clear the ctrl+alt+a recorded just before it, and the last case must
    // clear the error left by the four refusals. In the Persian case the code 38 leads to the
    // usage of A and so to "a", whatever the logical key says.
    const Case cases[] = {
        {"ctrl+shift+k", Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, xK, "K", "ctrl+shift+k"},
        {"shift+alt+f5", Qt::Key_F5, Qt::ShiftModifier | Qt::AltModifier, xF5, "", "shift+alt+f5"},
        // A Persian layout: the key of A gives «ش», the physical key is still A.
        {"persian ctrl+alt+a", 0x0634, Qt::ControlModifier | Qt::AltModifier, xA, "ش", "ctrl+alt+a"},
        {"ctrl+k", Qt::Key_K, Qt::ControlModifier, xK, "k", ""},
        {"ctrl+shift+space", Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier, xSpace, " ", ""},
        {"ctrl+shift+enter", Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, xReturn, "\r", ""},
        {"ctrl+shift+f13", Qt::Key_F13, Qt::ControlModifier | Qt::ShiftModifier, xF13, "", ""},
        // A key no table knows: its logical key decides.
        {"ctrl+shift+x by its key", Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier, 0, "X", "ctrl+shift+x"},
    };
    for (const Case &c : cases) {
        press(c.key, c.mods, c.code, QString::fromUtf8(c.text));
        if (*c.recorded) {
            EXPECT_EQ(card->recorded(), QString::fromLatin1(c.recorded)) << c.name;
            EXPECT_EQ(card->error(), std::nullopt) << c.name;
            EXPECT_TRUE(card->saveButton()->isTappable()) << c.name;
            EXPECT_EQ(recorder->text(), hotkeyLabel(QString::fromLatin1(c.recorded))) << c.name;
        } else {
            EXPECT_EQ(card->recorded(), std::nullopt) << c.name;
            EXPECT_EQ(card->error(), error) << c.name;
            EXPECT_FALSE(card->saveButton()->isTappable()) << c.name;
            EXPECT_TRUE(find(card, QStringLiteral("hotkeyError"))) << c.name;
        }
    }
    // The loop compares the box with hotkeyLabel() itself, so the form of the label is pinned down
    // here once with a fixed text.
    EXPECT_EQ(hotkeyLabel(QStringLiteral("ctrl+shift+k")), QStringLiteral("Ctrl + Shift + K"));
}

TEST_F(HotkeyCardTest, ModifiersAloneKeyUpsAndRepeatsRecordNothing)
{
    // A valid combination is recorded first, so that a change by any of the later events would
    // show.
    press(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, xK, QStringLiteral("K"));
    ASSERT_EQ(card->recorded(), QStringLiteral("ctrl+shift+k"));
    const QString shown = recorder->text();
    // Holding Ctrl and Shift, a repeat of A, and key-ups change nothing.
    press(Qt::Key_Control, Qt::ControlModifier, xLeftCtrl);
    press(Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier, xLeftShift);
    // Without the repeat flag this would be a valid ctrl+shift+a and would replace the recording.
    press(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, xA, QStringLiteral("A"), true);
    release(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, xA);
    release(Qt::Key_Shift, Qt::ControlModifier, xLeftShift);
    EXPECT_EQ(card->recorded(), QStringLiteral("ctrl+shift+k"));
    EXPECT_EQ(recorder->text(), shown);
}

TEST_F(HotkeyCardTest, EveryKeyStaysInTheRecorder)
{
    int fired = 0;
    QAction shortcut(&host.window);
    // The window's shortcut is the same combination that is pressed in the recorder. If the
    // recorder did not claim the key first, the action would fire.
    shortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+K")));
    shortcut.setShortcutContext(Qt::WindowShortcut);
    host.window.addAction(&shortcut);
    QObject::connect(&shortcut, &QAction::triggered, [&] { ++fired; });
    // Uses Qt's own key simulation instead of press(), which hands the event straight to the
    // widget and so would not try the shortcut.
    QTest::keyClick(recorder, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    // Tab would normally move the focus on, which the last check would notice.
    QTest::keyClick(recorder, Qt::Key_Tab);
    QTest::keyClick(recorder, Qt::Key_Return);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(recorder->hasFocus());
}

TEST_F(HotkeyCardTest, TheBoxTextAndItsFocusBorder)
{
    EXPECT_EQ(recorder->text(), u("کلیدها را همزمان بزن…"));
    // 1.0 is the full focus border and 0.0 none; SetUp has already tapped the recorder, so the
    // border is on its way in or there.
    ASSERT_TRUE(waitUntil([&] { return recorder->focusLook() == 1.0; }, 400));
    page->admin()->setFocus();
    // The focus has to land in another field of the page for the recorder to lose it and change
    // its text.
    find(page, QStringLiteral("adminUser"))->findChild<QLineEdit *>()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(recorder->text(), u("اینجا کلیک کن و ترکیب جدید را بزن"));
    ASSERT_TRUE(waitUntil([&] { return recorder->focusLook() == 0.0; }, 400));

    // The border turns over 160 ms: part way after 60 ms, unless the machine
    // was too busy to look in time.
    tap(recorder);
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(60);
    const qreal partWay = recorder->focusLook();
    EXPECT_GT(partWay, 0.0);
    // The value was read before the time, so the time measured is never less than the real wait.
    // With 160 ms the upper check runs below 140 ms; on a slower run the border may rightly be
    // complete.
    if (clock.elapsed() < HotkeyRecorder::focusMs - 20)
        EXPECT_LT(partWay, 1.0);
    ASSERT_TRUE(waitUntil([&] { return recorder->focusLook() == 1.0; }, 400));
}

TEST_F(HotkeyCardTest, SavingAndBackToTheDefault)
{
    TestAgent *agent = onlineAgent(QStringLiteral("m-1"), QStringLiteral("PC-1"));
    tap(recorder);
    TextButton *back = card->defaultButton();
    EXPECT_EQ(card->currentPill()->label(), QStringLiteral("Ctrl + Shift + Alt + A"));
    EXPECT_FALSE(back->isVisibleTo(page));
    EXPECT_EQ(back->label(), u("پیشفرض (Ctrl + Shift + Alt + A)"));

    // A key press shows the way back, which only clears the box.
    press(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, xK, QStringLiteral("K"));
    EXPECT_TRUE(back->isVisibleTo(page));
    // Counted beforehand because the agent may already have been sent configs; the save must add
    // one to this number.
    const int configs = agent->count(QStringLiteral("config"));
    // Nothing but the default is stored at this point, so the button just drops the recording and
    // hides again, and the manager's key stays as it was.
    tap(back);
    EXPECT_EQ(card->recorded(), std::nullopt);
    EXPECT_FALSE(back->isVisibleTo(page));
    EXPECT_EQ(manager->hotkey(), QStringLiteral("ctrl+shift+alt+a"));

    tap(recorder);
    press(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, xK, QStringLiteral("K"));
    tap(card->saveButton());
    EXPECT_EQ(toastText(), u("شورتکات ذخیره و برای کامپیوترها فرستاده شد"));
    EXPECT_EQ(manager->hotkey(), QStringLiteral("ctrl+shift+k"));
    // After a save the box is empty again, and the pill shows the new key.
    EXPECT_EQ(card->recorded(), std::nullopt);
    EXPECT_EQ(card->currentPill()->label(), QStringLiteral("Ctrl + Shift + K"));
    // The config travels over the agent's link, so its arrival is waited for before its "hk" is
    // read.
    ASSERT_TRUE(received(agent, "config", configs + 1));
    EXPECT_EQ(agent->last(QStringLiteral("config"))->d.value("hk", ""), "ctrl+shift+k");

    EXPECT_TRUE(back->isVisibleTo(page));
    // The same button now finds a stored key that differs from the default, so this time it resets
    // the manager's key and says so.
    tap(back);
    EXPECT_EQ(toastText(), u("به شورتکات پیشفرض برگشت"));
    EXPECT_EQ(manager->hotkey(), QStringLiteral("ctrl+shift+alt+a"));
    EXPECT_FALSE(back->isVisibleTo(page));
}
