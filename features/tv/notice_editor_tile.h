#pragma once

#include "core/tv_notice.h"

#include <QWidget>

#include <functional>

class IconButton;
class TextView;

// A notice in the TV dialog's list: its heading line (the title, or the
// text when there is no title), the text under it when both exist, how long
// it stays ("بدون پایان", "تا" and the Jalali date, or expired in the
// warning colour), and the pin and delete buttons.
class NoticeEditorTile : public QWidget
{
    Q_OBJECT

public:
    NoticeEditorTile(const TvNotice &notice, qint64 nowMs, std::function<void()> onPin, std::function<void()> onDelete,
                     QWidget *parent = nullptr);

    // "بدون پایان", "تا " + the Jalali date of the end, or the expired text.
    static QString validityOf(const TvNotice &notice, qint64 nowMs);
    static bool expired(const TvNotice &notice, qint64 nowMs) { return notice.until && nowMs >= *notice.until; }

    const TvNotice &notice() const { return m_notice; }
    IconButton *pinButton() const { return m_pin; }
    IconButton *deleteButton() const { return m_delete; }
    TextView *heading() const { return m_heading; }
    TextView *body() const { return m_body; }
    TextView *validity() const { return m_validity; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TvNotice m_notice;
    TextView *m_heading;
    TextView *m_body = nullptr;
    TextView *m_validity;
    IconButton *m_pin;
    IconButton *m_delete;
};
