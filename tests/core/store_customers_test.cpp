/*
 * Checks everything the store does with customers: saving, listing and searching, archiving with
 * their face data, the balance and its wallet moves, and links to site accounts. A save trims the
 * input, turns the national id into ASCII digits, checks it in a fixed order, writes the row and
 * then calls onCustomerSaved if a new phone was stored. A change of balance is written together
 * with a wallet move, and with a payment when money was taken. Archiving keeps the row but frees
 * its phone, national id and site account for another customer. Refused or failed calls must leave
 * no trace, which is checked with database dumps and a counter on the hook.
 */
#include "commerce_fixture.h"

#include "core/sql_error.h"
#include "features/common/text_format.h"

namespace {

using Customers = CommerceTest;

// The arguments of one onCustomerSaved call. They are copied, because the hook receives references
// that need not outlive the call.
struct HookCall
{
    QString name;
    QString phone;
    std::optional<QString> nationalId;
};

// Keeps the order of the list, so comparing names also checks the sorting.
std::vector<QString> namesOf(const std::vector<Customer> &list)
{
    std::vector<QString> names;
    for (const Customer &c : list)
        names.push_back(c.name);
    return names;
}

} // namespace

// ---- saving ----

TEST_F(Customers, SaveStoresTrimmedValuesAndTheNationalIdAsAsciiDigits)
{
    // The national id loses its dashes and its Persian digits become ASCII: 1234567891. The phone
    // is just trimmed; one in Persian digits is refused, as SaveRefusals shows.
    const qint64 id = store->saveCustomer(u8("  علی رضایی "), u8("۱۲۳-۴۵۶۷۸۹-۱"), u8(" +989121234567 "), std::nullopt,
                                          u8("  مشتری ثابت "));
    const std::optional<Customer> c = store->customer(id);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, u8("علی رضایی"));
    EXPECT_EQ(c->phone, QStringLiteral("+989121234567"));
    EXPECT_EQ(c->nationalId, QStringLiteral("1234567891"));
    EXPECT_EQ(c->note, u8("مشتری ثابت"));
    EXPECT_EQ(c->balance, 0);
    EXPECT_EQ(db().queryOne("SELECT created_at FROM customers WHERE id = ?", {id})->integer(0), clock.ms());

    // Blank phone, national id and note are stored as none.
    const qint64 bare = store->saveCustomer(u8("سارا"), u8("  "), u8(" "), std::nullopt, u8("  "));
    const Customer b = *store->customer(bare);
    EXPECT_FALSE(b.phone);
    EXPECT_FALSE(b.nationalId);
    EXPECT_FALSE(b.note);
}

TEST_F(Customers, EditingKeepsBalanceAndMayKeepItsOwnPhoneAndNationalId)
{
    const qint64 id = addCustomer("علی", "09121234567", "1234567891");
    giveBalance(id, 5000);
    // With an id given, the save edits that row and answers the same id. The search for another
    // owner of the phone and the national id has to leave this row out, or no customer could be
    // saved again unchanged.
    EXPECT_EQ(store->saveCustomer(u8("علی ب"), u8("1234567891"), u8("09121234567"), id), id);
    const Customer c = *store->customer(id);
    EXPECT_EQ(c.name, u8("علی ب"));
    EXPECT_EQ(c.balance, 5000);
    EXPECT_EQ(count("customers"), 1);
}

TEST_F(Customers, SaveRefusals)
{
    const qint64 taken = addCustomer("مریم", "09120000001", "1234567891");
    struct Case
    {
        const char *label;
        const char *name;
        const char *nationalId;
        const char *phone;
        // None for a new customer, otherwise the row to edit.
        std::optional<qint64> id;
        QString message;
    };
    // Entries with two faults fix the order of the checks. "12" in both fields is reported as a
    // bad phone, so the phone's form is checked first; with both values taken, the owner of the
    // national id is named first. Ten equal digits have the right length and even satisfy the
    // public check digit rule: 2 x 54 = 108, 108 mod 11 = 9, 11 - 9 = 2. They therefore need a
    // refusal of their own.
    const std::vector<Case> cases = {
        {"blank name", "   ", "", "", std::nullopt, u8("نام مشتری را وارد کن")},
        {"short phone", "رضا", "", "123456", std::nullopt, u8("شمارهٔ تلفن معتبر نیست")},
        {"long phone", "رضا", "", "1234567890123456", std::nullopt, u8("شمارهٔ تلفن معتبر نیست")},
        {"phone with a dash", "رضا", "", "0912-123456", std::nullopt, u8("شمارهٔ تلفن معتبر نیست")},
        {"phone in Persian digits", "رضا", "", "۰۹۱۲۱۲۳۴۵۶۷", std::nullopt, u8("شمارهٔ تلفن معتبر نیست")},
        {"phone checked before national id", "رضا", "12", "12", std::nullopt, u8("شمارهٔ تلفن معتبر نیست")},
        {"short national id", "رضا", "12345", "", std::nullopt, u8("کد ملی معتبر نیست؛ ۱۰ رقم را درست وارد کن")},
        {"national id without digits", "رضا", "abc", "", std::nullopt,
         u8("کد ملی معتبر نیست؛ ۱۰ رقم را درست وارد کن")},
        {"ten equal digits", "رضا", "2222222222", "", std::nullopt, u8("کد ملی معتبر نیست؛ ۱۰ رقم را درست وارد کن")},
        {"national id of another", "رضا", "۱۲۳۴۵۶۷۸۹۱", "", std::nullopt, u8("این کد ملی برای «مریم» ثبت شده")},
        {"phone of another", "رضا", "", "09120000001", std::nullopt, u8("این شماره برای «مریم» ثبت شده")},
        {"national id checked before phone", "رضا", "1234567891", "09120000001", std::nullopt,
         u8("این کد ملی برای «مریم» ثبت شده")},
        {"customer that is not there", "رضا", "", "", taken + 100, u8("مشتری پیدا نشد")},
    };
    // Counts hook calls over the whole table: a refused save must not announce a customer.
    int hookCalls = 0;
    store->onCustomerSaved = [&](const QString &, const QString &, const std::optional<QString> &) { ++hookCalls; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        expectRefused([&] { store->saveCustomer(u8(c.name), u8(c.nationalId), u8(c.phone), c.id); }, c.message);
    }
    EXPECT_EQ(hookCalls, 0);
}

TEST_F(Customers, PhoneAndNationalIdOfAnArchivedCustomerCanBeReused)
{
    const qint64 old = addCustomer("قدیمی", "09120000001", "1234567891");
    // Archiving takes the row out of the uniqueness checks, so the next save may use the same
    // phone and national id while the old row still holds them.
    store->archiveCustomer(old);
    const qint64 fresh = addCustomer("جدید", "09120000001", "1234567891");
    EXPECT_NE(fresh, old);
    EXPECT_EQ(store->customer(fresh)->phone, QStringLiteral("09120000001"));
}

TEST_F(Customers, SavedHookRunsWhenANewPhoneIsStored)
{
    std::vector<HookCall> calls;
    store->onCustomerSaved = [&](const QString &name, const QString &phone, const std::optional<QString> &nid) {
        // The row is written before the hook runs.
        EXPECT_EQ(db().queryOne("SELECT COUNT(*) n FROM customers WHERE phone = ?", {phone})->integer("n"), 1);
        calls.push_back({name, phone, nid});
    };

    // A new customer with a phone is the plain case for the hook. It gets the values as they were
    // stored.
    const qint64 withPhone = store->saveCustomer(u8("علی"), u8("1234567891"), u8("09121111111"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, u8("علی"));
    EXPECT_EQ(calls[0].phone, QStringLiteral("09121111111"));
    EXPECT_EQ(calls[0].nationalId, QStringLiteral("1234567891"));

    const qint64 noPhone = addCustomer("سارا");
    // The phone is the one already stored and just the note is new, so the hook stays silent. The
    // customer added on the line before has no phone and does not trigger it either.
    store->saveCustomer(u8("علی"), u8("1234567891"), u8("09121111111"), withPhone, u8("یادداشت"));
    EXPECT_EQ(calls.size(), 1u) << "no new customer without phone, no unchanged phone";

    // A changed phone counts as new. The empty national id clears the stored one, so the hook
    // receives none.
    store->saveCustomer(u8("علی"), u8(""), u8("09122222222"), withPhone);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].phone, QStringLiteral("09122222222"));
    EXPECT_FALSE(calls[1].nationalId);

    // A phone added to a customer that had none counts as new too.
    store->saveCustomer(u8("سارا"), u8(""), u8("09123333333"), noPhone);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].name, u8("سارا"));

    // Removing the phone queues nothing.
    store->saveCustomer(u8("سارا"), u8(""), u8(""), noPhone);
    EXPECT_EQ(calls.size(), 3u);
}

// ---- list and search ----

TEST_F(Customers, ListAndSearch)
{
    addCustomer("زهرا", "09121111111");
    addCustomer("احمد", "09352222222", "1234567891");
    // The odd names hold the characters that LIKE treats as wildcards, and the backslash often
    // used to escape them.
    addCustomer("50% تخفیف");
    addCustomer("a_b");
    addCustomer("axb");
    addCustomer("z\\y");
    const qint64 gone = addCustomer("احمد قدیمی");
    store->archiveCustomer(gone);

    // Digits and Latin letters have lower code points than Persian letters, so those names come
    // first. a_b stands before axb because the underscore is 0x5F and x is 0x78.
    EXPECT_EQ(namesOf(store->customers()),
              (std::vector<QString>{u8("50% تخفیف"), u8("a_b"), u8("axb"), u8("z\\y"), u8("احمد"), u8("زهرا")}));

    struct Case
    {
        const char *query;
        std::vector<QString> names;
    };
    // One query is matched against name, phone and national id, anywhere inside them: 5678 lies in
    // the middle of 1234567891. The query is trimmed first. "a_" would also find axb if the
    // underscore kept its wildcard meaning.
    const std::vector<Case> cases = {
        {"  ", {u8("50% تخفیف"), u8("a_b"), u8("axb"), u8("z\\y"), u8("احمد"), u8("زهرا")}},
        {"احم", {u8("احمد")}},
        {" 0935 ", {u8("احمد")}},
        {"۰۹۱۲", {u8("زهرا")}},     // Persian digits find the stored ASCII phone
        {"٥٦٧٨", {u8("احمد")}},      // Arabic-Indic digits find the national id
        {"%", {u8("50% تخفیف")}},   // a wildcard character matches itself
        {"_", {u8("a_b")}},
        {"a_", {u8("a_b")}},
        {"\\", {u8("z\\y")}},
        {"قدیمی", {}},               // archived customers are not listed
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(namesOf(store->customers(u8(c.query))), c.names);
    }
}

// The list keeps the order of a plain sort by name in the database (binary
// text: code points, so letter case, Arabic and Persian letters and digits
// and characters past U+FFFF each stand apart), equal names by id, however
// the database reads it.
TEST_F(Customers, ListOrderIsTheNamesCodePointsThenId)
{
    // The number beside each name is the id it gets, since the table is empty and the rows go in
    // one by one.
    const char *inserted[] = {
        "علی",                 // 1: Persian yeh
        "\xF0\x9F\x8E\xAE gamer", // 2: U+1F3AE, after U+FB00 though UTF-16 puts it before
        "ali",                 // 3
        "\xEF\xAC\x80 ff",       // 4: U+FB00
        "Ali",                 // 5
        "ك",                   // 6: Arabic kaf
        "علی",                 // 7
        "ALI",                 // 8
        "۱۲",                  // 9: Persian digits
        "آرش",                 // 10
        "Ali",                 // 11
        "ک",                   // 12: Persian kaf
        "12",                  // 13
        "علي",                 // 14: Arabic yeh
        "\xE2\x80\x8Cنیم",       // 15: begins with U+200C
        "ابراهیم",             // 16
        "آ",                   // 17: archived
    };
    // Written directly to the table, so that no step of saveCustomer can touch the names.
    for (const char *name : inserted)
        db().exec("INSERT INTO customers(name, created_at) VALUES(?, 1)", {u8(name)});
    db().exec("UPDATE customers SET archived = 1 WHERE id = 17");

    // Worked out by hand from the code points. Arabic yeh is U+064A and Persian yeh U+06CC, so 14
    // comes before 1 and 7, which are equal and fall back to the id. The emoji of 2 comes last
    // because U+1F3AE is above U+FB00, although its first UTF-16 unit is lower.
    const std::vector<qint64> expected = {13, 8, 5, 11, 3, 10, 16, 14, 1, 7, 6, 12, 9, 15, 4, 2};
    std::vector<qint64> ids;
    std::vector<QString> names;
    for (const Customer &c : store->customers()) {
        ids.push_back(c.id);
        names.push_back(c.name);
    }
    EXPECT_EQ(ids, expected);
    std::vector<QString> sorted;
    // NOT INDEXED makes SQLite read the table itself and sort, so this order does not depend on an
    // index the list may use.
    for (const SqlRow &row : db().query("SELECT name FROM customers NOT INDEXED WHERE archived = 0 ORDER BY name"))
        sorted.push_back(row.text("name"));
    EXPECT_EQ(names, sorted);

    std::vector<qint64> found;
    for (const Customer &c : store->customers(QStringLiteral("al")))
        found.push_back(c.id);
    // The search ignores the case of Latin letters, but what it finds keeps the order of the full
    // list.
    EXPECT_EQ(found, (std::vector<qint64>{8, 5, 11, 3}));
}

// Rows read again after any change of their stored values come back as read
// afresh, whoever changed them; unchanged rows come back the same.
TEST_F(Customers, ListReadAgainFollowsEveryChangeOfARow)
{
    addCustomer("علی", "09121111111", "1234567891"); // 1
    addCustomer("بهار", "09122222222");               // 2
    addCustomer("Ali");                                // 3
    // Gives row 2 a note and a balance, so that later cases have something to remove or to change
    // in type.
    db().exec("UPDATE customers SET note = 'ثابت', balance = 5000 WHERE id = 2");
    struct Case
    {
        const char *what;
        const char *sql;
    };
    // The cases build on each other, as no change is taken back. Several are easy to miss when
    // rows are compared quickly: a name of equal length, two phones that trade places, and a value
    // whose storage type changes. After the swap row 2 holds 09121111111, which the search at the
    // end counts on.
    const Case cases[] = {
        {"nothing", "SELECT 1"},
        {"a balance", "UPDATE customers SET balance = -20 WHERE id = 1"},
        {"a name of the same length", "UPDATE customers SET name = 'Alj' WHERE id = 3"},
        {"a note gone", "UPDATE customers SET note = NULL WHERE id = 2"},
        {"a phone moved between rows", "UPDATE customers SET phone = CASE id WHEN 1 THEN '09122222222'"
                                       " ELSE '09121111111' END WHERE id IN (1, 2)"},
        {"a real where an integer was", "UPDATE customers SET balance = 70.5 WHERE id = 2"},
        {"a blob where a text was", "UPDATE customers SET national_id = X'31' WHERE id = 1"},
        {"an empty note", "UPDATE customers SET note = '' WHERE id = 3"},
        {"archived", "UPDATE customers SET archived = 1 WHERE id = 1"},
        {"back", "UPDATE customers SET archived = 0 WHERE id = 1"},
        {"a new one", "INSERT INTO customers(name, created_at) VALUES('آرش', 1)"},
    };
    // Builds the expected list the slow way: the ids come straight from the database in list
    // order, and each customer is then read by id.
    const auto afresh = [&] {
        std::vector<Customer> list;
        for (const SqlRow &row : db().query("SELECT id FROM customers WHERE archived = 0 ORDER BY name, id"))
            list.push_back(*store->customer(row.integer("id")));
        return list;
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        db().execBatch(k.sql);
        // Compares whole customers, so a single field that was not refreshed fails the case named
        // in the trace.
        EXPECT_EQ(store->customers(), afresh());
    }
    // A search reads the same rows.
    EXPECT_EQ(store->customers(QStringLiteral("0912111")), (std::vector<Customer>{*store->customer(2)}));
}

// ---- archiving and face data ----

TEST_F(Customers, ArchiveRefusals)
{
    const qint64 credit = addCustomer("طلبکار");
    // The smallest credit and the smallest debt: any balance other than zero blocks archiving.
    giveBalance(credit, 1);
    const qint64 debt = addCustomer("بدهکار");
    giveBalance(debt, -1);
    const qint64 playing = addCustomer("در حال بازی");
    addSession(addDevice(QStringLiteral("PC 1")), "active", playing);
    // A paused session is still open and blocks archiving just as an active one does.
    const qint64 pausing = addCustomer("متوقف");
    addSession(addDevice(QStringLiteral("PC 2")), "paused", pausing);

    const struct
    {
        qint64 id;
        QString message;
    } cases[] = {
        {credit, u8("«طلبکار» اعتبار یا بدهی دارد؛ اول حسابش را صفر کن")},
        {debt, u8("«بدهکار» اعتبار یا بدهی دارد؛ اول حسابش را صفر کن")},
        {playing, u8("این مشتری نشست باز دارد")},
        {pausing, u8("این مشتری نشست باز دارد")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        expectRefused([&] { store->archiveCustomer(c.id); }, c.message);
    }
}

TEST_F(Customers, ArchiveRemovesFaceDataAndLogsItOnce)
{
    const qint64 withFace = addCustomer("با چهره");
    const qint64 withoutFace = addCustomer("بی چهره");
    // Has a face template but is not archived, to show that the removal is limited to one
    // customer.
    const qint64 other = addCustomer("دیگری");
    const qint64 device = addDevice();
    // A finished session must not stand in the way of archiving.
    closeSessionRow(addSession(device, "active", withFace));
    for (const qint64 id : {withFace, other})
        db().exec("INSERT INTO face_templates(customer_id, template, consent_at, consent_version, created_at)"
                  " VALUES(?, ?, 1, 1, 1)",
                  {id, SqlValue::blob(QByteArray("face"))});
    // Moves the clock past the setup, so the time in the log can only be that of the archiving.
    clock.advanceSeconds(60);

    store->archiveCustomer(withFace);
    store->archiveCustomer(withoutFace);
    EXPECT_EQ(count("customers", "archived = 1"), 2);
    // The template left over belongs to the customer who was not archived.
    EXPECT_EQ(count("face_templates"), 1);
    const std::vector<SqlRow> log = db().query("SELECT customer_id, kind, at FROM face_log");
    // One entry for two archived customers: the one without a template has nothing deleted, so
    // nothing is logged.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].integer("customer_id"), withFace);
    EXPECT_EQ(log[0].text("kind"), QStringLiteral("delete"));
    EXPECT_EQ(log[0].integer("at"), clock.ms());

    // Archived customers are still found by id, and an unknown id does nothing.
    EXPECT_TRUE(store->customer(withFace));
    const QString before = dump();
    store->archiveCustomer(other + 100);
    EXPECT_EQ(dump(), before);
}

TEST_F(Customers, ArchiveIsUndoneWhenTheFaceRemovalFails)
{
    const qint64 id = addCustomer("علی");
    db().exec("INSERT INTO face_templates(customer_id, template, consent_at, consent_version, created_at)"
              " VALUES(?, ?, 1, 1, 1)",
              {id, SqlValue::blob(QByteArray("face"))});
    // The trigger makes writing the log entry fail, a step that belongs to removing the face data.
    // The archived flag and the deleted template then have to be rolled back together, or the
    // customer would be left half archived.
    db().execBatch("CREATE TRIGGER no_log BEFORE INSERT ON face_log BEGIN SELECT RAISE(ABORT, 'log broken'); END");
    const QString before = dump();
    EXPECT_THROW(store->archiveCustomer(id), SqlError);
    EXPECT_EQ(dump(), before);
    // The customer must still be offered in the list, not just be present in the table.
    EXPECT_EQ(store->customers().size(), 1u);
}

TEST_F(Customers, RemoveFaceDataWithoutATemplateWritesNothing)
{
    const qint64 id = addCustomer("علی");
    const QString before = dump();
    // Without a template the call must not leave a log entry about a deletion that did not happen.
    store->removeFaceData(id);
    EXPECT_EQ(dump(), before);
}

// ---- balances and wallet ----

TEST_F(Customers, BalanceTotalsCountActiveCustomersOnly)
{
    EXPECT_EQ(store->balanceTotals(), (BalanceTotals{0, 0}));
    giveBalance(addCustomer("الف"), 500);
    giveBalance(addCustomer("ب"), 250);
    giveBalance(addCustomer("پ"), -300);
    giveBalance(addCustomer("ت"), -200);
    const qint64 settled = addCustomer("ث");
    giveBalance(settled, 100);
    // Brought back to zero, because archiving refuses a customer with a balance.
    giveBalance(settled, -100);
    store->archiveCustomer(settled);
    // Credits and debts are added up separately and not set off against each other: 500 + 250 =
    // 750, and 300 + 200 = 500 with the debt given as a positive number.
    EXPECT_EQ(store->balanceTotals(), (BalanceTotals{750, 500}));
    expectInvariants();
}

TEST_F(Customers, TopUpRaisesTheBalanceWithAMoveAndAPayment)
{
    const qint64 id = addCustomer("علی");
    giveBalance(id, -3000);
    // Starting from -3000, a top-up of 5000 first covers the debt and leaves 2000.
    store->topUp(id, 5000, PayMethod::card);
    EXPECT_EQ(store->customer(id)->balance, 2000);
    store->topUp(id, 1000, PayMethod::cash);

    const std::vector<WalletMove> moves = store->walletMoves(id);
    // Three moves, newest first: the two top-ups, then the debt that giveBalance wrote. The note
    // of a top-up names how it was paid.
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[0].delta, 1000);
    EXPECT_EQ(moves[0].kind, QStringLiteral("topup"));
    EXPECT_EQ(moves[0].note, u8("نقد"));
    EXPECT_EQ(moves[1].note, u8("کارت"));
    EXPECT_EQ(moves[1].createdAt, clock.now());
    EXPECT_EQ(moves[2].kind, QStringLiteral("debt_add"));

    const std::vector<SqlRow> pays =
        db().query("SELECT purpose, session_id, sale_id, customer_id, method, amount, created_at FROM payments"
                   " WHERE purpose = 'topup' ORDER BY id");
    ASSERT_EQ(pays.size(), 2u);
    EXPECT_EQ(pays[0].text("method"), QStringLiteral("card"));
    EXPECT_EQ(pays[0].integer("amount"), 5000);
    EXPECT_EQ(pays[0].integer("customer_id"), id);
    // A top-up belongs to neither a session nor a sale, so both references stay empty and the
    // customer is the sole link.
    EXPECT_TRUE(pays[0].isNull("session_id"));
    EXPECT_TRUE(pays[0].isNull("sale_id"));
    EXPECT_EQ(pays[0].integer("created_at"), clock.ms());
    EXPECT_EQ(pays[1].text("method"), QStringLiteral("cash"));
    EXPECT_EQ(store->customer(id)->balance, 3000);
    expectInvariants();
}

// A top-up brings in money from outside, so credit and debt are refused as ways to pay for one.
// Amounts must be above zero, for wallet holds as well.
TEST_F(Customers, TopUpAndHoldRefusals)
{
    const qint64 id = addCustomer("علی");
    const struct
    {
        const char *label;
        std::function<void()> call;
        QString message;
    } cases[] = {
        {"zero", [&] { store->topUp(id, 0, PayMethod::cash); }, u8("مبلغ باید بیشتر از صفر باشد")},
        {"negative", [&] { store->topUp(id, -5, PayMethod::card); }, u8("مبلغ باید بیشتر از صفر باشد")},
        {"credit", [&] { store->topUp(id, 100, PayMethod::credit); }, u8("شارژ فقط با نقد یا کارت ممکن است")},
        {"debt", [&] { store->topUp(id, 100, PayMethod::debt); }, u8("شارژ فقط با نقد یا کارت ممکن است")},
        {"unknown customer", [&] { store->topUp(id + 1, 100, PayMethod::cash); }, u8("مشتری پیدا نشد")},
        {"hold of zero", [&] { store->addWalletHold(id, 0, clock.now()); }, u8("مبلغ باید بیشتر از صفر باشد")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        expectRefused(c.call, c.message);
    }
}

TEST_F(Customers, ABalanceThatWouldOverflowIsRefusedAndStaysWhole)
{
    const qint64 id = addCustomer("علی");
    const qint64 max = std::numeric_limits<qint64>::max();
    // Leaves room for exactly 10 more. Adding 11 would pass the 64-bit limit by one and is refused
    // before anything is written; adding 10 lands on the limit and is fine.
    store->topUp(id, max - 10, PayMethod::cash);
    expectRefused([&] { store->topUp(id, 11, PayMethod::cash); }, u8("مبلغ بیش از حد بزرگ است"));
    store->topUp(id, 10, PayMethod::card);
    EXPECT_EQ(store->customer(id)->balance, max);
    // The first and the last top-up. The refused one left no move behind.
    EXPECT_EQ(store->walletMoves(id).size(), 2u);
}

TEST_F(Customers, WalletMovesAreTheTwentyNewestWithTiesByIdDescending)
{
    const qint64 id = addCustomer("علی");
    for (int i = 1; i <= 25; ++i) {
        // The amount doubles as a running number, so the deltas below show which moves were
        // returned.
        store->topUp(id, i, PayMethod::cash);
        if (i % 2 == 0) // pairs share a time stamp
            clock.advanceSeconds(1);
    }
    const std::vector<WalletMove> moves = store->walletMoves(id);
    ASSERT_EQ(moves.size(), 20u);
    // Expects 25 down to 6. Where two moves share a time, the one with the higher id comes first.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(moves[i].delta, 25 - i);
    EXPECT_TRUE(store->walletMoves(id + 1).empty());
}

TEST_F(Customers, WalletHoldAndRelease)
{
    const qint64 id = addCustomer("علی");
    // Half a minute in the past: hold and release are stored with the time passed in, not with the
    // clock's.
    const QDateTime at = clock.now().addSecs(-30);
    store->addWalletHold(id, 40000, at);
    store->releaseWalletHold(id, 15000, at.addSecs(5));
    const QString before = dump();
    // Releasing zero or less is silently skipped, whereas a hold of zero is refused with a
    // message. A caller can pass on a remainder without checking it first.
    store->releaseWalletHold(id, 0, at);
    store->releaseWalletHold(id, -10, at);
    EXPECT_EQ(dump(), before);

    // 40000 held less 15000 released. The hold counts as balance until it is given back.
    EXPECT_EQ(store->customer(id)->balance, 25000);
    const std::vector<WalletMove> moves = store->walletMoves(id);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].delta, -15000);
    EXPECT_EQ(moves[0].kind, QStringLiteral("wallet_release"));
    EXPECT_EQ(moves[0].note, u8("بازگشت به کیف پول تاورین"));
    EXPECT_EQ(moves[0].createdAt, at.addSecs(5));
    EXPECT_EQ(moves[1].kind, QStringLiteral("wallet_hold"));
    EXPECT_EQ(moves[1].note, u8("کیف پول تاورین"));
    expectInvariants();

    // No customer row: the move is refused by the database and nothing stays.
    const QString unchanged = dump();
    // This comes up as an SqlError and not as a refusal with a message, unlike a top-up for an
    // unknown customer.
    EXPECT_THROW(store->addWalletHold(id + 100, 500, at), SqlError);
    EXPECT_EQ(dump(), unchanged);
}

TEST_F(Customers, BalanceLabelOfACustomer)
{
    Customer c;
    // The label follows the sign: a debt is named as such and its amount shown without the minus,
    // zero reads as settled, and a credit is grouped by thousands.
    c.balance = -500;
    EXPECT_EQ(balanceLabel(c), u8("بدهکار ۵۰۰ تومان"));
    c.balance = 0;
    EXPECT_EQ(balanceLabel(c), u8("تسویه"));
    c.balance = 20000;
    EXPECT_EQ(balanceLabel(c), u8("اعتبار ۲۰٬۰۰۰ تومان"));
}

// ---- site accounts ----

TEST_F(Customers, CustomerForSiteUserFindsLinksOrCreates)
{
    const qint64 byPhone = addCustomer("علی", "09121111111");
    int hookCalls = 0;
    store->onCustomerSaved = [&](const QString &, const QString &, const std::optional<QString> &) { ++hookCalls; };

    // Linked by phone, then found by the site account.
    const Customer linked = store->customerForSiteUser(u8("Ali"), u8(" 09121111111 "), QStringLiteral("u1"));
    EXPECT_EQ(linked.id, byPhone);
    // Linking keeps the name the customer already had; the name from the site is used just for new
    // customers.
    EXPECT_EQ(linked.name, u8("علی"));
    EXPECT_EQ(store->siteUserIdOf(byPhone), QStringLiteral("u1"));
    // The site account is looked up before anything else, so neither the other name nor the
    // missing phone matters here.
    EXPECT_EQ(store->customerForSiteUser(u8("x"), std::nullopt, QStringLiteral("u1")).id, byPhone);

    // A phone already linked to another account: a new customer without a phone.
    const Customer second = store->customerForSiteUser(u8(" رضا "), u8("09121111111"), QStringLiteral("u2"));
    EXPECT_NE(second.id, byPhone);
    EXPECT_EQ(second.name, u8("رضا"));
    // The phone stays with its first owner, since two active customers may not share one. The new
    // customer is created without it instead of being refused.
    EXPECT_FALSE(second.phone);

    // No name: "مشتری"; a valid free phone is kept, an invalid one dropped.
    const Customer third = store->customerForSiteUser(u8("  "), u8("09123333333"), QStringLiteral("u3"));
    EXPECT_EQ(third.name, u8("مشتری"));
    EXPECT_EQ(third.phone, QStringLiteral("09123333333"));
    EXPECT_EQ(third.balance, 0);
    EXPECT_FALSE(third.nationalId);
    // A phone that saveCustomer would refuse is left out here, so that a site user still gets a
    // customer.
    EXPECT_EQ(store->customerForSiteUser(u8("ن"), u8("12"), QStringLiteral("u4")).phone, std::nullopt);

    // None of these paths calls the hook, not even the one that stored a new phone.
    EXPECT_EQ(hookCalls, 0);
    // An id that does not exist and a customer without an account give the same answer.
    EXPECT_EQ(store->siteUserIdOf(third.id + 100), std::nullopt);
    EXPECT_EQ(store->siteUserIdOf(addCustomer("بی حساب")), std::nullopt);
}

TEST_F(Customers, SiteAccountOfAnArchivedCustomerPassesToTheNewCustomer)
{
    const Customer first = store->customerForSiteUser(u8("علی"), u8("09121111111"), QStringLiteral("u1"));
    store->archiveCustomer(first.id);
    // Neither the account nor the phone finds the archived row any more, so a new customer is
    // created and may take over both.
    const Customer again = store->customerForSiteUser(u8("علی"), u8("09121111111"), QStringLiteral("u1"));
    EXPECT_NE(again.id, first.id);
    EXPECT_EQ(again.phone, QStringLiteral("09121111111"));
    EXPECT_EQ(store->siteUserIdOf(again.id), QStringLiteral("u1"));
    // The link was moved and not copied: an account points to one customer, and the next lookup by
    // account finds the new one.
    EXPECT_EQ(store->siteUserIdOf(first.id), std::nullopt);
    EXPECT_EQ(store->customerForSiteUser(u8("x"), std::nullopt, QStringLiteral("u1")).id, again.id);
}
