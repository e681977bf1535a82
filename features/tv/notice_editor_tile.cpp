/*
 * Builds one row of the notice list from a notice and a moment in time, then paints a tinted
 * rounded box behind it. The constructor fixes all texts and colours, so the validity line does
 * not change as time passes. The notice is kept as a copy, from which paintEvent() takes the
 * colour.
 */
#include "features/tv/notice_editor_tile.h"

#include "features/common/text_format.h"
#include "ui/buttons/icon_button.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

NoticeEditorTile::NoticeEditorTile(const TvNotice &notice, qint64 nowMs, std::function<void()> onPin,
                                   std::function<void()> onDelete, QWidget *parent)
    : QWidget(parent), m_notice(notice)
{
    setObjectName(QStringLiteral("notice-") + notice.id);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 10, 10);
    row->setSpacing(6);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    const bool hasTitle = !notice.title.isEmpty();
    m_heading = new TextView(hasTitle ? notice.title : notice.text, TextRole::itemTitle(), &LauncherPalette::text);
    column->addWidget(m_heading);
    // Without a title the heading already shows the text, so no body is made and body() stays
    // null.
    if (hasTitle && !notice.text.isEmpty()) {
        m_body = new TextView(notice.text, TextRole::body(), &LauncherPalette::textMuted);
        m_body->setWrap(true);
        m_body->setMaxLines(2);
        column->addWidget(m_body);
    }
    m_validity = new TextView(validityOf(notice, nowMs), TextRole::captionSmall(),
                              expired(notice, nowMs) ? &LauncherPalette::warning : &LauncherPalette::textMuted);
    column->addWidget(m_validity);
    // The text views were made without a parent; adding their column to the tile's own layout
    // hands them to the tile, which then deletes them.
    row->addLayout(column, 1);
    if (notice.pinned)
        m_pin = new IconButton(QStringLiteral("push_pin"), &LauncherPalette::accent, QStringLiteral("برداشتن سنجاق"),
                               std::move(onPin));
    else
        m_pin = new IconButton(QStringLiteral("push_pin"), &LauncherPalette::textMuted,
                               QStringLiteral("سنجاق (اول نمایش داده شود)"), std::move(onPin));
    m_pin->setObjectName(QStringLiteral("pinNotice"));
    m_delete = new IconButton(QStringLiteral("delete_outline"), &LauncherPalette::danger, QStringLiteral("حذف پیام"),
                              std::move(onDelete));
    m_delete->setObjectName(QStringLiteral("deleteNotice"));
    row->addWidget(m_pin, 0, Qt::AlignVCenter);
    row->addWidget(m_delete, 0, Qt::AlignVCenter);
}

QString NoticeEditorTile::validityOf(const TvNotice &notice, qint64 nowMs)
{
    if (!notice.until)
        return QStringLiteral("بدون پایان");
    // The end itself counts as expired, the same limit as in expired(), so wording and warning
    // colour change together.
    if (nowMs >= *notice.until)
        return QStringLiteral("منقضی شده (نمایش داده نمیشود)");
    return QStringLiteral("تا ") + formatJalaliDate(QDateTime::fromMSecsSinceEpoch(*notice.until));
}

void NoticeEditorTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = tvNoticeColor(m_notice.color);
    QColor fill = c;
    fill.setAlphaF(0.12);
    QColor outline = c;
    outline.setAlphaF(0.5);
    p.setBrush(fill);
    p.setPen(QPen(outline, 1));
    // Half a pixel inwards puts the 1 px outline on whole pixels and keeps it from being cut at
    // the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}
