#pragma once

#include "core/api_client.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

class BraxStore;
class Preferences;
class Session;

// Reports to the maker's API, every half hour while a gamenet is open, how the
// program was used on this computer: opens and active minutes of the day
// (counted in the preferences), sessions started and minutes played, the
// hall's PCs and consoles (read from the store at report time). Yesterday's
// figures are sent once more until one report of them is accepted.
class UsageTracker : public QObject
{
    Q_OBJECT

public:
    struct Timing
    {
        std::chrono::milliseconds minute{60 * 1000};
        std::chrono::milliseconds report{1800 * 1000};
        std::chrono::milliseconds firstReport{45 * 1000};
    };

    UsageTracker(Preferences &prefs, Session &session, ApiClient &api, const QString &installId,
                 QObject *parent = nullptr);
    ~UsageTracker() override;

    void setTiming(const Timing &timing);
    // Whether the main window is visible and not minimised now; told by the
    // shell. Without it no minute counts.
    void setWindowProbe(std::function<bool()> shown);

    // Counts one open of the gamenet today and starts the minute and report
    // timers and the first report 45 s later.
    void start(const QString &gamenetId, BraxStore &store);
    // Cancels the timers (the first report too) and lets go of the store: a
    // report waiting on the network ends without touching it.
    void stop();
    // Sends yesterday's report (until accepted) and today's; done when the run
    // ended, however it ended.
    void flush(std::function<void()> done = {});
    // The minute tick: one active minute today while the window shows.
    void countMinute();

    const QString &installId() const { return m_installId; }
    const QString &gamenetId() const { return m_gamenetId; }
    bool running() const { return m_store != nullptr; }
    bool firstReportPending() const { return m_first.isActive(); }

    // The body of one day's report from the store and the preferences, each
    // figure clamped to its range.
    ApiClient::Body reportBody(const QDate &day, const QDateTime &now) const;

private:
    void postDay(QList<QDate> days, const QDate &yesterday, const QDateTime &now, quint64 generation,
                 std::function<void()> done);
    bool current(quint64 generation) const { return generation == m_generation && m_store; }

    Preferences &m_prefs;
    Session &m_session;
    ApiClient &m_api;
    QString m_installId;
    Timing m_timing;
    std::function<bool()> m_windowShown;
    QString m_gamenetId;
    BraxStore *m_store = nullptr;
    // Moves on every start and stop; a run of another generation stops.
    quint64 m_generation = 0;
    QTimer m_minute;
    QTimer m_report;
    QTimer m_first;
};
