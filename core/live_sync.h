#pragma once

#include "core/api_client.h"
#include "core/models.h"
#include "core/site_booking.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <set>
#include <vector>

class FloorController;
class Preferences;
class Session;

// The periods of the live link, in milliseconds (tests shorten them).
struct LiveSyncTimings
{
    int countsMs = 20000;    // publication of the counts
    int bookingsMs = 30000;  // poll of the bookings
    int debounceMs = 2000;   // publication after the last change of the hall
    int firstSendMs = 3000;  // first publication after opening
    int firstPollMs = 5000;  // first poll after opening
};

// The open gamenet's live link to its public page on the maker's site: it
// publishes how many PCs and consoles the hall has and how many are free
// (numbers only) every 20 s and 2 s after the last change of the hall, polls
// the site's bookings every 30 s and announces each new one, switches online
// reservation and pushes the device groups with their hourly prices. Each
// publication step also starts the flush of the pending site accounts.
//
// Background work never reports to the operator: failures are swallowed and
// the timers try again. Everything runs on the UI thread.
class LiveSync : public QObject
{
    Q_OBJECT

public:
    using Timings = LiveSyncTimings;

    // What a push of the groups gave: an error text to show, or the number
    // of groups the site took over.
    struct SyncResult
    {
        std::optional<QString> error;
        std::optional<qint64> synced;
    };

    static const QString enabledKey;           // "brax.liveSync"
    static const QString signedOutText;        // the sign-in has ended
    static const QString noGroupsText;         // nothing to push
    static constexpr qint64 liveForMs = 70000; // a publication counts this long
    static constexpr qint64 soonMs = 2 * 3600 * 1000;
    static constexpr qint64 accountsPauseMs = 300 * 1000;

    LiveSync(ApiClient &api, FloorController &floor, QString gamenetId, QString installId, Preferences &prefs,
             Session &session, QObject *parent = nullptr, Timings timings = {});
    ~LiveSync() override;

    const QString &gamenetId() const { return m_gamenetId; }

    // The live-display switch: "brax.liveSync", on when never set.
    bool enabled() const;
    // Switched on, and a publication went through less than 70 s ago.
    bool isLive() const;
    // The bookings in progress at now or starting within 2 h of it.
    std::vector<SiteBooking> soonBookings(const QDateTime &now) const;

    // The bookings of the last successful poll, in the site's order.
    const std::vector<SiteBooking> &bookings() const { return m_bookings; }
    bool reservationEnabled() const { return m_reservationEnabled; }
    // A poll has succeeded.
    bool bookingsLoaded() const { return m_bookingsLoaded; }
    const std::optional<QDateTime> &lastSentAt() const { return m_lastSentAt; }

    // One publication step; `done` runs when it is over (never on failure
    // reports: there are none).
    void sendLive(std::function<void()> done = {});
    // One poll of the bookings.
    void refreshBookings(std::function<void()> done = {});
    // The floor's change listener: publishes 2 s after the last change.
    void onFloor();
    // Stores the switch; switching on publishes at once.
    void setEnabled(bool on);
    // Switches online reservation on the site; answers the error text to
    // show, or none when it went through.
    void setReservationEnabled(bool on, QObject *context, std::function<void(std::optional<QString>)> done);
    // Pushes the device groups with devices and a tariff to the site.
    void syncGroups(QObject *context, std::function<void(SyncResult)> done);
    // Sends the pending site accounts unless a flush runs, the 300 s pause
    // after a failure lasts, or the queue is empty.
    void flushPendingAccounts(std::function<void()> done = {});

    // Stops the timers and the floor listener; answers still on their way
    // change nothing.
    void dispose();
    bool isDisposed() const { return m_disposed; }
    bool accountsBusy() const { return m_accountsBusy; }
    const QDateTime &accountsRetryAt() const { return m_accountsRetryAt; }

signals:
    // The state shown by the live panel changed.
    void changed();
    // A booking seen for the first time (never on the first poll).
    void newBookings(const SiteBooking &booking);

private:
    ApiClient &m_api;
    FloorController &m_floor;
    QString m_gamenetId;
    QString m_installId;
    Preferences &m_prefs;
    Session &m_session;

    bool m_disposed = false;
    std::vector<SiteBooking> m_bookings;
    bool m_reservationEnabled = true;
    bool m_bookingsLoaded = false;
    std::optional<QDateTime> m_lastSentAt;
    std::set<QString> m_seenBookingIds;
    bool m_firstPoll = true;
    QDateTime m_accountsRetryAt;
    bool m_accountsBusy = false;
    QTimer m_countsTimer;
    QTimer m_bookingsTimer;
    QTimer m_debounceTimer;
};

// The four counts of a hall: devices under maintenance and of kind other
// are left out; a device with an open (active or paused) session is busy.
LiveCounts countFreeDevices(const std::vector<Device> &devices, const std::vector<SessionRow> &openSessions);

// The groups to push to the site, in snapshot order: each group of PCs or
// consoles that has devices and a tariff, with its hourly price.
nlohmann::ordered_json siteGroups(const std::vector<DeviceGroup> &groups, const std::vector<Device> &devices,
                                  const std::vector<Tariff> &tariffs);

// Whether the booking runs at now (startsAt <= now < endsAt).
bool bookingInProgress(const SiteBooking &booking, const QDateTime &now);
