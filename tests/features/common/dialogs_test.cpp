/*
 * Tests the dialogs that open over the host window: how they are answered, how they are laid out,
 * and how they show the window behind them. Opening returns a dialog at once, and its answer comes
 * later through a callback, so tests simulate clicks and keys and then look at what the callback
 * recorded. A closed dialog is deleted some time after its answer, which is why tests hold it in a
 * QPointer and wait for it to become null. The later tests put a one-colour patch in the window
 * and compare pixels and paint counts to see what is painted, reused or blurred again.
 */
#include "features/common/dialogs.h"

#include "features/common/filled_button.h"
#include "support/kit_host.h"
#include "support/wait_until.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/primary_button.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/glass/backdrop_blur.h"
#include "ui/glass/glass_panel.h"

#include <QBackingStore>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class DialogsTest : public ::testing::Test
{
protected:
    // The window has to be on screen before a dialog opens, since the tests rely on real focus,
    // layout and painted pixels.
    void SetUp() override { host.show(); }

    // Where on the barrier a click lands outside the panel.
    static QPoint barrierPoint(AppDialog *dialog)
    {
        // Takes the middle of the space above the panel: a panel that starts at y = 24 gives y =
        // 12. The lower bound of 2 keeps the point inside the window when the panel reaches near
        // the top.
        const QRect panel = dialog->panel()->geometry();
        return QPoint(panel.center().x(), std::max(2, panel.top() / 2));
    }

    KitHost host;
};

// Counts the calls as well as keeping the answer, so a callback that runs twice is noticed. The
// callback holds a pointer to this object, which therefore has to outlive the dialog's use of it.
struct Recorder
{
    int calls = 0;
    // Empty until the first call, so that no answer can be told from an answer of false.
    std::optional<bool> answer;
    std::function<void(bool)> callback()
    {
        return [this](bool ok) {
            ++calls;
            answer = ok;
        };
    }
};

} // namespace

TEST_F(DialogsTest, ConfirmAnswersTrueOnlyForTheConfirmButton)
{
    enum class Way { confirm, cancel, close, barrier, escape };
    struct Case
    {
        const char *name;
        Way way;
        bool danger;
        bool expected;
    };
    const Case cases[] = {
        {"confirm", Way::confirm, false, true},         {"danger confirm", Way::confirm, true, true},
        {"cancel", Way::cancel, false, false},          {"danger cancel", Way::cancel, true, false},
        {"close button", Way::close, false, false},     {"barrier", Way::barrier, true, false},
        {"escape", Way::escape, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Recorder rec;
        // The pointer becomes null by itself once the dialog is deleted, which the end of the loop
        // waits for.
        QPointer<AppDialog> dialog = showConfirmDialog(&host.window, QStringLiteral("بستن صندوق"),
                                                       QStringLiteral("صندوق بسته شود؟"), QStringLiteral("ببند"),
                                                       rec.callback(), c.danger);
        ASSERT_TRUE(dialog);
        QApplication::processEvents();
        QWidget *confirm = dialog->findChild<QWidget *>(QStringLiteral("confirm"));
        QWidget *cancel = dialog->findChild<QWidget *>(QStringLiteral("cancel"));
        ASSERT_TRUE(confirm && cancel);
        // Both kinds of confirm button have the same object name; the danger flag decides which
        // class is built.
        EXPECT_EQ(qobject_cast<FilledButton *>(confirm) != nullptr, c.danger);
        EXPECT_EQ(qobject_cast<PrimaryButton *>(confirm) != nullptr, !c.danger);
        switch (c.way) {
        case Way::confirm:
            QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
            break;
        case Way::cancel:
            QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
            break;
        case Way::close:
            QTest::mouseClick(dialog->closeButton(), Qt::LeftButton, {}, dialog->closeButton()->rect().center());
            break;
        case Way::barrier:
            QTest::mouseClick(dialog, Qt::LeftButton, {}, barrierPoint(dialog));
            break;
        case Way::escape:
            // Sent to whichever widget has the focus, as a real key press would be, so the dialog
            // must have taken the focus when it opened.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            break;
        }
        // The answer is there as soon as the click or key has been handled, without waiting for
        // the dialog to go away.
        EXPECT_EQ(rec.calls, 1);
        EXPECT_EQ(rec.answer, c.expected);
        // Also keeps this round's recorder alive until the dialog is gone.
        EXPECT_TRUE(waitUntil([&] { return dialog.isNull(); }, 500));
    }
}

TEST_F(DialogsTest, AppDialogHandsTheBodysValueToItsOpener)
{
    std::vector<std::optional<int>> results;
    auto open = [&] {
        return showAppDialog<int>(
            &host.window, QStringLiteral("انتخاب"),
            [](AppDialog *dialog) -> QWidget * {
                // The body closes its own dialog and passes the value along; showAppDialog<int>
                // hands it to the callback as an optional int.
                auto *pick = new PrimaryButton(QStringLiteral("هفت"), [dialog] { dialog->pop(7); }, 46);
                pick->setObjectName(QStringLiteral("pick"));
                return pick;
            },
            [&](std::optional<int> value) { results.push_back(value); });
    };
    QPointer<AppDialog> dialog = open();
    QApplication::processEvents();
    QWidget *pick = dialog->findChild<QWidget *>(QStringLiteral("pick"));
    QTest::mouseClick(pick, Qt::LeftButton, {}, pick->rect().center());
    // A second pop after the first changes nothing.
    if (dialog)
        dialog->pop(8);
    // Still one result, 7: the pop with 8 on a dialog already closing did not reach the callback.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], 7);

    dialog = open();
    QApplication::processEvents();
    QTest::mouseClick(dialog, Qt::LeftButton, {}, barrierPoint(dialog));
    ASSERT_EQ(results.size(), 2u);
    // Leaving without a choice gives an empty optional, which cannot be mistaken for a value such
    // as 0.
    EXPECT_EQ(results[1], std::nullopt);

    // Escape closes it as a tap outside does, also from a field inside it.
    dialog = showAppDialog<int>(
        &host.window, QStringLiteral("یادداشت"),
        [](AppDialog *) -> QWidget * {
            auto *field = new KitLineEdit;
            field->setObjectName(QStringLiteral("note"));
            return field;
        },
        [&](std::optional<int> value) { results.push_back(value); });
    QApplication::processEvents();
    auto *note = dialog->findChild<KitLineEdit *>(QStringLiteral("note"));
    note->setFocus();
    QTest::keyClicks(note, QStringLiteral("abc"));
    // Stops here if the field lacks the focus, as Escape would then not be tested from inside a
    // field.
    ASSERT_EQ(QApplication::focusWidget(), note);
    // The field must not keep the key for itself: it has to reach the dialog even with text typed.
    QTest::keyClick(note, Qt::Key_Escape);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[2], std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return dialog.isNull(); }, 500));

    // A click on the panel itself is not a tap on the barrier.
    dialog = open();
    QApplication::processEvents();
    const QRect panel = dialog->panel()->geometry();
    // Three pixels in from the panel's left edge, which is inside the panel but beside its
    // content, as that starts further in.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(panel.left() + 3, panel.center().y()));
    EXPECT_EQ(results.size(), 3u);
    // A pop without a value still reports to the opener, so the count of results goes up.
    dialog->pop();
    EXPECT_EQ(results.size(), 4u);
}

TEST_F(DialogsTest, PanelKeepsToTheWindowAndScrollsTallContent)
{
    // A narrow window: the dialog shrinks below its width, 24 px from each edge.
    host.window.resize(400, 600);
    QPointer<AppDialog> narrow = showConfirmDialog(&host.window, QStringLiteral("سؤال"), QStringLiteral("مطمئنی؟"),
                                                   QStringLiteral("بله"), {});
    QApplication::processEvents();
    // 24 px stay free on either side, which leaves 352 of the 400.
    EXPECT_EQ(narrow->panel()->width(), 400 - 48);
    EXPECT_EQ(narrow->panel()->x(), 24);
    EXPECT_LT(narrow->panel()->height(), 600 - 48);   // only as tall as it needs
    narrow->pop();

    // A wide window: the greatest width holds.
    host.window.resize(1000, 420);
    QPointer<AppDialog> tall = showAppDialog(
        &host.window, QStringLiteral("راهنما"),
        [](AppDialog *) -> QWidget * {
            auto *content = new QWidget;
            auto *column = new QVBoxLayout(content);
            // Twenty buttons of 46 px need at least 920 px, far more than a window 420 px high can
            // show.
            for (int i = 0; i < 20; ++i)
                column->addWidget(new GhostButton(QString::number(i), {}, 46));
            return content;
        },
        [](const QVariant &) {});
    QApplication::processEvents();
    // With 1000 px available the width stops at 520 instead of filling the window.
    EXPECT_EQ(tall->panel()->width(), 520);
    // The height is capped by the window, 420 less 24 px above and below, so 372; the rest has to
    // scroll.
    EXPECT_EQ(tall->panel()->height(), 420 - 48);
    EXPECT_EQ(tall->panel()->y(), 24);
    EXPECT_GT(tall->scrollArea()->verticalScrollBar()->maximum(), 0);
    // The header stays put while the content scrolls.
    const QPoint closeAt = tall->closeButton()->mapTo(tall, QPoint());
    // The close button's place was taken before this, so the comparison shows whether the header
    // moved with the content.
    tall->scrollArea()->verticalScrollBar()->setValue(200);
    EXPECT_EQ(tall->closeButton()->mapTo(tall, QPoint()), closeAt);
    tall->pop();
}

namespace {

// A widget's rectangle in the coordinates of another.
QRect rectIn(const QWidget *w, const QWidget *in)
{
    // mapTo needs the second widget to be an ancestor of the first.
    return QRect(w->mapTo(in, QPoint()), w->size());
}

} // namespace

TEST_F(DialogsTest, TheScrollBarStandsInThePaddingBesideTheContent)
{
    host.window.resize(1000, 420);
    // The bar changes sides with the layout direction, so the padding is measured both ways.
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        host.window.setLayoutDirection(direction);
        QPointer<AppDialog> tall = showAppDialog(
            &host.window, QStringLiteral("راهنما"),
            [](AppDialog *) -> QWidget * {
                auto *content = new QWidget;
                auto *column = new QVBoxLayout(content);
                column->setContentsMargins(0, 0, 0, 0);
                for (int i = 0; i < 20; ++i)
                    column->addWidget(new GhostButton(QString::number(i), {}, 46));
                return content;
            },
            [](const QVariant &) {});
        QApplication::processEvents();
        GlassPanel *panel = tall->panel();
        // contentsRect leaves out the body's margins and is in the body's own coordinates, so it
        // is moved into the panel's to be compared with the bar.
        const QRect body = tall->body()->contentsRect().translated(tall->body()->mapTo(panel, QPoint()));
        // The content keeps the header's width: 26 px in from either side.
        EXPECT_EQ(body.left(), 26);
        // QRect::right() is the last column inside the rectangle, hence the extra 1: in a panel
        // 520 px wide a body ending at 493 leaves 519 - 493 = 26.
        EXPECT_EQ(panel->width() - 1 - body.right(), 26);
        // The one scroll bar on screen stands in the padding, clear of it.
        QScrollBar *shown = nullptr;
        // A scroll area can own bars that are not shown, so only a visible vertical one is taken.
        for (QScrollBar *bar : tall->findChildren<QScrollBar *>())
            if (bar->isVisibleTo(tall) && bar->orientation() == Qt::Vertical)
                shown = bar;
        ASSERT_TRUE(shown);
        const QRect bar = rectIn(shown, panel);
        if (direction == Qt::RightToLeft) {
            // Right to left, the bar is on the left, in the 26 px of padding: at least 4 px from
            // the panel's edge and 4 px from the content, so between 4 and 22.
            EXPECT_GE(bar.left(), 4);
            EXPECT_LE(bar.right(), body.left() - 4);
        } else {
            EXPECT_GE(bar.left(), body.right() + 4);
            // The mirrored limit: the panel's last column is its width less 1, and 4 px before
            // that are kept free.
            EXPECT_LE(bar.right(), panel->width() - 5);
        }
        // It scrolls the content.
        const int top = tall->body()->mapTo(panel, QPoint()).y();
        shown->setValue(shown->maximum());
        // Content that scrolls down moves up within the panel, so its top gets a smaller y.
        EXPECT_LT(tall->body()->mapTo(panel, QPoint()).y(), top);
        tall->pop();
    }
}

TEST_F(DialogsTest, TheConfirmButtonsGlowIsNotCutByTheContentsEdge)
{
    QPointer<AppDialog> dialog = showConfirmDialog(&host.window, QStringLiteral("بستن صندوق"),
                                                   QStringLiteral("صندوق بسته شود؟"), QStringLiteral("ببند"), {});
    QApplication::processEvents();
    auto *confirm = dialog->findChild<PrimaryButton *>(QStringLiteral("confirm"));
    ASSERT_TRUE(confirm);
    GlassPanel *panel = dialog->panel();
    // The glow reaches 22 px beside the button and 32 px below it; inside the
    // panel none of it may fall outside a widget between the button and the
    // panel, each of which clips what the button paints.
    const QRect glow = rectIn(confirm, panel).adjusted(-22, -12, 22, 32) & panel->rect();
    // Walks up from the button's parent to just below the panel. One ancestor that is too small is
    // enough to cut the glow, so each is checked by itself and named in the message.
    for (QWidget *w = confirm->parentWidget(); w && w != panel; w = w->parentWidget()) {
        const QRect clip = rectIn(w, panel);
        EXPECT_TRUE(clip.contains(glow)) << w->metaObject()->className() << " " << clip.x() << "," << clip.y()
                                         << " " << clip.width() << "x" << clip.height() << " cuts the glow "
                                         << glow.x() << "," << glow.y() << " " << glow.width() << "x"
                                         << glow.height();
    }
    dialog->pop();
}

TEST_F(DialogsTest, FilledButtonStateLayers)
{
    auto *button = new FilledButton(QStringLiteral("حذف"), appTextStyle(14).withWeight(800), [] {
        return dialogButtonStyle(QColor(220, 38, 70), QColor(255, 255, 255), 16, QSizeF(0, 46));
    }, &host.window);
    button->setGeometry(10, 10, 200, 46);
    button->show();
    EXPECT_DOUBLE_EQ(button->overlayOpacity(), 0.0);
    // The enter event is made by hand and sent directly, so the hover state does not depend on
    // where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(button, &enter);
    EXPECT_DOUBLE_EQ(button->overlayOpacity(), 0.08);
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    // Pressed counts before hovered: the pointer is still over the button, yet the layer is 0.10
    // and not 0.08, nor the sum of both.
    EXPECT_DOUBLE_EQ(button->overlayOpacity(), 0.10);
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    // Ends the hover before the focus is set, so that the next value comes from the focus alone.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    button->setFocus();
    EXPECT_DOUBLE_EQ(button->overlayOpacity(), 0.10);
    // A disabled button shows no layer, although it had the focus just before.
    button->setEnabled(false);
    EXPECT_DOUBLE_EQ(button->overlayOpacity(), 0.0);
}

TEST_F(DialogsTest, TabStaysInsideTheDialog)
{
    auto *outside = new GhostButton(QStringLiteral("بیرون"), {}, 40, &host.window);
    // Makes the button outside a stop for Tab, so that focus leaving the dialog would have
    // somewhere to go.
    outside->setFocusPolicy(Qt::StrongFocus);
    outside->show();
    QPointer<AppDialog> dialog = showConfirmDialog(&host.window, QStringLiteral("سؤال"), QStringLiteral("مطمئنی؟"),
                                                   QStringLiteral("بله"), {}, true);
    QApplication::processEvents();
    // Pressed several times because a single step could stay inside by chance; leaving would show
    // only after the dialog's last stop.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(QApplication::focusWidget());
        // The dialog itself may hold the focus too, and isAncestorOf does not count a widget as
        // its own ancestor.
        EXPECT_TRUE(QApplication::focusWidget() == dialog || dialog->isAncestorOf(QApplication::focusWidget()));
    }
    dialog->pop();
}

namespace {

// A page of one colour filling the window, and how often it was painted.
class Patch : public QWidget
{
public:
    // Takes the parent's size once; it does not follow a later resize of the window.
    Patch(QColor color, QWidget *parent) : QWidget(parent), m_color(color) { setGeometry(parent->rect()); }

    // Only asks for a repaint: the count of paints stays as it is until the window paints, which
    // lets a test open a dialog while the change is still due.
    void setColor(QColor color)
    {
        m_color = color;
        update();
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), m_color);
    }

private:
    QColor m_color;
};

// Lets the window paint what is due.
void settle(const Patch *patch, int paintsBefore)
{
    // The caller passes the count read before its change, so a paint that has already happened is
    // noticed as well. Waiting longer than a second is recorded as a failure but does not stop the
    // test.
    EXPECT_TRUE(waitUntil([&] { return patch->paints > paintsBefore; }, 1000));
}

// The body is empty and the answer is ignored, as these tests look only at the barrier and the
// window behind.
AppDialog *openEmpty(QWidget *window)
{
    return showAppDialog(window, QStringLiteral("خالی"), [](AppDialog *) { return new QWidget; }, {});
}

// The colour a pixel of the window has under the 60 % black barrier.
QColor dimmed(QColor c)
{
    // Black at 60 % leaves 40 % of each channel: a red of 255 becomes 102, a green of 200 becomes
    // 80.
    return QColor(qRound(c.red() * 0.4), qRound(c.green() * 0.4), qRound(c.blue() * 0.4));
}

// Allows 2 steps per channel, since blending and the rounding in dimmed may differ slightly.
bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

// The pixel over the patch on screen: the window's backing store.
QColor shownOverPatch(QWidget *window)
{
    // Reads the pixels already painted instead of grabbing the window, which would paint it again
    // and spoil the counts. The cast relies on the backing store painting into a QImage.
    const auto *image = static_cast<const QImage *>(window->backingStore()->paintDevice());
    // The point is in logical pixels and the image in device pixels, so it is scaled by the ratio.
    // It lies near the window's corner, over the barrier and not the panel.
    return image->pixelColor(QPoint(20, 20) * image->devicePixelRatio());
}

// The pixel over the patch in the dialog's picture of the window.
QColor pictureOverPatch(AppDialog *dialog)
{
    const QImage picture = dialog->backdropPicture();
    // The picture has a pixel ratio of its own, so the point is scaled by that one.
    return picture.pixelColor(QPoint(20, 20) * picture.devicePixelRatio());
}

} // namespace

// The dialog's first frame, painted as it opens, shows the window as it is
// then, paints that were due included, dimmed by the barrier; a dialog
// opened later shows what changed since.
TEST_F(DialogsTest, TheBarrierShowsTheWindowsCurrentPixels)
{
    auto *patch = new Patch(Qt::red, &host.window);
    patch->show();
    settle(patch, 0);

    QPointer<AppDialog> dialog = openEmpty(&host.window);
    // No events are processed between opening and this check, so the first frame has to be painted
    // within the opening call.
    EXPECT_TRUE(near(shownOverPatch(&host.window), dimmed(Qt::red))) << shownOverPatch(&host.window).name().toStdString();
    EXPECT_TRUE(near(pictureOverPatch(dialog), dimmed(Qt::red)));
    dialog->pop();
    QApplication::processEvents();

    struct Case
    {
        const char *what;
        QColor color;
        bool painted;
    };
    // The second case leaves the repaint pending, so the dialog has to bring the window up to date
    // itself. The third repeats the colour, and the result has to be right even though no pixel
    // changed.
    const Case cases[] = {
        {"painted before the opening", QColor(0, 200, 0), true},
        {"still due when the dialog opens", QColor(0, 0, 250), false},
        {"the same again", QColor(0, 0, 250), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int paints = patch->paints;
        // Whether this reaches the screen before the dialog opens depends on the case: either its
        // paint is waited for, or the unchanged count proves that it is still due.
        patch->setColor(c.color);
        if (c.painted)
            settle(patch, paints);
        else
            EXPECT_EQ(patch->paints, paints);
        dialog = openEmpty(&host.window);
        EXPECT_TRUE(near(shownOverPatch(&host.window), dimmed(c.color)))
            << shownOverPatch(&host.window).name().toStdString();
        EXPECT_TRUE(near(pictureOverPatch(dialog), dimmed(c.color)));
        dialog->pop();
        QApplication::processEvents();
    }
}

// While the window's pixels stay the same, a dialog opened again shows the
// same picture and its panel takes the blur made before; a change of the
// window makes both anew.
TEST_F(DialogsTest, TheBlurredWindowIsKeptWhileTheWindowIsUnchanged)
{
    auto *patch = new Patch(Qt::red, &host.window);
    patch->show();
    settle(patch, 0);
    // Opens and closes one dialog and returns the key of its picture. QImage keeps the cache key
    // while the same image data is shared, so equal keys mean the picture was reused and not
    // merely made alike.
    const auto open = [&] {
        QPointer<AppDialog> dialog = openEmpty(&host.window);
        QApplication::processEvents();
        // Paints at once, so that a blur the panel needs has been made before the count is read.
        dialog->repaint();
        const qint64 key = dialog->backdropPicture().cacheKey();
        dialog->pop();
        QApplication::processEvents();
        return key;
    };
    const qint64 first = open();
    // The count belongs to the class, not to one dialog, so the test compares it with this
    // starting value.
    const int blurs = BackdropBlur::blurCount();
    EXPECT_EQ(open(), first);
    EXPECT_EQ(BackdropBlur::blurCount(), blurs);

    const int paints = patch->paints;
    patch->setColor(Qt::green);
    settle(patch, paints);
    EXPECT_NE(open(), first);
    // Exactly one more: the changed window is blurred once for the new dialog.
    EXPECT_EQ(BackdropBlur::blurCount(), blurs + 1);
}

// Opening paints the dialog over the window's picture without painting the
// window below again; afterwards what changes below shows through the
// barrier as before.
TEST_F(DialogsTest, OpeningDoesNotPaintTheWindowBelowWhichStaysInView)
{
    auto *patch = new Patch(Qt::red, &host.window);
    patch->show();
    settle(patch, 0);
    const int before = patch->paints;
    QPointer<AppDialog> dialog = openEmpty(&host.window);
    // Runs the event loop for a moment, so that a repaint of the patch queued by the opening would
    // be counted.
    QTest::qWait(30);
    EXPECT_EQ(patch->paints, before);
    EXPECT_TRUE(near(shownOverPatch(&host.window), dimmed(Qt::red)));

    // The dialog is still open here: the change has to reach the screen through the barrier, not
    // stay hidden behind the picture taken at the opening.
    patch->setColor(Qt::blue);
    settle(patch, before);
    EXPECT_TRUE(near(shownOverPatch(&host.window), dimmed(Qt::blue))) << shownOverPatch(&host.window).name().toStdString();
    dialog->pop();
}
