#pragma once

#include "features/shell/shell_pages.h"

#include <QPointer>
#include <QWidget>

class ArtBackdrop;
class AppTitleBar;
class BraxApp;
class FloorController;
class PageStack;
class Sidebar;
class TopBar;
class UpdateBanner;
struct FloorNotice;
struct SiteBooking;

// The main window's content while a gamenet is open: the art backdrop, the
// title bar, the sidebar, the top bar and the page area, with the update
// banner over all of it. It starts on the dashboard, raises the floor's
// notices and new site bookings as toasts while it exists, and borrows every
// service from the app.
class BraxShell : public QWidget
{
    Q_OBJECT

public:
    // The app must have a gamenet open.
    explicit BraxShell(BraxApp &app, QWidget *parent = nullptr);
    ~BraxShell() override;

    Page page() const { return m_page; }
    // Makes a page current; the current page again changes nothing.
    void setPage(Page page);
    // The dashboard's way to another page: by its index in the page table.
    void navigate(int index);
    // The floor page's way out: "register" opens the register page, any other
    // key the settings page.
    void floorNavigate(const QString &key);

    // A floor notice as a toast: urgent ones as errors with an alarm icon,
    // the others as information with an hourglass.
    void showNotice(const FloorNotice &notice);
    // A new booking from the gamenet's page as a success toast.
    void showBooking(const SiteBooking &booking);
    // The banner's update action: with sessions open, asks first; then
    // installs through the updater.
    void runUpdate();

    // What the floor page hands to the TV wall.
    TvInfo tvInfo() const;

    QWidget *currentPage() const;
    PageStack *pageArea() const { return m_pages; }
    Sidebar *sidebar() const { return m_sidebar; }
    TopBar *topBar() const { return m_topBar; }
    AppTitleBar *titleBar() const { return m_titleBar; }
    ArtBackdrop *backdrop() const { return m_backdrop; }
    UpdateBanner *banner() const { return m_banner; }

protected:
    bool event(QEvent *event) override;

private:
    void connectBookings();
    void refreshShade();

    BraxApp &m_app;
    QPointer<FloorController> m_floor;
    Page m_page = Page::dashboard;
    ArtBackdrop *m_backdrop;
    AppTitleBar *m_titleBar;
    Sidebar *m_sidebar;
    TopBar *m_topBar;
    PageStack *m_pages;
    UpdateBanner *m_banner;
};
