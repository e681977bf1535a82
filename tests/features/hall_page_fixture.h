#pragma once

// A hall for the page tests: the gamenet file of a temporary APPDATA opened by
// the store, seeded through it, a real floor controller, the test clock and a
// shown right-to-left window under a palette scope.
#include "core/floor_controller.h"
#include "core/store.h"
#include "features/common/app_dialog.h"
#include "support/kit_host.h"
#include "support/test_clock.h"
#include "support/wait_until.h"
#include "ui/kit/toast.h"
#include "ui/kit/toast_view.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// 2026-03-10 10:00 in Tehran.
constexpr qint64 kHallStart = 1773124200000;

class HallPageTest : public ::testing::Test
{
protected:
    HallPageTest() : clock(kHallStart)
    {
        m_oldAppData = qgetenv("APPDATA");
        m_hadAppData = qEnvironmentVariableIsSet("APPDATA");
        qputenv("APPDATA", dir.path().toUtf8());
        store = BraxStore::open(QStringLiteral("hall-pages"));
    }

    ~HallPageTest() override
    {
        // Pages go before the controller they read.
        qDeleteAll(host.window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
        if (m_floor) {
            m_floor->dispose();
            m_floor.reset();
        }
        store->close();
        if (m_hadAppData)
            qputenv("APPDATA", m_oldAppData);
        else
            qunsetenv("APPDATA");
    }

    void SetUp() override { host.show(); }

    // The controller over the store, made on first use (after seeding).
    FloorController &floor()
    {
        if (!m_floor)
            m_floor = std::make_unique<FloorController>(*store);
        return *m_floor;
    }

    qint64 hourly(const QString &name = QStringLiteral("ساعتی"), qint64 rate = 60000, qint64 round = 15,
                  const ControllerRates &rates = {})
    {
        StoreTariffFields f;
        f.controllerRates = rates;
        return store->saveTariff(name, TariffMode::hourly, rate, round, f);
    }

    Tariff tariffOf(qint64 id)
    {
        for (const Tariff &t : store->tariffs()) {
            if (t.id == id)
                return t;
        }
        ADD_FAILURE() << "no tariff " << id;
        return {};
    }

    qint64 device(const QString &name, DeviceKind kind = DeviceKind::pc, std::optional<qint64> group = std::nullopt)
    {
        return store->saveDevice(name, kind, group);
    }

    // A session on the device that has played the given seconds by now.
    qint64 session(qint64 deviceId, qint64 playedSeconds, std::optional<qint64> limitMinutes = std::nullopt,
                   const QString &customer = QString())
    {
        StoreStartSessionFields f;
        f.now = clock.now().addSecs(-playedSeconds);
        if (!customer.isEmpty())
            f.customer = customer;
        return store->startSession(std::nullopt, deviceId, limitMinutes, store->tariffs().front(), f);
    }

    // Moves the clock and lets the controller tick.
    void advance(qint64 seconds)
    {
        clock.advanceSeconds(seconds);
        floor().tick();
    }

    // The message of the toast on screen, or "" without one.
    static QString toastText()
    {
        ToastView *view = Toast::current();
        return view ? view->message() : QString();
    }

    // Runs the event loop until pred holds or ms have passed; answers pred.
    template <typename Pred>
    static bool waitFor(Pred pred, int ms = 2000)
    {
        return waitUntil(pred, ms);
    }

    // The dialog on top (the last one opened that is still open), or null.
    AppDialog *dialog() const
    {
        AppDialog *top = nullptr;
        for (AppDialog *d : host.window.findChildren<AppDialog *>()) {
            if (d->isVisible() && !d->isClosing())
                top = d;
        }
        return top;
    }

    // Clicks the child of `in` with that object name.
    static void press(QWidget *in, const char *name)
    {
        ASSERT_TRUE(in);
        click(in->findChild<QWidget *>(QString::fromLatin1(name)));
    }

    static void click(QWidget *w, QPoint at = QPoint(-1, -1))
    {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, at == QPoint(-1, -1) ? w->rect().center() : at);
    }

    // Types text key by key (any script) into w.
    static void type(QWidget *w, const QString &text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
        }
    }

    QTemporaryDir dir;
    TestClock clock;
    std::unique_ptr<BraxStore> store;
    KitHost host{ThemeId::braxDark, QSize(1280, 800)};

private:
    std::unique_ptr<FloorController> m_floor;
    QByteArray m_oldAppData;
    bool m_hadAppData = false;
};

// The regions of the paints a widget receives.
class PaintLog : public QObject
{
public:
    explicit PaintLog(QWidget *widget) { widget->installEventFilter(this); }

    std::vector<QRegion> regions;

    QRegion all() const
    {
        QRegion r;
        for (const QRegion &one : regions)
            r += one;
        return r;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent *>(event)->region());
        return false;
    }
};
