#include "core/site_accounts.h"

#include "core/floor_controller.h"
#include "core/live_sync.h"
#include "tests/core/cloud_fixture.h"

#include <QElapsedTimer>

namespace {

using json = nlohmann::json;

const QString accountPath = QStringLiteral("/brax/customer-account");

class SiteAccountsTest : public CloudTest
{
protected:
    void SetUp() override
    {
        // The base goes first: the store, client, preferences and session used below come from it.
        CloudTest::SetUp();
        floor = std::make_unique<FloorController>(*store);
        // The timings are far longer than a test lasts, so the requests come from the tests' own
        // flush calls and not from a timer.
        live = std::make_unique<LiveSync>(*api, *floor, gamenetId, QStringLiteral("id"), *prefs, *session, nullptr,
                                          LiveSyncTimings{3600000, 3600000, 3600000, 3600000, 3600000});
    }

    void TearDown() override
    {
        // LiveSync was built on the floor controller, so it is shut down first. One test has
        // already disposed of it by now, so dispose has to bear a second call.
        live->dispose();
        live.reset();
        floor->dispose();
        floor.reset();
    }

    bool queue(const char *name, const QString &phone, std::optional<QString> nid = std::nullopt)
    {
        return enqueuePendingAccount(*store, u(name), nid, phone);
    }

    void flush()
    {
        // The callback has to come even when nothing is sent, as during a retry pause or when
        // signed out; otherwise this wait would fail.
        bool done = false;
        live->flushPendingAccounts([&] { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done; }));
    }

    // Reads the stored queue afresh, so it shows what a later start would find.
    QStringList phones()
    {
        QStringList out;
        for (const PendingAccount &a : loadPendingAccounts(*store))
            out << a.phone;
        return out;
    }

    QStringList sentPhones()
    {
        QStringList out;
        for (const json &body : standin.customerAccounts())
            out << QString::fromStdString(body["phone"].get<std::string>());
        return out;
    }

    std::unique_ptr<FloorController> floor;
    std::unique_ptr<LiveSync> live;
};

TEST_F(SiteAccountsTest, OnlyMobileNumbersAreQueuedInOneForm)
{
    struct Case
    {
        const char *typed;
        const char *queued; // "" for nothing
    };
    // The +98 and 0098 prefixes, a missing leading zero, Persian digits and spaces all lead to the
    // same 09 form, so one customer cannot be queued twice under two spellings. A landline, a
    // foreign number and an empty one are refused.
    const Case cases[] = {
        {"09121234567", "09121234567"},
        {"+989121234567", "09121234567"},
        {"00989121234567", "09121234567"},
        {"9121234567", "09121234567"},
        {"۰۹۱۲ ۱۲۳ ۴۵۶۷", "09121234567"},
        {"02188776655", ""},
        {"+441234567890", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        store->setMeta(pendingAccountsKey, QStringLiteral("[]"));
        EXPECT_EQ(queue("مینا", QString::fromUtf8(c.typed)), *c.queued != '\0');
        EXPECT_EQ(phones(), *c.queued ? QStringList{QString::fromLatin1(c.queued)} : QStringList{});
    }
    // A name of blanks is refused even with a good number.
    EXPECT_FALSE(queue("   ", QStringLiteral("09121234567")));
}

TEST_F(SiteAccountsTest, ANumberQueuedAgainMovesToTheEndWithTheNewName)
{
    ASSERT_TRUE(queue("اول", QStringLiteral("09121111111"), QStringLiteral("0012345679")));
    ASSERT_TRUE(queue("دوم", QStringLiteral("09122222222")));
    clock.advanceSeconds(60);
    // The number is typed in another form and still matches the first entry. That entry had a
    // national id and this one has none, so the checks below show that the entry is replaced as a
    // whole, not merged.
    ASSERT_TRUE(queue("  اول تازه ", QStringLiteral("+989121111111")));
    const std::vector<PendingAccount> list = loadPendingAccounts(*store);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name, u("اول تازه"));
    EXPECT_EQ(list[1].at, clock.now());
    EXPECT_FALSE(list[1].nid);
    // Pins the stored text itself: the key order, the time in milliseconds, and no nid key when
    // there is none. The untouched entry keeps its time from before the 60 s step, hence the 60000
    // taken off.
    EXPECT_EQ(store->getMeta(pendingAccountsKey)->toStdString(),
              R"([{"name":"دوم","phone":"09122222222","at":)" + std::to_string(clock.ms() - 60000) +
                  R"(},{"name":"اول تازه","phone":"09121111111","at":)" + std::to_string(clock.ms()) + "}]");
}

TEST_F(SiteAccountsTest, StoredQueueIsReadLeniently)
{
    struct Case
    {
        const char *stored;
        QStringList phones;
    };
    // Text that is no JSON array gives an empty queue, but inside an array a bad entry is skipped
    // alone: a time given as text, a missing phone, a bare number. An empty nid does not spoil its
    // entry and reads as none. For times, 8640000000000000 is still accepted, while one step past
    // that size below zero is not.
    const Case cases[] = {
        {"not json", {}},
        {R"({"name":"a","phone":"09121111111","at":1})", {}},
        {R"([{"name":"a","phone":"09121111111","at":"1"},{"name":"b","at":1},)"
         R"({"name":"c","phone":"09123333333","at":1,"nid":""},5])",
         {"09123333333"}},
        // Times no date holds, one of them past 64 bits.
        {R"([{"name":"a","phone":"09121111111","at":9223372036854775807},)"
         R"({"name":"b","phone":"09122222222","at":18446744073709551615},)"
         R"({"name":"c","phone":"09123333333","at":-8640000000000001},)"
         R"({"name":"d","phone":"09124444444","at":8640000000000000}])",
         {"09124444444"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        store->setMeta(pendingAccountsKey, QString::fromUtf8(c.stored));
        EXPECT_EQ(phones(), c.phones);
    }
    store->setMeta(pendingAccountsKey, QString::fromUtf8(cases[2].stored));
    EXPECT_FALSE(loadPendingAccounts(*store)[0].nid);
    // The next write keeps only the readable entries.
    ASSERT_TRUE(queue("د", QStringLiteral("09124444444")));
    EXPECT_EQ(phones(), (QStringList{QStringLiteral("09123333333"), QStringLiteral("09124444444")}));
}

TEST_F(SiteAccountsTest, FlushSendsInOrderAndStopsAtAFailure)
{
    ASSERT_TRUE(queue("الف", QStringLiteral("09121111111"), QStringLiteral("0012345679")));
    ASSERT_TRUE(queue("ب", QStringLiteral("09122222222")));
    ASSERT_TRUE(queue("پ", QStringLiteral("09123333333")));
    // The scripted answers are used in turn: the first entry is taken, the second fails, and the
    // third must not be tried, which makes two requests.
    standin.http().script("POST", accountPath, HttpResponse::json(201, {}));
    standin.http().script("POST", accountPath, HttpResponse::json(500, {}));
    flush();
    EXPECT_EQ(requests("POST", "/brax/customer-account"), 2);
    EXPECT_EQ(phones(), (QStringList{QStringLiteral("09122222222"), QStringLiteral("09123333333")}));
    EXPECT_EQ(live->accountsRetryAt(), clock.now().addSecs(300));
    const json first = standin.http().log().front().second.json();
    EXPECT_EQ(first, json({{"gamenetId", gamenetId.toStdString()}, {"name", "الف"}, {"phone", "09121111111"},
                           {"nationalId", "0012345679"}}));

    // The pause is 300 s. After 299 s a flush sends nothing; one second later it is due, so the
    // limit itself counts as over.
    clock.advanceSeconds(299);
    flush();
    EXPECT_EQ(requests("POST", "/brax/customer-account"), 2);
    clock.advanceSeconds(1);
    flush();
    EXPECT_TRUE(phones().isEmpty());
    EXPECT_EQ(sentPhones(), (QStringList{QStringLiteral("09122222222"), QStringLiteral("09123333333")}));
    EXPECT_FALSE(standin.customerAccounts()[0].contains("nationalId"));
}

TEST_F(SiteAccountsTest, RefusedEntriesAreDroppedAndTheFlushGoesOn)
{
    for (const int status : {400, 404}) {
        SCOPED_TRACE(status);
        ASSERT_TRUE(queue("الف", QStringLiteral("09121111111")));
        ASSERT_TRUE(queue("ب", QStringLiteral("09122222222")));
        // Only the first entry is refused. A 400 or 404 would come back on each retry, so the
        // entry is dropped, and the second goes out in the same flush.
        standin.http().script("POST", accountPath, HttpResponse::json(status, {{"message", "x"}}));
        flush();
        EXPECT_TRUE(phones().isEmpty());
        // The epoch stands for no pause: a refusal does not hold up later flushes.
        EXPECT_EQ(live->accountsRetryAt(), QDateTime::fromMSecsSinceEpoch(0));
    }
}

TEST_F(SiteAccountsTest, EntriesOlderThanSevenDaysAreDroppedUnsent)
{
    ASSERT_TRUE(queue("کهنه", QStringLiteral("09121111111")));
    clock.advanceMs(1000);
    ASSERT_TRUE(queue("مرز", QStringLiteral("09122222222")));
    // The first entry is now 1000 ms past the maximum age and is dropped. The second is exactly at
    // it and is still sent.
    clock.advanceMs(pendingAccountMaxAgeMs);
    flush();
    EXPECT_EQ(sentPhones(), QStringList{QStringLiteral("09122222222")});
    EXPECT_TRUE(phones().isEmpty());
}

TEST_F(SiteAccountsTest, SignedOutLeavesTheQueueWithoutAPause)
{
    ASSERT_TRUE(queue("الف", QStringLiteral("09121111111")));
    signOut();
    flush();
    EXPECT_EQ(phones(), QStringList{QStringLiteral("09121111111")});
    // Being signed out is not a server failure, so no pause is set and the flush right after
    // signing in can send at once.
    EXPECT_EQ(live->accountsRetryAt(), QDateTime::fromMSecsSinceEpoch(0));
    EXPECT_FALSE(live->accountsBusy());
    signIn();
    flush();
    EXPECT_TRUE(phones().isEmpty());
}

// A customer saved while a request waits stays queued; the flush does not
// overlap itself.
TEST_F(SiteAccountsTest, EntriesQueuedDuringAFlushSurvive)
{
    ASSERT_TRUE(queue("الف", QStringLiteral("09121111111")));
    standin.http().setDelay("POST", accountPath, 200);
    bool done = false;
    live->flushPendingAccounts([&] { done = true; });
    ASSERT_TRUE(spinUntil([&] { return requests("POST", "/brax/customer-account") == 1; }));
    ASSERT_TRUE(queue("ب", QStringLiteral("09122222222")));
    EXPECT_TRUE(live->accountsBusy());
    bool second = false;
    live->flushPendingAccounts([&] { second = true; });
    // The second call reports back before it returns, because a flush is already running and it
    // has nothing to do itself.
    EXPECT_TRUE(second);
    ASSERT_TRUE(spinUntil([&] { return done; }));
    // The running flush leaves the new entry for a later one. It removes just what it sent;
    // writing back the list it began with would lose this customer.
    EXPECT_EQ(phones(), QStringList{QStringLiteral("09122222222")});
}

TEST_F(SiteAccountsTest, ALateAnswerAfterCloseTouchesNothing)
{
    ASSERT_TRUE(queue("الف", QStringLiteral("09121111111")));
    standin.http().setDelay("POST", accountPath, 150);
    live->flushPendingAccounts();
    ASSERT_TRUE(spinUntil([&] { return requests("POST", "/brax/customer-account") == 1; }));
    // The server has the request, but its answer is still held back. The wait below outlasts the
    // 150 ms delay, so an answer that still touched the queue would show.
    live->dispose();
    QTest::qWait(350);
    EXPECT_EQ(phones(), QStringList{QStringLiteral("09121111111")});
}

} // namespace

// A flush writes the stored queue once per batch of entries it is done
// with, not once per entry: at most one write per batch interval while it
// runs, and one at its end.
TEST_F(SiteAccountsTest, AFlushWritesTheQueueOncePerBatch)
{
    std::vector<PendingAccount> list;
    // The index is padded to seven digits, so entry 7 gets 09120000007 and the 40 numbers are
    // distinct.
    for (int i = 0; i < 40; ++i)
        list.push_back({QStringLiteral("مشتری %1").arg(i), QStringLiteral("0912%1").arg(i, 7, 10, QLatin1Char('0')),
                        clock.now(), std::nullopt});
    savePendingAccounts(*store, list);
    // Read after the save above, so that only the flush's own writes are counted.
    const quint64 writes = store->tableChanges("meta");
    QElapsedTimer took;
    took.start();
    flush();
    const qint64 elapsed = took.elapsed();
    EXPECT_TRUE(phones().isEmpty());
    EXPECT_EQ(sentPhones().size(), 40);
    // Batches go by real time, so the limit is worked out from the measured run: 2.5 intervals
    // allow 2 + 1 = 3 writes, the last being the one at the end.
    EXPECT_LE(store->tableChanges("meta") - writes, quint64(elapsed / pendingAccountsBatchMs + 1));
}

// A number saved again (a new name) while its old entry is on its way, or
// while an old entry of it waits to be dropped for its age, stays queued
// with the new name: only the entry as it was sent, or found too old,
// leaves the queue.
TEST_F(SiteAccountsTest, ANumberQueuedAnewWhileItsOldEntryIsDoneWithStays)
{
    const QString number = QStringLiteral("09121111111");
    const QString other = QStringLiteral("09122222222");
    struct Case
    {
        const char *what;
        bool oldEntryTooOld;
    };
    for (const Case c : {Case{"sent", false}, Case{"too old", true}}) {
        SCOPED_TRACE(c.what);
        store->setMeta(pendingAccountsKey, QStringLiteral("[]"));
        const int sentBefore = requests("POST", "/brax/customer-account");
        // The other number first: the run waits for it before it reaches ours.
        ASSERT_TRUE(queue("دیگری", other));
        // The clock goes back to give this entry a time 60 s past the maximum age, then forward
        // again, so the other entry stays fresh.
        if (c.oldEntryTooOld)
            clock.advanceMs(-pendingAccountMaxAgeMs - 60000);
        ASSERT_TRUE(queue("نام قدیم", number));
        if (c.oldEntryTooOld)
            clock.advanceMs(pendingAccountMaxAgeMs + 60000);
        standin.http().setDelay("POST", accountPath, 200);
        bool done = false;
        live->flushPendingAccounts([&] { done = true; });
        // When the old entry is sent, the second request is ours, on its way. When it is too old
        // it is never posted, so the only request is the other number's. Either way the new name
        // is queued before the run has finished.
        const int sent = c.oldEntryTooOld ? 1 : 2;
        ASSERT_TRUE(spinUntil([&] { return requests("POST", "/brax/customer-account") == sentBefore + sent; }));
        // One second later, the new entry differs from the old one in its time as well as in its
        // name.
        clock.advanceSeconds(1);
        ASSERT_TRUE(queue("نام تازه", number));
        ASSERT_TRUE(spinUntil([&] { return done; }));
        const std::vector<PendingAccount> left = loadPendingAccounts(*store);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].phone, number);
        EXPECT_EQ(left[0].name, u("نام تازه"));
    }
}
