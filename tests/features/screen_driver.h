#pragma once

// Driving screens as the operator does: find an element by its object name,
// tap it, type into it, press Enter.
#include "ui/fields/kit_line_edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// The shown widget under root with that object name (a rebuild may leave
// hidden old ones waiting for deletion); null when none is shown.
template <typename T = QWidget>
T *find(QWidget *root, const QString &name)
{
    T *found = nullptr;
    for (T *w : root->findChildren<T *>(name)) {
        if (w->isVisibleTo(root->window()))
            found = w;
    }
    return found;
}

inline void tap(QWidget *w)
{
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QApplication::processEvents();
}

inline void tap(QWidget *root, const QString &name)
{
    QWidget *w = find(root, name);
    ASSERT_TRUE(w) << name.toStdString();
    tap(w);
}

// The line edit of a field (itself, or the first one inside it).
inline QLineEdit *lineOf(QWidget *w)
{
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return line;
    return w ? w->findChild<QLineEdit *>() : nullptr;
}

// Key presses carrying each character of text (any script).
inline void keys(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Types text key by key into a field, after its present text.
inline void typeInto(QWidget *field, const QString &text)
{
    QLineEdit *line = lineOf(field);
    ASSERT_TRUE(line);
    line->setFocus();
    line->end(false);
    keys(line, text);
    QApplication::processEvents();
}

// Empties a field with the keyboard, then types text.
inline void retype(QWidget *field, const QString &text)
{
    QLineEdit *line = lineOf(field);
    ASSERT_TRUE(line);
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    keys(line, text);
    QApplication::processEvents();
}

inline void pressEnter(QWidget *field)
{
    QLineEdit *line = lineOf(field);
    ASSERT_TRUE(line);
    QTest::keyClick(line, Qt::Key_Return);
    QApplication::processEvents();
}
