// The shell over a running program: the dashboard (welcome and live), every
// page seam, settings, the offline pill, the update banner's states, the
// quick set-up dialog, toasts and the update question.
#include "tools/gallery/gallery.h"

#include "core/brax_app.h"
#include "core/floor_controller.h"
#include "core/site_booking.h"
#include "core/updater.h"
#include "features/shell/brax_shell.h"
#include "features/shell/dashboard_page.h"
#include "features/shell/nav_item.h"
#include "features/shell/shell_sidebar.h"
#include "tools/gallery/shell_run.h"

#include <QTimer>
#include <QWidget>

namespace {

using gallery::ShellRun;

// Each shot starts the program inside the host with ShellRun, then its act finds the shell there
// and brings it to a page, a dialog or a toast. The acts are made at registration, when no shell
// exists, so they look it up only when they run and do nothing if it's missing. All shots here are
// marked to run alone. The settle time decides which moment is caught, so for slides and toasts it
// is part of what the shot shows.
BraxShell *shellOf(QWidget *host)
{
    return host->findChild<BraxShell *>();
}

void busy(QWidget *host)
{
    ShellRun::shellIn(host);
}

void empty(QWidget *host)
{
    ShellRun::Options options;
    options.busyHall = false;
    options.gamenets = 1;
    ShellRun::shellIn(host, options);
}

std::function<void(QWidget *)> onPage(Page page)
{
    // Only the page is captured, by value, since this lambda outlives the call that makes it.
    return [page](QWidget *host) {
        if (BraxShell *shell = shellOf(host))
            shell->setPage(page);
    };
}

// The updater in a state, as its work would leave it.
std::function<void(QWidget *)> updaterIn(UpdateStatus status, double progress = 0, const QString &err = QString())
{
    return [=](QWidget *host) {
        BraxShell *shell = shellOf(host);
        if (!shell)
            return;
        // Used without a check: once a shell was found, a ShellRun is expected among the host's
        // descendants too.
        Updater *u = host->findChild<ShellRun *>()->app().updater();
        UpdateManifest m;
        m.version = QStringLiteral("1.14.0");
        // The .invalid domain is reserved and never resolves, so nothing can be downloaded from
        // here.
        m.url = QStringLiteral("https://example.invalid/setup.exe");
        // The fourth note is there to test the limit: its own text says that it must not be seen.
        m.notes = {QStringLiteral("نقشهٔ سه‌بعدی سالن سریع‌تر باز می‌شود"),
                   QStringLiteral("گزارش روزانهٔ صندوق با جزئیات پرداخت"),
                   QStringLiteral("رفع خطای شارژ کیف پول مشتری"), QStringLiteral("یادداشت چهارم که نباید دیده شود")};
        u->setManifest(m);
        u->setProgress(progress);
        // The status goes last, so that the manifest and the progress are already in place when
        // the state changes.
        u->setStatus(status, err);
    };
}

gallery::Shot shellShot(const char *name, QSize size, std::function<void(QWidget *)> build,
                        std::function<void(QWidget *)> act = {}, int settleMs = 900)
{
    gallery::Shot shot;
    shot.name = QString::fromLatin1(name);
    shot.size = size;
    shot.build = std::move(build);
    shot.act = std::move(act);
    shot.settleMs = settleMs;
    // Set for every shell shot, including those with no act of their own.
    shot.alone = true;
    return shot;
}

// Both sizes must be defined before the shots: objects at this level are initialised in order, and
// the shots copy them.
const QSize wide(1280, 800);
const QSize small(1040, 680);

const gallery::Register shots{
    shellShot("shell-dashboard-live", wide, busy,
              [](QWidget *host) {
                  // The hover is left in place, so the picture includes a sidebar item in its
                  // hovered look.
                  if (BraxShell *shell = shellOf(host))
                      gallery::hover(shell->sidebar()->item(Page::customers));
              }),
    shellShot("shell-dashboard-live-small", small, busy),
    shellShot("shell-dashboard-welcome", wide, empty),
    shellShot("shell-dashboard-welcome-small", small, empty),
    shellShot("shell-page-floor", wide, busy, onPage(Page::floor)),
    shellShot("shell-page-buffet", wide, busy, onPage(Page::buffet)),
    shellShot("shell-page-customers", wide, busy, onPage(Page::customers)),
    shellShot("shell-page-register", wide, busy, onPage(Page::register_)),
    shellShot("shell-page-agents", wide, busy, onPage(Page::agents)),
    shellShot("shell-page-sessions", wide, busy, onPage(Page::sessions)),
    shellShot("shell-page-devices", wide, busy, onPage(Page::devices)),
    shellShot("shell-page-tariffs", wide, busy, onPage(Page::tariffs)),
    shellShot("shell-settings", wide, busy, onPage(Page::settings)),
    shellShot("shell-settings-small", small, busy, onPage(Page::settings)),
    shellShot("shell-offline", wide,
              [](QWidget *host) {
                  ShellRun::Options options;
                  // Has to be chosen before the start, so this shot has its own build function
                  // instead of an act.
                  options.offline = true;
                  ShellRun::shellIn(host, options);
              }),
    shellShot("shell-slide-midway", wide, busy,
              [](QWidget *host) {
                  // The same act as in the settings shot, but with a settle time of 110 ms instead
                  // of 900, to catch the pages while they are still moving.
                  onPage(Page::settings)(host);
              },
              110),
    shellShot("shell-banner-available", wide, busy, updaterIn(UpdateStatus::available)),
    shellShot("shell-banner-downloading", wide, busy, updaterIn(UpdateStatus::downloading, 0.456)),
    shellShot("shell-banner-installing", wide, busy, updaterIn(UpdateStatus::installing, 1)),
    shellShot("shell-banner-error", wide, busy, updaterIn(UpdateStatus::error, 0, QStringLiteral("install-failed"))),
    shellShot("shell-banner-small", small, busy, updaterIn(UpdateStatus::available)),
    shellShot("shell-update-question", wide, busy,
              [](QWidget *host) {
                  // Asks through the shell itself, without putting the updater into a state first
                  // as the banner shots do.
                  if (BraxShell *shell = shellOf(host))
                      shell->runUpdate();
              }),
    shellShot("shell-quick-setup", wide, empty,
              [](QWidget *host) {
                  // Needs the welcome dashboard, which is why this shot is built with the empty
                  // hall.
                  auto *page = host->findChild<DashboardPage *>();
                  if (page)
                      gallery::click(reinterpret_cast<QWidget *>(page->quickSetupButton()));
              }),
    shellShot("shell-notice-toast", wide, busy,
              [](QWidget *host) {
                  if (BraxShell *shell = shellOf(host))
                      shell->showNotice({QStringLiteral("وقت «PC ۲» تمام شد"), true});
              }),
    shellShot(
        "shell-booking-toast", wide, busy,
        [](QWidget *host) {
            // After the first tick, whose time-up notices would take the toast's place.
            QTimer::singleShot(1300, host, [host] {
                // Runs 1300 ms after the act. The settle time of 2000 leaves the toast about 700
                // ms to appear, so raise both together. The host is the timer's context, which
                // drops the call if the host is deleted first, and the shell is looked up only
                // now.
                SiteBooking booking;
                booking.user = QStringLiteral("رضا محمدی");
                booking.seats = 3;
                booking.group = QStringLiteral("کنسول‌ها");
                if (BraxShell *shell = shellOf(host))
                    shell->showBooking(booking);
            });
        },
        2000),
};

} // namespace
