/*
 * Covers its parent window with the board and an exit hint. The page follows the window's size
 * through an event filter, and resizeEvent places both children. Escape pressed here and the
 * board's exit callback both end in leave(), which acts once.
 */
#include "features/tv/tv_full_screen_page.h"

#include "core/theme_controller.h"
#include "features/tv/esc_hint.h"
#include "features/tv/tv_board_maker.h"
#include "features/tv/tv_info.h"
#include "ui/kit/palette_scope.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

TvFullScreenPage::TvFullScreenPage(QWidget *window, FloorController &floor, const TvInfo &info,
                                   std::function<void()> onLeft)
    : QWidget(window), m_onLeft(std::move(onLeft))
{
    setObjectName(QStringLiteral("tvFullScreen"));
    // The board is dark whatever the window's theme.
    auto *dark = new ThemeController(nullptr, this);
    m_scope = new PaletteScope(dark, this);
    m_scope->attach(this);
    // Tells Qt not to clear the background, so paintEvent has to fill the whole page.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    m_board = makeTvBoard(floor, info, [this] { leave(); }, this);
    m_hint = new EscHint(this);
    window->installEventFilter(this);
    // Resizing leads to resizeEvent, which uses the board and the hint, so both are made before
    // this.
    place();
    show();
    raise();
    // The board and the hint overlap, so the hint is put on top.
    m_hint->raise();
    m_board->setFocus(Qt::OtherFocusReason);
}

TvFullScreenPage::~TvFullScreenPage() = default;

void TvFullScreenPage::leave()
{
    if (m_left)
        return;
    // Set before onLeft runs, so a second call from inside it returns at once.
    m_left = true;
    hide();
    std::function<void()> onLeft = std::move(m_onLeft);
    // Deletion is deferred because the call comes from the board or from this page's key handler,
    // which still has to return.
    deleteLater();
    if (onLeft) {
        try {
            onLeft();
        } catch (...) {
        }
    }
}

void TvFullScreenPage::place()
{
    if (QWidget *window = parentWidget())
        setGeometry(window->rect());
}

void TvFullScreenPage::resizeEvent(QResizeEvent *)
{
    m_board->setGeometry(rect());
    const QSize hint = m_hint->sizeHint();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Keeps 14 pixels from the trailing edge: a hint 200 wide on a page of 1920 starts at 1706, or
    // at 14 in a right-to-left layout.
    m_hint->setGeometry(rtl ? 14 : width() - 14 - hint.width(), 10, hint.width(), hint.height());
}

bool TvFullScreenPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The event is passed on, so the window still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void TvFullScreenPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        leave();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TvFullScreenPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}
