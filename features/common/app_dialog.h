#pragma once

#include "ui/buttons/tap_guard.h"
#include "ui/glass/backdrop_source.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class GlassPanel;
class QScrollArea;
class QScrollBar;
class TextView;

struct AppDialogOptions
{
    // An icon name shown before the title; empty for none.
    QString icon;
    // A line under the header; empty for none.
    QString subtitle;
    // The greatest width of the dialog.
    qreal width = 520;
};

// The one frame of every modal dialog: a dimmed barrier over the whole window
// (a tap on it or Escape closes the dialog without a value), and a strong glass
// panel with the header (icon, title, close button), an optional subtitle and
// the content, which scrolls when the window is too short. The scrolling area
// reaches across the panel's side and bottom padding (the content keeps the
// padding inside it), so glows and shadows of the content are not cut at its
// edge, and its scroll bar stands in the side padding, clear of the content.
// The content closes the dialog with pop(value); finished() hands the value
// (invalid for nothing) to the opener, once, and the dialog then deletes
// itself.
class AppDialog : public QWidget, public BackdropSource
{
    Q_OBJECT

public:
    AppDialog(QWidget *window, const QString &title, const AppDialogOptions &options = {});
    ~AppDialog() override;

    // The content; the dialog takes ownership.
    void setBody(QWidget *body);
    QWidget *body() const { return m_body; }

    // Closes the dialog with a value; an invalid value means nothing chosen.
    void pop(const QVariant &value = QVariant());
    bool isClosing() const { return m_closing; }

    GlassPanel *panel() const { return m_panel; }
    QWidget *closeButton() const { return m_close; }
    QScrollArea *scrollArea() const { return m_scroll; }

    // The window under the barrier, dimmed, taken as the dialog opens: the
    // barrier shows it and the panel blurs it.
    QImage backdropPicture() const override;
    quint64 backdropVersion() const override { return m_version; }

    // The first showing takes the window's picture and paints it at once as
    // the dialog's first frame.
    void setVisible(bool visible) override;

signals:
    void finished(const QVariant &result);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent *event) override;
    // The barrier looks the same with and without the focus: no repaint.
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void place();
    void placeScrollBar();
    void refreshSnapshot();
    // A new picture from the event loop, once however often it is asked.
    void refreshSnapshotSoon();
    int contentHeight(int width) const;

    AppDialogOptions m_options;
    GlassPanel *m_panel;
    QWidget *m_header;
    TextView *m_title;
    TextView *m_subtitle = nullptr;
    QWidget *m_close;
    QScrollArea *m_scroll;
    // The scroll bar on screen, in the side padding; it drives the area's own.
    QScrollBar *m_bar;
    QWidget *m_body = nullptr;
    // What the scrolling area holds: the body, or a frame around it.
    QPointer<QWidget> m_content;
    bool m_closing = false;
    TapGuard m_barrier;
    quint64 m_version = 0;
    QImage m_snapshot;
    bool m_refreshDue = false;
};
