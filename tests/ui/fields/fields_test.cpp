/*
 * Drives a code field and a labelled text field in a shown host window with key, mouse and
 * clipboard input, then checks what they show, signal and submit. The code field takes all input
 * through one line edit and spreads the digits over its cells, so its text and its cells are
 * checked separately: the text holds Latin digits, the cells Persian ones. The labelled field
 * shares its text with a controller, and changes are followed both ways.
 */
#include "ui/fields/app_field.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/fields/otp_cell.h"
#include "ui/fields/otp_field.h"
#include "ui/fields/text_controller.h"

#include "support/kit_host.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Types text key by key, whatever its script.
void type(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        // The key code stays unknown because a line edit inserts the event's text, which works for
        // any script. One event per character also means one change per digit.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

class FieldsTest : public ::testing::Test
{
protected:
    void SetUp() override { host.show(); }
    KitHost host;
};

QStringList digitsShown(OtpField &field)
{
    QStringList out;
    for (int i = 0; i < field.length(); ++i)
        out << field.cell(i)->digit();
    return out;
}

// Returns -1 when no cell is active. A second active cell is reported as a failure, but the loop
// goes on and returns the last one found.
int activeCell(OtpField &field)
{
    int active = -1;
    for (int i = 0; i < field.length(); ++i) {
        if (field.cell(i)->isActive()) {
            EXPECT_EQ(active, -1) << "two active cells";
            active = i;
        }
    }
    return active;
}

} // namespace

TEST_F(FieldsTest, CodeFieldTakesPersianDigitsAndCompletesAtFive)
{
    auto *field = new OtpField(5, &host.window);
    field->setGeometry(20, 20, 330, 70);
    field->show();
    QSignalSpy changed(field, &OtpField::changed);
    QSignalSpy completed(field, &OtpField::completed);
    field->input()->setFocus();
    QApplication::processEvents();

    type(field->input(), QStringLiteral("۱۲۳۴۵"));
    // An assertion that stops the test, since the loop below reads five recorded signals by index.
    ASSERT_EQ(changed.count(), 5);
    const QStringList growing{QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("123"), QStringLiteral("1234"),
                              QStringLiteral("12345")};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(changed.at(i).at(0).toString(), growing[i]);
    ASSERT_EQ(completed.count(), 1);
    EXPECT_EQ(completed.at(0).at(0).toString(), QStringLiteral("12345"));
    EXPECT_EQ(digitsShown(*field), (QStringList{QStringLiteral("۱"), QStringLiteral("۲"), QStringLiteral("۳"),
                                                QStringLiteral("۴"), QStringLiteral("۵")}));
    // Full: the last box stays the active one; deleting moves it back.
    EXPECT_EQ(activeCell(*field), 4);
    QTest::keyClick(field->input(), Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QStringLiteral("1234"));
    // The active cell is the first empty one, held at the last index when full: five digits and
    // four digits both give 4, and three digits give 3.
    EXPECT_EQ(activeCell(*field), 4);
    EXPECT_FALSE(field->cell(4)->isFilled());
    QTest::keyClick(field->input(), Qt::Key_Backspace);
    EXPECT_EQ(activeCell(*field), 3);
    EXPECT_TRUE(field->cell(3)->showsCaret());
    // Deleting does not report completion again.
    EXPECT_EQ(completed.count(), 1);
}

TEST_F(FieldsTest, CodeFieldKeepsOnlyTheFirstFiveDigitsOfAPaste)
{
    auto *field = new OtpField(5, &host.window);
    field->setGeometry(20, 20, 330, 70);
    field->show();
    QSignalSpy completed(field, &OtpField::completed);
    field->input()->setFocus();
    // Six digits with a dash and a space between them. The separators have to go before the cut to
    // five: cutting first would keep only the first five characters and leave 1234.
    QApplication::clipboard()->setText(QStringLiteral("۱۲-۳۴ ۵۶"));
    field->input()->paste();
    EXPECT_EQ(field->text(), QStringLiteral("12345"));
    ASSERT_EQ(completed.count(), 1);
    EXPECT_EQ(completed.at(0).at(0).toString(), QStringLiteral("12345"));

    field->input()->clear();
    // This is the Arabic form of the digit three, a different character from the Persian one. It
    // is still read as 3, and the letters around it are dropped.
    field->input()->insert(QStringLiteral("ab٣c"));
    EXPECT_EQ(field->text(), QStringLiteral("3"));
}

TEST_F(FieldsTest, CodeFieldWithoutFocusShowsNoActiveBoxAndAClickFocusesIt)
{
    auto *other = new KitLineEdit(&host.window);
    other->setGeometry(20, 200, 200, 40);
    other->show();
    auto *field = new OtpField(5, &host.window);
    field->setAutofocus(false);
    field->setGeometry(20, 20, 330, 70);
    field->show();
    // Focus is put elsewhere on purpose, so the field is shown without it.
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(activeCell(*field), -1);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(field->cell(i)->showsCaret());

    // Between the first two boxes.
    const QRectF gap(field->cellRect(0).right() + 1, 30, 4, 4);
    // The point lies about 3 px to the right of the first box. The field is empty, so focus makes
    // the first box active.
    QTest::mouseClick(field->input(), Qt::LeftButton, {}, gap.center().toPoint());
    QApplication::processEvents();
    EXPECT_TRUE(field->input()->hasFocus());
    EXPECT_EQ(activeCell(*field), 0);
    EXPECT_TRUE(field->cell(0)->showsCaret());
}

TEST_F(FieldsTest, CodeCellsRunLeftToRightInTheRightToLeftWindow)
{
    auto *field = new OtpField(5, &host.window);
    field->setGeometry(20, 20, 330, 70);
    // Without a right-to-left field the checks below would prove nothing about the cells keeping
    // their own direction.
    ASSERT_EQ(field->layoutDirection(), Qt::RightToLeft);
    EXPECT_DOUBLE_EQ(field->cellRect(0).left(), 0);
    EXPECT_DOUBLE_EQ(field->cellRect(4).right(), 330);
    EXPECT_LT(field->cellRect(1).left(), field->cellRect(2).left());
}

TEST_F(FieldsTest, PasswordRevealFlipsEchoAndTooltip)
{
    TextController controller(QStringLiteral("secret"));
    auto *field = new AppField(QStringLiteral("رمز عبور"), &controller, QStringLiteral("lock"), &host.window);
    field->setObscure(true);
    field->setGeometry(20, 20, 320, 90);
    field->show();
    ASSERT_TRUE(field->revealButton());
    EXPECT_EQ(field->input()->echoMode(), QLineEdit::Password);
    // One bullet for each of the six letters.
    EXPECT_EQ(field->input()->displayText(), QString(6, QChar(0x2022)));
    EXPECT_EQ(field->revealButton()->toolTip(), QStringLiteral("نمایش رمز"));

    QTest::mouseClick(field->revealButton(), Qt::LeftButton);
    EXPECT_TRUE(field->isRevealed());
    EXPECT_EQ(field->input()->echoMode(), QLineEdit::Normal);
    // The tooltip names what the next click will do, so it changes along with the echo mode.
    EXPECT_EQ(field->revealButton()->toolTip(), QStringLiteral("مخفی کردن رمز"));

    QTest::mouseClick(field->revealButton(), Qt::LeftButton);
    EXPECT_FALSE(field->isRevealed());
    EXPECT_EQ(field->input()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field->revealButton()->toolTip(), QStringLiteral("نمایش رمز"));
}

TEST_F(FieldsTest, FieldAndControllerStayInStepAndSubmitSendsTheText)
{
    TextController controller(QStringLiteral("09121234567"));
    auto *field = new AppField(QStringLiteral("موبایل"), &controller, QStringLiteral("phone_iphone"), &host.window);
    QStringList submitted;
    field->setOnSubmit([&](const QString &text) { submitted << text; });
    field->setGeometry(20, 20, 320, 90);
    field->show();
    EXPECT_EQ(field->input()->text(), QStringLiteral("09121234567"));
    EXPECT_EQ(field->input()->layoutDirection(), Qt::LeftToRight);

    controller.setText(QStringLiteral("0935"));
    EXPECT_EQ(field->input()->text(), QStringLiteral("0935"));
    field->input()->setFocus();
    // The keys are added after the text set through the controller: 0935 and 12 make 093512.
    QTest::keyClicks(field->input(), QStringLiteral("12"));
    EXPECT_EQ(controller.text(), QStringLiteral("093512"));
    QTest::keyClick(field->input(), Qt::Key_Return);
    EXPECT_EQ(submitted, QStringList{QStringLiteral("093512")});
}
