/*
 * Keeps a text and emits only on real change, so two-way syncing settles.
 */
#include "ui/fields/text_controller.h"

TextController::TextController(const QString &text, QObject *parent) : QObject(parent), m_text(text) {}

void TextController::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged(m_text);
}
