/*
 * Types and pastes into a number field and checks that its controller ends up holding ASCII digits
 * alone, whichever of the three digit scripts was used. Key presses are sent straight to the inner
 * line edit, and the result is read back through the controller, the caret position and the change
 * callback.
 */
#include "features/common/number_field.h"

#include "support/kit_host.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/fields/text_controller.h"

#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Sends one press per character, so the field filters each on its own; the text carries the
// character and the key code stays unknown.
void type(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

} // namespace

TEST(NumberField, OnlyDigitsOfTheThreeScriptsGetInAsAscii)
{
    KitHost host;
    host.show();
    TextController controller;
    auto *field = new NumberField(QStringLiteral("مبلغ"), &controller, QStringLiteral("تومان"), QString(), &host.window);
    int changes = 0;
    field->setOnChanged([&] { ++changes; });
    field->setGeometry(20, 20, 240, 80);
    field->show();
    field->input()->setFocus();

    struct Step
    {
        QString typed;
        QString expected;
    };
    // The text builds up over the steps, so their order matters: each expected value includes the
    // digits accepted before it.
    const Step steps[] = {
        {QStringLiteral("٤٥"), QStringLiteral("45")},
        {QStringLiteral("a"), QStringLiteral("45")},
        {QStringLiteral("-"), QStringLiteral("45")},
        {QStringLiteral("۶"), QStringLiteral("456")},
        {QStringLiteral("7"), QStringLiteral("4567")},
        {QStringLiteral(" ,."), QStringLiteral("4567")},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.typed.toStdString());
        type(field->input(), s.typed);
        EXPECT_EQ(controller.text(), s.expected);
        EXPECT_EQ(field->input()->cursorPosition(), s.expected.size());
    }
    // One call per accepted digit: two from the first step, then one each for the fourth and
    // fifth. The refused characters report nothing.
    EXPECT_EQ(changes, 4);

    // A paste mixing scripts and separators.
    field->input()->clear();
    // The whole string arrives in one edit; the thousands separators, the space and the word are
    // dropped and 1200 remains.
    field->input()->insert(QStringLiteral("۱٬۲۰۰ تومان"));
    EXPECT_EQ(controller.text(), QStringLiteral("1200"));
}
