/*
 * Stacks a wrapping caption over an EditorField and forwards the echo mode and submit handler to
 * it, so callers needn't know how the editor is built.
 */
#include "features/agents/agents_field.h"

#include "features/common/editor_field.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QVBoxLayout>

AgentsField::AgentsField(const QString &label, TextController *controller, Qt::LayoutDirection direction,
                         QWidget *parent)
    : QWidget(parent), m_label(label), m_field(new EditorField(controller))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = new TextView(label, TextRole::body(), &LauncherPalette::textMuted);
    caption->setWrap(true);
    column->addWidget(caption);
    m_field->setFieldHeight(fieldHeight);
    m_field->setTextDirection(direction);
    column->addWidget(m_field);
    // The fixed vertical policy keeps a tall parent from stretching the field; spare height goes
    // elsewhere.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

KitLineEdit *AgentsField::input() const
{
    return m_field->input();
}

void AgentsField::setObscured(bool obscured)
{
    // Only the display changes: the line edit still holds the real text while it shows mask
    // characters.
    input()->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
}

void AgentsField::setOnSubmit(std::function<void()> submit)
{
    m_field->setOnSubmit(std::move(submit));
}
