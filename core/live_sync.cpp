/*
 * Publishes the hall's free devices, polls bookings and sends pending accounts, driven by timers
 * and floor changes. Each request first asks the session for an access token, then calls the
 * site's API, and a successful reply updates the cached state and announces the change. Replies
 * can arrive after disposal, so the disposed flag is tested again inside the callbacks before
 * state is touched. The account flush has its own busy flag and retry time, because every
 * publication step tries to start it.
 */
#include "core/live_sync.h"

#include "base/clock.h"
#include "core/floor_controller.h"
#include "core/preferences.h"
#include "core/safe_call.h"
#include "core/session.h"
#include "core/site_accounts.h"
#include "core/store.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLabelChars = 50;
constexpr qint64 kMaxHourly = 100000000;

// The first count characters of a text (a surrogate pair is never split).
QString leftChars(const QString &text, int count)
{
    // left counts UTF-16 units, so the cut can fall inside a pair; the lone first half is then
    // dropped and the text is one unit shorter.
    QString out = text.left(count);
    if (!out.isEmpty() && out.back().isHighSurrogate())
        out.chop(1);
    return out;
}

qint64 hourlyPrice(const Tariff &t)
{
    // A package is converted to its price for 60 minutes: 90000 for 180 minutes gives 30000.
    // Without a positive length the hourly rate is used, which also avoids dividing by zero.
    if (t.mode == TariffMode::package && t.packageMinutes > 0) {
        // Held in range before rounding: a price past 64 bits has no integer.
        const double hourly = double(t.packagePrice) * 60.0 / double(t.packageMinutes);
        return std::llround(std::clamp(hourly, 0.0, double(kMaxHourly)));
    }
    return std::clamp<qint64>(t.ratePerHour, 0, kMaxHourly);
}

} // namespace

const QString LiveSync::enabledKey = QStringLiteral("brax.liveSync");
const QString LiveSync::signedOutText = QStringLiteral("نشست تمام شده؛ دوباره وارد شو");
const QString LiveSync::noGroupsText = QStringLiteral("اول گروه دستگاه بساز و برایش تعرفه بگذار");

LiveCounts countFreeDevices(const std::vector<Device> &devices, const std::vector<SessionRow> &openSessions)
{
    // A set, so several open sessions on one device make it busy once.
    QSet<qint64> busy;
    for (const SessionRow &s : openSessions) {
        if (s.status == SessionStatus::active || s.status == SessionStatus::paused)
            busy.insert(s.deviceId);
    }
    LiveCounts c;
    for (const Device &d : devices) {
        // Left out of the total as well as the free count: ten PCs with one under maintenance and
        // three others busy give 9 in total and 6 free.
        if (d.maintenance)
            continue;
        const bool free = !busy.contains(d.id);
        if (d.kind == DeviceKind::pc) {
            ++c.pcTotal;
            c.pcFree += free ? 1 : 0;
        } else if (d.kind == DeviceKind::console) {
            ++c.consoleTotal;
            c.consoleFree += free ? 1 : 0;
        }
    }
    return c;
}

nlohmann::ordered_json siteGroups(const std::vector<DeviceGroup> &groups, const std::vector<Device> &devices,
                                  const std::vector<Tariff> &tariffs)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const DeviceGroup &g : groups) {
        if (g.kind == DeviceKind::other)
            continue;
        // Counts every device of the group, including those under maintenance, unlike
        // countFreeDevices.
        const auto count = std::count_if(devices.begin(), devices.end(),
                                         [&](const Device &d) { return d.groupId == g.id; });
        if (count == 0)
            continue;
        // A group without a tariff id and one whose id matches no tariff both end up at the end
        // iterator and are skipped.
        const auto tariff = std::find_if(tariffs.begin(), tariffs.end(),
                                         [&](const Tariff &t) { return g.tariffId && t.id == *g.tariffId; });
        if (tariff == tariffs.end())
            continue;
        nlohmann::ordered_json entry;
        // Trimmed before the cut, so leading spaces do not use up the 50 characters.
        entry["label"] = leftChars(g.name.trimmed(), kLabelChars).toStdString();
        entry["type"] = g.kind == DeviceKind::pc ? "PC" : "CONSOLE";
        entry["count"] = qint64(count);
        entry["hourlyPriceToman"] = hourlyPrice(*tariff);
        list.push_back(std::move(entry));
    }
    return list;
}

bool bookingInProgress(const SiteBooking &booking, const QDateTime &now)
{
    // The end is exclusive, so of two back-to-back bookings only the later one is in progress at
    // the moment they meet.
    return booking.startsAt <= now && now < booking.endsAt;
}

// The retry time starts at the epoch, long past, so the first flush is not held back. The services
// are held by reference and not owned.
LiveSync::LiveSync(ApiClient &api, FloorController &floor, QString gamenetId, QString installId, Preferences &prefs,
                   Session &session, QObject *parent, Timings timings)
    : QObject(parent),
      m_api(api),
      m_floor(floor),
      m_gamenetId(std::move(gamenetId)),
      m_installId(std::move(installId)),
      m_prefs(prefs),
      m_session(session),
      m_accountsRetryAt(QDateTime::fromMSecsSinceEpoch(0))
{
    connect(&m_floor, &FloorController::changed, this, [this] { callSafely("LiveSync", [this] { onFloor(); }); });
    m_countsTimer.setInterval(timings.countsMs);
    m_bookingsTimer.setInterval(timings.bookingsMs);
    m_debounceTimer.setInterval(timings.debounceMs);
    // Single shot, so a burst of floor changes ends in one publication and the timer then rests
    // until the next change.
    m_debounceTimer.setSingleShot(true);
    connect(&m_countsTimer, &QTimer::timeout, this, [this] { callSafely("LiveSync", [this] { sendLive(); }); });
    connect(&m_bookingsTimer, &QTimer::timeout, this,
            [this] { callSafely("LiveSync", [this] { refreshBookings(); }); });
    connect(&m_debounceTimer, &QTimer::timeout, this, [this] { callSafely("LiveSync", [this] { sendLive(); }); });
    m_countsTimer.start();
    m_bookingsTimer.start();
    // dispose cannot stop these two one-shot timers; if they fire afterwards, the disposed check
    // at the top of each step ends it.
    QTimer::singleShot(timings.firstSendMs, this, [this] { callSafely("LiveSync", [this] { sendLive(); }); });
    QTimer::singleShot(timings.firstPollMs, this, [this] { callSafely("LiveSync", [this] { refreshBookings(); }); });
}

LiveSync::~LiveSync() = default;

void LiveSync::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    disconnect(&m_floor, nullptr, this, nullptr);
    m_countsTimer.stop();
    m_bookingsTimer.stop();
    m_debounceTimer.stop();
}

bool LiveSync::enabled() const
{
    return m_prefs.getBool(enabledKey, true);
}

bool LiveSync::isLive() const
{
    // With the default 20 s period, a success at 0 s outlasts failed attempts at 20, 40 and 60 s,
    // and stops counting at 70 s.
    return enabled() && m_lastSentAt && m_lastSentAt->msecsTo(Clock::now()) < liveForMs;
}

std::vector<SiteBooking> LiveSync::soonBookings(const QDateTime &now) const
{
    std::vector<SiteBooking> soon;
    for (const SiteBooking &b : m_bookings) {
        // Negative once the booking has started; such a booking is kept only while in progress, so
        // finished ones drop out. A start exactly 2 h ahead still counts.
        const qint64 ahead = now.msecsTo(b.startsAt);
        if (bookingInProgress(b, now) || (ahead > 0 && ahead <= soonMs))
            soon.push_back(b);
    }
    return soon;
}

void LiveSync::sendLive(std::function<void()> done)
{
    ContextCallback<> finished(this, std::move(done));
    // After disposal the step returns without running done, so nobody should wait for it then.
    if (m_disposed)
        return;
    // Comes before the switch is tested, so pending accounts go out even while the live display is
    // off.
    flushPendingAccounts();
    if (!enabled()) {
        finished("LiveSync");
        return;
    }
    // Counted before the token is requested, so the numbers describe the hall at the start of the
    // step, not when the request leaves.
    const LiveCounts counts = countFreeDevices(m_floor.devices(), m_floor.sessions());
    m_session.accessToken(this, [this, counts, finished](const QString &token) {
        if (m_disposed)
            return;
        if (token.isEmpty()) {
            finished("LiveSync");
            return;
        }
        m_api.postLive(token, m_gamenetId, m_installId, counts, this, [this, finished](ApiResult<ApiDone> result) {
            if (m_disposed)
                return;
            // A failure leaves the last send time alone, so isLive runs out by itself if failures
            // go on.
            if (result.ok()) {
                m_lastSentAt = Clock::now();
                emit changed();
            }
            finished("LiveSync");
        });
    });
}

void LiveSync::refreshBookings(std::function<void()> done)
{
    ContextCallback<> finished(this, std::move(done));
    if (m_disposed)
        return;
    // The live display switch is not consulted here: bookings are polled even when it is off.
    m_session.accessToken(this, [this, finished](const QString &token) {
        if (m_disposed)
            return;
        if (token.isEmpty()) {
            finished("LiveSync");
            return;
        }
        m_api.fetchBookings(token, m_gamenetId, this, [this, finished](ApiResult<BookingsResult> result) {
            if (m_disposed)
                return;
            // A failed poll keeps the previous list and flags.
            if (result.ok()) {
                m_reservationEnabled = result.value().reservationEnabled;
                m_bookings = std::move(result.value().bookings);
                m_bookingsLoaded = true;
                std::vector<SiteBooking> fresh;
                for (const SiteBooking &b : m_bookings) {
                    // The insert must stay first in the condition: it records the ids on the first
                    // poll too. With the order reversed, the second poll would announce every
                    // booking already there at opening.
                    if (m_seenBookingIds.insert(b.id).second && !m_firstPoll)
                        fresh.push_back(b);
                }
                m_firstPoll = false;
                // Announced only after the list and flags are updated, and from a separate vector,
                // so a slot that reads bookings() sees the new state.
                for (const SiteBooking &b : fresh)
                    emit newBookings(b);
                emit changed();
            }
            finished("LiveSync");
        });
    });
}

void LiveSync::onFloor()
{
    if (m_disposed || !enabled())
        return;
    // Starting a running timer restarts it: changes at 0, 1 and 1.5 s lead to one publication at
    // 3.5 s with the default delay.
    m_debounceTimer.start();
}

void LiveSync::setEnabled(bool on)
{
    // Stored before sendLive, which reads the switch again and would otherwise stop at the old
    // value. The choice is saved even after disposal.
    m_prefs.setBool(enabledKey, on);
    m_prefs.sync();
    if (m_disposed)
        return;
    if (on)
        sendLive();
    emit changed();
}

void LiveSync::setReservationEnabled(bool on, QObject *context, std::function<void(std::optional<QString>)> done)
{
    ContextCallback<std::optional<QString>> callback(context, std::move(done));
    m_session.accessToken(this, [this, on, callback](const QString &token) {
        if (token.isEmpty()) {
            callback("LiveSync", signedOutText);
            return;
        }
        m_api.setReservationEnabled(token, m_gamenetId, on, this, [this, on, callback](ApiResult<ApiDone> result) {
            if (!result.ok()) {
                callback("LiveSync", result.error().message);
                return;
            }
            // The site has already accepted the change, so the caller is answered even after
            // disposal; only the local state is left alone. Until this reply the old flag stays,
            // so a refused request needs no undoing.
            if (!m_disposed) {
                m_reservationEnabled = on;
                emit changed();
            }
            callback("LiveSync", std::nullopt);
        });
    });
}

void LiveSync::syncGroups(QObject *context, std::function<void(SyncResult)> done)
{
    ContextCallback<SyncResult> callback(context, std::move(done));
    const nlohmann::ordered_json groups = siteGroups(m_floor.groups(), m_floor.devices(), m_floor.tariffs());
    // An empty list is never sent; the caller gets a text saying what to set up first, and no
    // token is requested.
    if (groups.empty()) {
        callback("LiveSync", SyncResult{noGroupsText, std::nullopt});
        return;
    }
    m_session.accessToken(this, [this, groups, callback](const QString &token) {
        if (token.isEmpty()) {
            callback("LiveSync", SyncResult{signedOutText, std::nullopt});
            return;
        }
        // Captures no object state because nothing is cached here: the caller gets either an error
        // or a number, never both.
        m_api.syncGroups(token, m_gamenetId, groups, this, [callback](ApiResult<qint64> result) {
            if (result.ok())
                callback("LiveSync", SyncResult{std::nullopt, result.value()});
            else
                callback("LiveSync", SyncResult{result.error().message, std::nullopt});
        });
    });
}

void LiveSync::flushPendingAccounts(std::function<void()> done)
{
    ContextCallback<> finished(this, std::move(done));
    // Unlike the publication step, this one runs done even when it is disposed, busy or pausing.
    if (m_disposed || m_accountsBusy || Clock::now() < m_accountsRetryAt) {
        finished("LiveSync");
        return;
    }
    BraxStore &store = m_floor.store();
    // Checked before the token request, so an empty queue costs no session call.
    if (loadPendingAccounts(store).empty()) {
        finished("LiveSync");
        return;
    }
    // Set before the token request, since another publication step may come while it is on its way
    // and would otherwise start a second flush of the same queue.
    m_accountsBusy = true;
    m_session.accessToken(this, [this, finished, &store](const QString &token) {
        // The gamenet closed while the token was fetched: its store is gone.
        if (m_disposed)
            return;
        // A missing token sets no pause, so the next publication step tries again.
        if (token.isEmpty()) {
            m_accountsBusy = false;
            finished("LiveSync");
            return;
        }
        auto send = [this, token](const PendingAccount &a, std::function<void(ApiResult<ApiDone>)> reply) {
            m_api.createCustomerAccount(token, m_gamenetId, a.name, a.phone, a.nid, this, std::move(reply));
        };
        processPendingAccounts(store, send, [this] { return !m_disposed; }, [this, finished](bool failed) {
            // The pause runs from the end of the failed flush; without it, each publication step
            // would repeat the attempt.
            if (failed)
                m_accountsRetryAt = Clock::now().addMSecs(accountsPauseMs);
            m_accountsBusy = false;
            finished("LiveSync");
        });
    });
}
