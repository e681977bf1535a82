/*
 * Stacks an icon circle, a heading and, when given, a note and an action widget in one column.
 * Equal stretches above and below keep the column in the middle of whatever height the widget
 * gets. The content is fixed at construction, while the circle looks up its palette at each paint.
 */
#include "features/common/empty_state.h"

#include "ui/kit/app_text_style.h"
#include "ui/kit/icons.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

// The 76 px circle with the icon.
class IconCircle : public QWidget
{
public:
    IconCircle(const QString &icon, QWidget *parent) : QWidget(parent), m_icon(icon) { setFixedSize(76, 76); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const PalettePtr pal = PaletteScope::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(PaletteColor::withOpacity(pal->accent, 0.14));
        p.drawEllipse(QRectF(rect()));
        Icons::paint(p, QRectF(rect()), m_icon, 36, pal->accent);
    }

private:
    QString m_icon;
};

} // namespace

EmptyState::EmptyState(const QString &icon, const QString &title, const QString &subtitle, QWidget *action,
                       QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(28, 28, 28, 28);
    outer->addStretch(1);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(new IconCircle(icon, this), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto *heading = new TextView(title, appTextStyle(17).withWeight(800), &LauncherPalette::text, this);
    heading->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    column->addWidget(heading, 0, Qt::AlignHCenter);
    // The gap is added together with the note, so a missing subtitle leaves no empty space; the
    // action below does the same.
    if (!subtitle.isEmpty()) {
        column->addSpacing(6);
        auto *note = new TextView(subtitle, TextRole::body().withHeight(1.9), &LauncherPalette::textMuted, this);
        note->setWrap(true);
        note->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // The text and its widget share one limit of 420 px; keep the two equal.
        note->setMaxTextWidth(420);
        note->setMaximumWidth(420);
        column->addWidget(note, 0, Qt::AlignHCenter);
    }
    if (action) {
        column->addSpacing(18);
        // This widget becomes the action's parent and deletes it, so the caller must not delete it
        // or place it elsewhere too.
        action->setParent(this);
        column->addWidget(action, 0, Qt::AlignHCenter);
    }
    outer->addLayout(column);
    outer->addStretch(1);
}
