/*
 * Assembles the main screen from title bar, sidebar, top bar and a stack showing the current page,
 * all over an art backdrop. Each way of changing pages ends in setPage, which builds the new page
 * first and then moves m_page, the sidebar, the top bar and the stack together. Signals from the
 * floor controller and the live link become toasts. Updates go through runUpdate, which asks first
 * when sessions are open.
 */
#include "features/shell/brax_shell.h"

#include "core/brax_app.h"
#include "core/digits.h"
#include "core/floor_controller.h"
#include "core/gamenet_gate.h"
#include "core/live_sync.h"
#include "core/safe_call.h"
#include "core/site_booking.h"
#include "core/updater.h"
#include "core/usage_tracker.h"
#include "features/common/dialogs.h"
#include "features/shell/page_stack.h"
#include "features/shell/shell_sidebar.h"
#include "features/shell/top_bar.h"
#include "features/update/update_banner.h"
#include "ui/brand/art_backdrop.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/toast.h"
#include "ui/title_bar/title_bar.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The art backdrop's scrim over the pictures, by brightness.
constexpr double kShadeDark = 0.8;
constexpr double kShadeLight = 0.86;

} // namespace

// Needs an app whose floor controller already exists: the sidebar, the first page and the notices
// connection all use it.
BraxShell::BraxShell(BraxApp &app, QWidget *parent) : QWidget(parent), m_app(app), m_floor(app.floor())
{
    setObjectName(QStringLiteral("brax-shell"));
    Q_ASSERT(m_floor);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_backdrop = new ArtBackdrop(kShadeDark, this);
    m_backdrop->setLibrary(&app.art());
    root->addWidget(m_backdrop);

    auto *column = new QVBoxLayout(m_backdrop);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new AppTitleBar(m_backdrop);
    column->addWidget(m_titleBar);

    // Pages bleed PageStack::bleed px beyond the content column, so their
    // cards' shadows have room inside the page area.
    const int edge = 14;
    // The page side gets a margin of edge - bleed and the page adds bleed itself, so the content
    // still sits 14 px from the window. Margins are physical left and right and are not mirrored
    // by the layout, hence the two branches: in right-to-left the pages are on the left.
    const int bleed = PageStack::bleed;
    auto *body = new QHBoxLayout;
    if (QApplication::layoutDirection() == Qt::RightToLeft)
        body->setContentsMargins(edge - bleed, 6, edge, edge - bleed);
    else
        body->setContentsMargins(edge, 6, edge - bleed, edge - bleed);
    body->setSpacing(edge - bleed);
    column->addLayout(body, 1);

    auto *side = new QVBoxLayout;
    // The body's bottom margin is short by bleed for the pages' sake; the sidebar adds it back to
    // end at the full 14 px.
    side->setContentsMargins(0, 0, 0, bleed);
    m_sidebar = new Sidebar(m_page, [this](Page page) { setPage(page); }, app, *m_floor, m_backdrop);
    side->addWidget(m_sidebar);
    body->addLayout(side);

    auto *content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    m_topBar = new TopBar(m_page, app, m_backdrop);
    m_topBar->setContentsMargins(bleed, 8, bleed, 0);
    content->addWidget(m_topBar);
    m_pages = new PageStack(m_backdrop);
    content->addWidget(m_pages, 1);
    body->addLayout(content, 1);

    // The context hands pages callbacks instead of the shell itself, so a page can ask for
    // navigation without knowing this class.
    m_pages->setPage(createPage(m_page, PageContext{m_app, *m_floor, [this](int i) { navigate(i); },
                                                    [this](const QString &key) { floorNavigate(key); }, tvInfo()}));

    m_banner = new UpdateBanner(*app.updater(), [this] { runUpdate(); }, this);

    // The usage tracker counts the minutes in which this window shows.
    m_app.usage().setWindowProbe([self = QPointer<BraxShell>(this)] {
        // The probe is stored in the app's tracker, which can outlive this shell; a destroyed
        // shell counts as not showing.
        if (!self)
            return false;
        // Asks the top-level window, since hiding to the tray or minimising happens there and not
        // on this child widget.
        const QWidget *w = self->window();
        return w->isVisible() && !w->isMinimized();
    });

    connect(m_floor, &FloorController::notices, this,
            [this](const FloorNotice &notice) { callSafely("BraxShell", [&] { showNotice(notice); }); });
    connectBookings();
}

BraxShell::~BraxShell() = default;

QWidget *BraxShell::currentPage() const
{
    return m_pages->current();
}

void BraxShell::setPage(Page page)
{
    // Choosing the current page again does nothing, so the page keeps its state and is not
    // rebuilt.
    if (page == m_page || !m_floor)
        return;
    // The page is built before anything switches: one that fails leaves the
    // shell on the page it shows, and the entry can be tapped again.
    QWidget *built = nullptr;
    try {
        built = createPage(page, PageContext{m_app, *m_floor, [this](int i) { navigate(i); },
                                             [this](const QString &key) { floorNavigate(key); }, tvInfo()});
    } catch (const std::exception &e) {
        qWarning("BraxShell: the page could not be built: %s", e.what());
    } catch (...) {
        qWarning("BraxShell: the page could not be built");
    }
    // Covers a thrown exception and a null result alike. Nothing has been switched yet, so
    // returning here leaves sidebar, top bar and stack in agreement.
    if (!built) {
        Toast::show(this, QStringLiteral("عملیات انجام نشد؛ دوباره تلاش کن"), ToastKind::error);
        return;
    }
    m_page = page;
    m_sidebar->setCurrent(page);
    m_topBar->setPage(page);
    m_pages->setPage(built);
}

void BraxShell::navigate(int index)
{
    const auto &pages = shellPages();
    // The index is a position in shellPages; one outside it is ignored.
    if (index >= 0 && index < int(pages.size()))
        setPage(pages[std::size_t(index)].page);
}

void BraxShell::floorNavigate(const QString &key)
{
    // Any key other than "register" leads to the settings page.
    setPage(key == QLatin1String("register") ? Page::register_ : Page::settings);
}

// Takes a snapshot for the page being built. Without a selected gamenet it falls back to the saved
// id and a generic name, and the logo stays unset.
TvInfo BraxShell::tvInfo() const
{
    const GamenetGate &gate = m_app.gate();
    TvInfo info;
    info.gamenetId = gate.selected() ? gate.selected()->id : gate.savedGamenetId();
    info.name = gate.selected() ? gate.selected()->name : QStringLiteral("گیمنت");
    info.logo = gate.selected() ? gate.selected()->avatarUrl : std::nullopt;
    info.weather = m_app.weather();
    return info;
}

void BraxShell::showNotice(const FloorNotice &notice)
{
    if (notice.urgent)
        Toast::show(this, notice.text, ToastKind::error, QStringLiteral("alarm"));
    else
        Toast::show(this, notice.text, ToastKind::info, QStringLiteral("hourglass_bottom"));
}

void BraxShell::showBooking(const SiteBooking &booking)
{
    Toast::show(this,
                QStringLiteral("رزرو تازه از سایت: ") + booking.user + QStringLiteral("، ") + faDigits(booking.seats) +
                    QStringLiteral(" دستگاه ") + booking.group,
                ToastKind::success, QStringLiteral("event_available"));
}

// With no open session the update starts at once. Otherwise the dialog names the count, for
// example ۳ for three sessions, and only a confirmed answer starts it.
void BraxShell::runUpdate()
{
    Updater *updater = m_app.updater();
    if (!updater)
        return;
    const std::size_t open = m_floor ? m_floor->sessions().size() : 0;
    if (open == 0) {
        updater->updateNow(this);
        return;
    }
    QPointer<BraxShell> self(this);
    showConfirmDialog(this, QStringLiteral("بهروزرسانی با نشست باز؟"),
                      faDigits(qint64(open)) +
                          QStringLiteral(" نشست الان باز است. نشستها و تایمرها ذخیره میمانند و بعد از راهاندازی "
                                         "دوبارهٔ برنامه (چند ثانیه) ادامه پیدا میکنند. ادامه بدهیم؟"),
                      QStringLiteral("بهروزرسانی کن"), [self](bool confirmed) {
                          // The answer arrives through a callback, when the shell may already be
                          // gone, so self is tested before its m_app is touched. The updater is
                          // fetched again rather than captured.
                          if (confirmed && self && self->m_app.updater())
                              self->m_app.updater()->updateNow(self);
                      });
}

// New site bookings of the gamenet's live link reach showBooking.
void BraxShell::connectBookings()
{
    // Without a live link there is nothing to connect, and the shell works without booking toasts.
    if (LiveSync *live = m_app.liveSync()) {
        connect(live, &LiveSync::newBookings, this,
                [this](const SiteBooking &booking) { callSafely("BraxShell", [&] { showBooking(booking); }); });
    }
}

bool BraxShell::event(QEvent *event)
{
    // The shade depends on whether the palette is dark, so it is recomputed at each palette
    // change. The event still goes on to QWidget for its normal handling.
    if (event->type() == QEvent::PaletteChange)
        refreshShade();
    return QWidget::event(event);
}

void BraxShell::refreshShade()
{
    // Replaces the dark shade the backdrop was constructed with; a light palette gets the slightly
    // stronger scrim, 0.86 against 0.8.
    m_backdrop->setShade(PaletteScope::of(this)->isDark ? kShadeDark : kShadeLight);
}
