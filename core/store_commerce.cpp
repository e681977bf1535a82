// Customers and wallet, payment parts, products and stock, session lines, the
// counter sale and the register.

#include "core/store.h"

#include "base/clock.h"
#include "core/cart_figures.h"
#include "core/digits.h"
#include "core/epoch_millis.h"
#include "core/money.h"
#include "core/national_id.h"
#include "core/payment_split.h"
#include "core/register_figures.h"
#include "core/store_row_readers.h"

#include <algorithm>
#include <map>

namespace {

// ---- refusals ----

const QString kNameMissing = QStringLiteral("نام مشتری را وارد کن");
const QString kBadPhone = QStringLiteral("شمارهٔ تلفن معتبر نیست");
const QString kBadNationalId = QStringLiteral("کد ملی معتبر نیست؛ ۱۰ رقم را درست وارد کن");
const QString kCustomerMissing = QStringLiteral("مشتری پیدا نشد");
const QString kAmountNotPositive = QStringLiteral("مبلغ باید بیشتر از صفر باشد");
const QString kTopUpMethod = QStringLiteral("شارژ فقط با نقد یا کارت ممکن است");
const QString kOpenSessionOfCustomer = QStringLiteral("این مشتری نشست باز دارد");

const QString kNegativePart = QStringLiteral("مبلغ پرداخت نمیتواند منفی باشد");
const QString kPartsMismatch = QStringLiteral("جمع پرداختها با مبلغ نهایی نمیخواند");
const QString kNeedCustomer = QStringLiteral("برای پرداخت با اعتبار یا نسیه اول مشتری را انتخاب کن");

const QString kProductNameMissing = QStringLiteral("نام محصول را وارد کن");
const QString kNegativePrice = QStringLiteral("قیمت نمیتواند منفی باشد");
const QString kNegativeMinStock = QStringLiteral("حداقل موجودی نمیتواند منفی باشد");
const QString kProductMissing = QStringLiteral("محصول پیدا نشد");
const QString kZeroDelta = QStringLiteral("مقدار باید غیر از صفر باشد");
const QString kNotTracked = QStringLiteral("برای این محصول انبارداری روشن نیست");

const QString kSessionNotOpen = QStringLiteral("این نشست باز نیست");
const QString kLineMissing = QStringLiteral("این ردیف پیدا نشد");
const QString kSessionFrozen = QStringLiteral("نشست بسته شده و دیگر قابل ویرایش نیست");

const QString kEmptyCart = QStringLiteral("سبد خالی است");
const QString kNegativeDiscount = QStringLiteral("تخفیف نمیتواند منفی باشد");
const QString kQtyNotPositive = QStringLiteral("تعداد باید بیشتر از صفر باشد");
const QString kNegativeCounted = QStringLiteral("مبلغ شمردهشده نمیتواند منفی باشد");

// ---- stored texts ----

const QString kInitialStock = QStringLiteral("موجودی اولیه");
const QString kSoldOnSession = QStringLiteral("فروش در نشست");
const QString kBackFromSession = QStringLiteral("برگشت از نشست");
const QString kCounterSale = QStringLiteral("فروش مستقیم");
const QString kWalletHoldNote = QStringLiteral("کیف پول تاورین");
const QString kWalletReleaseNote = QStringLiteral("بازگشت به کیف پول تاورین");
const QString kDefaultCustomerName = QStringLiteral("مشتری");

QString quoted(const QString &before, const QString &name, const QString &after)
{
    return before + name + after;
}

QString outOfStock(const Product &p)
{
    return QStringLiteral("موجودی «") + p.name + QStringLiteral("» فقط ") + QString::number(p.stock) +
           QStringLiteral(" عدد است");
}

// Blank text and absent text both become an empty optional, which is stored as NULL, so optional
// columns written through here hold no empty strings.
std::optional<QString> trimmedOrNone(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

// "^[0-9+]{7,15}$"
bool isPhone(const QString &text)
{
    // Only ASCII digits and plus signs pass, and a plus may stand anywhere. Spaces, dashes and
    // Persian digits make the number invalid, so callers trim the text first.
    if (text.size() < 7 || text.size() > 15)
        return false;
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || c == u'+'))
            return false;
    }
    return true;
}

// A LIKE pattern that finds text anywhere, with "%", "_" and "\" taken literally
// (used with ESCAPE '\').
QString containsPattern(const QString &text)
{
    // For example, the text 50%_a becomes the pattern %50\%\_a%, which matches that literal text
    // and not "50" followed by anything.
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped.append(u'%');
    for (const QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\')
            escaped.append(u'\\');
        escaped.append(c);
    }
    escaped.append(u'%');
    return escaped;
}

qint64 msOf(const QDateTime &at)
{
    return at.toMSecsSinceEpoch();
}

} // namespace

using namespace store_rows;

// ---- customers and wallet ----

Customer BraxStore::customerOf(const SqlRow &row)
{
    return readCustomer(Named<CustomerColumns>(row));
}

namespace {

// Appends a column's stored value to a row's bytes: its type, then its
// content.
void appendColumn(std::string &bytes, const SqlCursor &row, int column)
{
    // The length in front of the content keeps neighbouring columns apart. Without it the texts
    // "x" and "yTz" would give the same bytes as "xTy" and "z", namely TxTyTz, and a changed row
    // could pass for an unchanged one.
    const auto appendSized = [&](char type, const char *data, std::size_t size) {
        const auto n = static_cast<quint32>(size);
        bytes += type;
        bytes.append(reinterpret_cast<const char *>(&n), sizeof n);
        bytes.append(data, size);
    };
    if (const std::optional<std::string_view> text = row.utf8(column)) {
        appendSized('T', text->data(), text->size());
        return;
    }
    const SqlValue value = row.value(column);
    switch (value.type()) {
    case SqlValue::Type::integer: {
        const qint64 v = value.toInteger();
        appendSized('I', reinterpret_cast<const char *>(&v), sizeof v);
        break;
    }
    case SqlValue::Type::real: {
        const double v = value.toReal();
        appendSized('R', reinterpret_cast<const char *>(&v), sizeof v);
        break;
    }
    case SqlValue::Type::blob: {
        const QByteArray v = value.toBlob();
        appendSized('B', v.constData(), std::size_t(v.size()));
        break;
    }
    default:
        // NULL is the type byte alone, so it differs from an empty text, which is a type byte
        // followed by a length of zero.
        bytes += 'N';
        break;
    }
}

// Kept rows beyond those of the last list read, before they are swept.
constexpr std::size_t kUnseenCustomersKept = 256;

} // namespace

// Returns the customer of a list row, decoding the row only when its stored bytes differ from
// those kept under the same id. Every column of CustomerColumns goes into the comparison, so a
// change in any of them is noticed. m_customerBytes is a buffer reused from row to row and means
// nothing between calls.
Customer BraxStore::customerAt(const SqlCursor &row)
{
    m_customerBytes.clear();
    for (int column = 0; column < CustomerColumns::count; ++column)
        appendColumn(m_customerBytes, row, column);
    const qint64 id = row.integer(CustomerColumns::id);
    auto [it, added] = m_keptCustomers.try_emplace(id);
    KeptCustomer &kept = it->second;
    // Marks the entry as met in the present list read; forgetUnseenCustomers keeps or drops
    // entries by this number.
    kept.seen = m_customerReads;
    if (added || kept.bytes != m_customerBytes) {
        try {
            kept.value = readCustomer(row);
        } catch (...) {
            // If the row cannot be read, the entry goes as well, so neither a default value nor an
            // outdated one stays behind under this id.
            m_keptCustomers.erase(it);
            throw;
        }
        // Set only after the value was read, so the kept bytes describe the value beside them. Set
        // earlier, they could make an outdated value look current.
        kept.bytes = m_customerBytes;
    }
    return kept.value;
}

// Drops the entries that the current list read did not meet. This fits only right after a read of
// the full list; after a search it would throw out all listed customers that the search did not
// match. With 1000 customers listed, customers() calls it once more than 1256 entries are kept.
void BraxStore::forgetUnseenCustomers()
{
    std::erase_if(m_keptCustomers, [this](const auto &kept) { return kept.second.seen != m_customerReads; });
}

std::vector<Customer> BraxStore::customers(const QString &query)
{
    // Names in the binary order of their text (that of code points), equal
    // names by id: the order of the index customers_by_name.
    static const std::string all = selectOf<CustomerColumns>("customers WHERE archived = 0 ORDER BY name, id");
    // ?1 is used three times but bound once, so one pattern is tried on the name, the phone and
    // the national id.
    static const std::string matching = selectOf<CustomerColumns>(
        "customers WHERE archived = 0 AND (name LIKE ?1 ESCAPE '\\'"
        " OR phone LIKE ?1 ESCAPE '\\' OR national_id LIKE ?1 ESCAPE '\\') ORDER BY name, id");
    // Phones are stored with Latin digits, so a search typed with Persian digits has to be
    // converted before it can match them.
    const QString q = toLatinDigits(query).trimmed();
    std::vector<Customer> out;
    // Raised before the rows are read, because customerAt stamps each row with the number of this
    // read.
    ++m_customerReads;
    const auto add = [&](const SqlCursor &row) { out.push_back(customerAt(row)); };
    if (q.isEmpty()) {
        db().each(all, {}, add);
        // Rows no longer listed (archived, or gone) are not kept for long.
        if (m_keptCustomers.size() > out.size() + kUnseenCustomersKept)
            forgetUnseenCustomers();
    } else {
        db().each(matching, {containsPattern(q)}, add);
    }
    return out;
}

// Finds archived customers too; a caller that wants only active ones must check for itself or use
// activeCustomers. It reads the row afresh and leaves the entries kept for the lists alone.
std::optional<Customer> BraxStore::customer(qint64 id)
{
    static const std::string sql = selectOf<CustomerColumns>("customers WHERE id = ?");
    std::optional<Customer> found;
    db().each(sql, {id}, [&](const SqlCursor &row) {
        if (!found)
            found = readCustomer(row);
    });
    return found;
}

// The result is in order of id, not in the order asked for, and repeated ids give one customer.
// Missing and archived ids are left out: 7, 3, 7 with 3 archived gives just customer 7.
std::vector<Customer> BraxStore::activeCustomers(const std::vector<qint64> &ids)
{
    static const std::string sql = selectOf<CustomerColumns>("customers WHERE id = ? AND archived = 0");
    std::vector<qint64> unique = ids;
    std::sort(unique.begin(), unique.end());
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    std::vector<Customer> list;
    for (qint64 id : unique)
        db().each(sql, {id}, [&](const SqlCursor &row) { list.push_back(readCustomer(row)); });
    return list;
}

// Inserts a customer when id is empty and otherwise updates that one; returns the id either way.
// All fields are checked before the first write, so a refusal leaves the table as it was. On an
// update the given values replace the old ones, which means a blank phone, note or national id
// clears the stored one.
qint64 BraxStore::saveCustomer(const QString &nameIn, const QString &nationalId, const QString &phoneIn,
                               std::optional<qint64> id, const std::optional<QString> &noteIn)
{
    const QString name = nameIn.trimmed();
    if (name.isEmpty())
        throw StoreException(kNameMissing);

    std::optional<QString> phone;
    if (const QString p = phoneIn.trimmed(); !p.isEmpty())
        phone = p;
    if (phone && !isPhone(*phone))
        throw StoreException(kBadPhone);

    const std::optional<QString> note = trimmedOrNone(noteIn);
    // For a new customer the duplicate checks still need a number to compare with. With NULL, "id
    // != ?" would be NULL for every row and no duplicate would be found; -1 is not an id that
    // SQLite hands out by itself.
    const qint64 self = id.value_or(-1);

    std::optional<QString> nid;
    if (!nationalId.trimmed().isEmpty()) {
        // The result of onlyDigits is what gets validated, compared and stored, so the spelling
        // typed by the user does not matter to the duplicate check.
        nid = onlyDigits(nationalId);
        if (!isValidNationalId(*nid))
            throw StoreException(kBadNationalId);
        if (const auto other = db().queryOne(
                "SELECT name FROM customers WHERE archived = 0 AND national_id = ? AND id != ? LIMIT 1", {nid, self}))
            throw StoreException(quoted(QStringLiteral("این کد ملی برای «"), other->text("name"),
                                        QStringLiteral("» ثبت شده")));
    }

    if (phone) {
        // Archived customers do not block a number; it can be given to a new customer after its
        // former owner was archived.
        if (const auto other = db().queryOne(
                "SELECT name FROM customers WHERE archived = 0 AND phone = ? AND id != ? LIMIT 1", {phone, self}))
            throw StoreException(quoted(QStringLiteral("این شماره برای «"), other->text("name"),
                                        QStringLiteral("» ثبت شده")));
    }

    bool phoneIsNew = phone.has_value();
    qint64 savedId = 0;
    if (!id) {
        db().exec("INSERT INTO customers(name, phone, note, created_at, national_id) VALUES(?,?,?,?,?)",
                  {name, phone, note, Clock::nowMs(), nid});
        savedId = db().lastInsertId();
    } else {
        const std::optional<Customer> old = customer(*id);
        // Changing a customer that is not there would save nothing.
        if (!old)
            throw StoreException(kCustomerMissing);
        db().exec("UPDATE customers SET name = ?, phone = ?, note = ?, national_id = ? WHERE id = ?",
                  {name, phone, note, nid, *id});
        // Renaming a customer whose phone stays the same does not count as a new phone, and
        // neither does clearing the phone.
        phoneIsNew = phone && phone != old->phone;
        savedId = *id;
    }
    // Runs after the row was written, and only for a phone that was added or changed. phoneIsNew
    // implies that phone holds a value, so it can be read without another check.
    if (phoneIsNew && onCustomerSaved)
        onCustomerSaved(name, *phone, nid);
    return savedId;
}

// An unknown id is ignored without an error. The balance must be exactly zero, as both credit and
// debt would otherwise drop out of balanceTotals, which counts active customers only.
void BraxStore::archiveCustomer(qint64 id)
{
    const std::optional<Customer> c = customer(id);
    if (!c)
        return;
    if (c->balance != 0)
        throw StoreException(quoted(QStringLiteral("«"), c->name,
                                    QStringLiteral("» اعتبار یا بدهی دارد؛ اول حسابش را صفر کن")));
    if (db().queryOne("SELECT 1 FROM sessions WHERE customer_id = ? AND status IN ('active','paused')", {id}))
        throw StoreException(kOpenSessionOfCustomer);
    // The face data goes in the same transaction as the archiving, so a failure cannot leave an
    // archived customer who still has it.
    transaction([&] {
        db().exec("UPDATE customers SET archived = 1 WHERE id = ?", {id});
        removeFaceDataRows(id);
    });
}

BalanceTotals BraxStore::balanceTotals()
{
    // Debt is returned as a positive number: balances of 500, -200 and -50 give a credit of 500
    // and a debt of 250. SUM over no matching row is NULL, hence COALESCE. An aggregate without
    // GROUP BY yields one row even for an empty table, so the result can be dereferenced directly.
    const SqlRow row = *db().queryOne("SELECT COALESCE(SUM(CASE WHEN balance > 0 THEN balance END), 0) credit,"
                                      " COALESCE(SUM(CASE WHEN balance < 0 THEN -balance END), 0) debt"
                                      " FROM customers WHERE archived = 0");
    return {row.integer("credit"), row.integer("debt")};
}

std::vector<WalletMove> BraxStore::walletMoves(qint64 customerId)
{
    std::vector<WalletMove> out;
    // Moves written by one operation share their time, so the id decides their order. Only the
    // newest 20 are returned; adding them up does not give the balance.
    for (const SqlRow &row : db().query("SELECT delta, kind, note, created_at FROM wallet_moves WHERE customer_id = ?"
                                        " ORDER BY created_at DESC, id DESC LIMIT 20",
                                        {customerId})) {
        out.push_back({row.integer("delta"), row.text("kind"), row.optText("note"),
                       dateFromMillis(row.integer("created_at"))});
    }
    return out;
}

// Changes the balance and records the move that explains it. No transaction is opened here, so the
// caller must hold one; otherwise a failing insert would leave a balance that its moves no longer
// add up to. A positive delta adds credit, a negative one uses it up or adds debt. Nothing here
// stops the balance from going below zero, since that is how debt is stored.
void BraxStore::moveWallet(qint64 customerId, qint64 delta, const QString &kind, const std::optional<QString> &note,
                           qint64 atMs)
{
    // SQLite would turn an overflowing sum into a floating-point balance.
    const std::optional<SqlRow> row = db().queryOne("SELECT balance FROM customers WHERE id = ?", {customerId});
    if (row && !addMoney(row->integer("balance"), delta))
        throw StoreException(amountTooLargeMessage());
    db().exec("UPDATE customers SET balance = balance + ? WHERE id = ?", {delta, customerId});
    db().exec("INSERT INTO wallet_moves(customer_id, delta, kind, note, created_at) VALUES(?,?,?,?,?)",
              {customerId, delta, kind, note, atMs});
}

// Adds to the wallet and records the money received as a payment with the purpose 'topup'. Credit
// and debt are refused as methods because they are themselves moves of the wallet and bring no
// money in.
void BraxStore::topUp(qint64 customerId, qint64 amount, PayMethod method)
{
    if (amount < 1)
        throw StoreException(kAmountNotPositive);
    if (method != PayMethod::cash && method != PayMethod::card)
        throw StoreException(kTopUpMethod);
    if (!customer(customerId))
        throw StoreException(kCustomerMissing);
    // One time for both rows, so the wallet move and the payment cannot fall on different sides of
    // a register closing.
    const qint64 now = Clock::nowMs();
    transaction([&] {
        moveWallet(customerId, amount, QStringLiteral("topup"), label(method), now);
        db().exec("INSERT INTO payments(purpose, session_id, sale_id, customer_id, method, amount, created_at)"
                  " VALUES('topup', NULL, NULL, ?, ?, ?, ?)",
                  {customerId, name(method), amount, now});
    });
}

std::optional<QString> BraxStore::siteUserIdOf(qint64 customerId)
{
    const std::optional<SqlRow> row = db().queryOne("SELECT site_user_id FROM customers WHERE id = ?", {customerId});
    if (!row)
        return std::nullopt;
    return row->optText("site_user_id");
}

std::optional<Customer> BraxStore::customerBySiteUser(const QString &siteUserId)
{
    const std::optional<SqlRow> row =
        db().queryOne("SELECT * FROM customers WHERE archived = 0 AND site_user_id = ?", {siteUserId});
    if (!row)
        return std::nullopt;
    return customerOf(*row);
}

// Only customers without a site account are considered, so a phone number cannot pull a customer
// away from the account already linked to it.
std::optional<Customer> BraxStore::unlinkedCustomerByPhone(const QString &phone)
{
    const std::optional<SqlRow> row = db().queryOne(
        "SELECT * FROM customers WHERE archived = 0 AND phone = ? AND site_user_id IS NULL LIMIT 1", {phone});
    if (!row)
        return std::nullopt;
    return customerOf(*row);
}

void BraxStore::linkSiteUser(qint64 customerId, const QString &siteUserId)
{
    db().exec("UPDATE customers SET site_user_id = ? WHERE id = ?", {siteUserId, customerId});
}

// Finds the customer of a site account or makes one. An active customer already linked wins; next
// comes an active, unlinked customer with the same phone, who is linked now; failing both, a new
// customer is inserted. Calling it again with the same account therefore returns the same customer
// as long as that one is not archived.
Customer BraxStore::customerForSiteUser(const QString &nameIn, const std::optional<QString> &phoneIn,
                                        const QString &siteUserId)
{
    if (std::optional<Customer> found = customerBySiteUser(siteUserId))
        return *found;

    const QString p = phoneIn.value_or(QString()).trimmed();
    return transaction([&]() -> Customer {
        // An archived customer keeps no claim on the site account: the account
        // is unique among all rows, so its old link is released first.
        db().exec("UPDATE customers SET site_user_id = NULL WHERE site_user_id = ? AND archived = 1", {siteUserId});

        if (!p.isEmpty()) {
            if (const std::optional<Customer> byPhone = unlinkedCustomerByPhone(p)) {
                linkSiteUser(byPhone->id, siteUserId);
                return *customer(byPhone->id);
            }
        }
        QString name = nameIn.trimmed();
        if (name.isEmpty())
            name = kDefaultCustomerName;
        std::optional<QString> phone;
        // A phone that is malformed or already held by an active customer is dropped and the
        // customer is saved without one, instead of being refused. This happens, for example, when
        // the number belongs to a customer linked to another site account.
        if (!p.isEmpty() && isPhone(p) && !db().queryOne("SELECT 1 FROM customers WHERE archived = 0 AND phone = ?", {p}))
            phone = p;
        // The account id is stored with the new row, so the next call finds it through
        // customerBySiteUser.
        db().exec("INSERT INTO customers(name, phone, created_at, site_user_id) VALUES(?,?,?,?)",
                  {name, phone, Clock::nowMs(), siteUserId});
        return *customer(db().lastInsertId());
    });
}

// Runs writeWalletHold in a transaction of its own. Code already inside a transaction that must
// succeed or fail together with the hold can call writeWalletHold directly.
void BraxStore::addWalletHold(qint64 customerId, qint64 amount, const QDateTime &at)
{
    if (amount < 1)
        throw StoreException(kAmountNotPositive);
    transaction([&] { writeWalletHold(customerId, amount, at); });
}

void BraxStore::writeWalletHold(qint64 customerId, qint64 amount, const QDateTime &at)
{
    if (amount < 1)
        throw StoreException(kAmountNotPositive);
    moveWallet(customerId, amount, QStringLiteral("wallet_hold"), kWalletHoldNote, msOf(at));
}

// An amount of zero or less is ignored here, while addWalletHold refuses it, so a caller can
// release whatever remains without testing for zero first.
void BraxStore::releaseWalletHold(qint64 customerId, qint64 amount, const QDateTime &at)
{
    if (amount <= 0)
        return;
    transaction([&] { writeWalletRelease(customerId, amount, at); });
}

void BraxStore::writeWalletRelease(qint64 customerId, qint64 amount, const QDateTime &at)
{
    if (amount <= 0)
        return;
    // The full amount is taken back whatever the balance is. If 100 was held and 80 of it has been
    // spent, the balance goes from 20 to -80, which counts as debt.
    moveWallet(customerId, -amount, QStringLiteral("wallet_release"), kWalletReleaseNote, msOf(at));
}

// ---- payment parts ----

std::vector<PaymentPart> BraxStore::validatePayments(qint64 total, const std::vector<PaymentPart> &parts,
                                                     std::optional<qint64> customerId)
{
    // c is empty both when no customer was chosen and when the chosen one does not exist; the
    // split check then gets no balance in either case.
    const std::optional<Customer> c = customerId ? customer(*customerId) : std::nullopt;
    PaymentSplit split = checkPaymentSplit(total, parts, c ? std::optional<qint64>(c->balance) : std::nullopt);
    switch (split.problem) {
    case PaymentSplit::Problem::none:
        break;
    case PaymentSplit::Problem::negativePart:
        throw StoreException(kNegativePart);
    case PaymentSplit::Problem::remainder:
    case PaymentSplit::Problem::excess:
        throw StoreException(kPartsMismatch);
    case PaymentSplit::Problem::noCustomer:
        // customerId tells the two cases apart: an id without a customer is a missing customer, no
        // id means that one has to be chosen first.
        throw StoreException(customerId ? kCustomerMissing : kNeedCustomer);
    case PaymentSplit::Problem::creditAboveBalance:
        // c is read without a check, which relies on checkPaymentSplit reporting this problem only
        // when it was given a balance.
        throw StoreException(quoted(QStringLiteral("اعتبار «"), c->name, QStringLiteral("» برای این مبلغ کافی نیست")));
    }
    // Callers must go on with these parts and not with the ones they passed in, because the split
    // check returns its own list.
    return std::move(split.parts);
}

// Writes one payment row per part and moves the wallet for credit and debt. It checks nothing and
// opens no transaction: the parts should come from validatePayments, and the caller's transaction
// must also cover the sale or session they pay for.
void BraxStore::writePayments(const std::vector<PaymentPart> &parts, const QDateTime &at,
                              std::optional<qint64> customerId, const QString &purpose,
                              std::optional<qint64> sessionId, std::optional<qint64> saleId)
{
    const qint64 atMs = msOf(at);
    for (const PaymentPart &part : parts) {
        db().exec("INSERT INTO payments(purpose, session_id, sale_id, customer_id, method, amount, created_at)"
                  " VALUES(?,?,?,?,?,?,?)",
                  {purpose, sessionId, saleId, customerId, name(part.method), part.amount, atMs});
        // Credit and debt both lower the balance and differ only in the kind recorded. With a
        // balance of 300, a credit part of 300 brings it to 0 and a debt part of 200 then brings
        // it to -200. Cash and card leave the wallet alone.
        if (part.method == PayMethod::credit)
            moveWallet(customerId.value_or(0), -part.amount, QStringLiteral("credit_use"), std::nullopt, atMs);
        else if (part.method == PayMethod::debt)
            moveWallet(customerId.value_or(0), -part.amount, QStringLiteral("debt_add"), std::nullopt, atMs);
    }
}

std::vector<SessionPayment> BraxStore::sessionPayments(qint64 sessionId)
{
    std::vector<SessionPayment> out;
    for (const SqlRow &row : db().query(
             "SELECT amount, method FROM payments WHERE purpose = 'session' AND session_id = ? ORDER BY id", {sessionId}))
        out.push_back({row.integer("amount"), row.text("method")});
    return out;
}

// ---- products and stock ----

Product BraxStore::productOf(const SqlRow &row)
{
    return readProduct(Named<ProductColumns>(row));
}

std::vector<Product> BraxStore::products()
{
    // NULL sorts before any text: products without a category come first.
    static const std::string sql = selectOf<ProductColumns>("products WHERE archived = 0 ORDER BY category, name");
    std::vector<Product> out;
    db().each(sql, {}, [&](const SqlCursor &row) { out.push_back(readProduct(row)); });
    return out;
}

// Archived products are found too, which lets restock return units to a product that has since
// been taken off the list.
std::optional<Product> BraxStore::product(qint64 id)
{
    const std::optional<SqlRow> row = db().queryOne("SELECT * FROM products WHERE id = ?", {id});
    if (!row)
        return std::nullopt;
    return productOf(*row);
}

// Inserts a product when id is empty and otherwise updates it, returning the id. The stock
// argument counts only for a new product.
qint64 BraxStore::saveProduct(const QString &nameIn, const std::optional<QString> &categoryIn, qint64 price,
                              bool trackStock, qint64 stock, qint64 minStock, std::optional<qint64> id)
{
    const QString name = nameIn.trimmed();
    if (name.isEmpty())
        throw StoreException(kProductNameMissing);
    if (price < 0)
        throw StoreException(kNegativePrice);
    if (minStock < 0)
        throw StoreException(kNegativeMinStock);
    const std::optional<QString> category = trimmedOrNone(categoryIn);
    // SQLite's lower() folds ASCII letters only: "Cola" and "cola" clash, while other scripts are
    // compared as they are written. The product's own row is left out, so it can be saved under
    // its present name.
    if (db().queryOne("SELECT 1 FROM products WHERE archived = 0 AND lower(name) = lower(?) AND id != ?",
                      {name, id.value_or(-1)}))
        throw StoreException(quoted(QStringLiteral("محصولی با نام «"), name, QStringLiteral("» از قبل هست")));

    if (!id) {
        // Without tracking, the product starts at zero whatever stock was passed, and no first
        // move is written.
        const qint64 initial = trackStock ? stock : 0;
        return transaction([&] {
            db().exec("INSERT INTO products(name, category, price, track_stock, stock, min_stock) VALUES(?,?,?,?,?,?)",
                      {name, category, price, trackStock ? 1 : 0, initial, minStock});
            const qint64 newId = db().lastInsertId();
            // Stock is the sum of its moves from the first unit on.
            if (initial != 0)
                db().exec("INSERT INTO stock_moves(product_id, delta, reason, created_at) VALUES(?,?,?,?)",
                          {newId, initial, kInitialStock, Clock::nowMs()});
            return newId;
        });
    }
    // stock is deliberately absent from the columns: setting it here would leave no move to
    // explain the change, so it goes through adjustStock. SQLite counts a matched row even when
    // its values stay the same, so saving an unchanged product is not taken for a missing one.
    const qint64 changed =
        db().exec("UPDATE products SET name = ?, category = ?, price = ?, track_stock = ?, min_stock = ? WHERE id = ?",
                  {name, category, price, trackStock ? 1 : 0, minStock, *id});
    // Changing a product that is not there would save nothing.
    if (changed == 0)
        throw StoreException(kProductMissing);
    return *id;
}

void BraxStore::archiveProduct(qint64 id)
{
    db().exec("UPDATE products SET archived = 1 WHERE id = ?", {id});
}

// Changes the stock and records the move together, which keeps the stock equal to the sum of its
// moves. It makes no checks and opens no transaction; callers test the amount first and hold the
// transaction.
void BraxStore::moveStock(qint64 productId, qint64 delta, const QString &reason, qint64 atMs)
{
    db().exec("UPDATE products SET stock = stock + ? WHERE id = ?", {delta, productId});
    db().exec("INSERT INTO stock_moves(product_id, delta, reason, created_at) VALUES(?,?,?,?)",
              {productId, delta, reason, atMs});
}

// A correction by hand, refused for products whose stock is not tracked.
void BraxStore::adjustStock(qint64 productId, qint64 delta, const QString &reason)
{
    if (delta == 0)
        throw StoreException(kZeroDelta);
    const std::optional<Product> p = product(productId);
    if (!p)
        throw StoreException(kProductMissing);
    if (!p->trackStock)
        throw StoreException(kNotTracked);
    // The stock may reach zero but not go below it: with 3 in stock, -3 is accepted and -4 is
    // refused.
    if (p->stock + delta < 0)
        throw StoreException(quoted(QStringLiteral("موجودی «"), p->name, QStringLiteral("» از این مقدار کمتر است")));
    const qint64 now = Clock::nowMs();
    transaction([&] { moveStock(productId, delta, reason, now); });
}

// Judges by the stock in the Product it is given and does not read the row again. A caller that
// takes the same product twice must lower that figure in between, as sellBuffet does. Untracked
// products pass without a check and without a move.
void BraxStore::takeStock(const Product &product, qint64 qty, const QString &reason, const QDateTime &at)
{
    if (!product.trackStock)
        return;
    if (product.stock < qty)
        throw StoreException(outOfStock(product));
    moveStock(product.id, -qty, reason, msOf(at));
}

// Does nothing for a line without a product, for a product that is gone or for one that is not
// tracked now, so removing a line does not fail because of its product.
void BraxStore::restock(std::optional<qint64> productId, qint64 qty, const QDateTime &at)
{
    if (!productId)
        return;
    const std::optional<Product> p = product(*productId);
    if (!p || !p->trackStock)
        return;
    moveStock(p->id, qty, kBackFromSession, msOf(at));
}

// ---- session line items ----

LineItem BraxStore::lineItemOf(const SqlRow &row)
{
    LineItem l;
    l.id = row.integer("id");
    l.productId = row.optInteger("product_id");
    l.name = row.text("name");
    l.unitPrice = row.integer("unit_price");
    l.qty = row.integer("qty");
    return l;
}

// Adds one unit of a product to a session that is not closed and returns the new total of its
// items. Paused sessions accept items too.
qint64 BraxStore::addSessionItem(qint64 sessionId, qint64 productId)
{
    const std::optional<SqlRow> s = db().queryOne("SELECT status FROM sessions WHERE id = ?", {sessionId});
    if (!s || sessionStatusFromName(s->optText("status").value_or(QString())) == SessionStatus::closed)
        throw StoreException(kSessionNotOpen);
    const std::optional<Product> p = product(productId);
    if (!p)
        throw StoreException(kProductMissing);
    const QDateTime now = Clock::now();
    return transaction([&] {
        // Comes first, but the order does not matter to a refusal: if the stock is short, the
        // exception leaves the transaction and no line is written.
        takeStock(*p, 1, kSoldOnSession, now);
        // A line is reused only at the same price. After two units at 50, a unit sold at a new
        // price of 60 gets its own line, and the total is 160; raising the quantity of the old
        // line would have charged 150.
        const std::optional<SqlRow> line =
            db().queryOne("SELECT id FROM items WHERE session_id = ? AND product_id = ? AND unit_price = ? LIMIT 1",
                          {sessionId, p->id, p->price});
        if (line) {
            db().exec("UPDATE items SET qty = qty + 1 WHERE id = ?", {line->integer("id")});
        } else {
            // Name and price are copied into the line, so a later change to the product does not
            // alter what this session owes.
            db().exec("INSERT INTO items(session_id, product_id, name, unit_price, qty, created_at)"
                      " VALUES(?,?,?,?,1,?)",
                      {sessionId, p->id, p->name, p->price, msOf(now)});
        }
        // Must follow the change to the items, because the total is computed from the rows as they
        // are at this moment.
        refreshItemsTotal(sessionId);
        return itemsTotalOf(sessionId);
    });
}

// Takes one unit off a line, returns it to stock and updates the session's total. Closed sessions
// are refused, so their items stay as they were when the bill was made.
void BraxStore::removeSessionItem(qint64 itemId)
{
    // Lines of a counter sale have no session_id; the condition keeps them from being removed
    // through here.
    const std::optional<SqlRow> line =
        db().queryOne("SELECT * FROM items WHERE id = ? AND session_id IS NOT NULL", {itemId});
    if (!line)
        throw StoreException(kLineMissing);
    const qint64 sessionId = line->integer("session_id");
    const std::optional<SqlRow> s = db().queryOne("SELECT status FROM sessions WHERE id = ?", {sessionId});
    if (!s || sessionStatusFromName(s->optText("status").value_or(QString())) == SessionStatus::closed)
        throw StoreException(kSessionFrozen);
    const qint64 qty = line->integer("qty");
    // A quantity of 3 gives n = 1 and the line stays with 2; a quantity of 1 gives n = 1 and the
    // line is deleted. For a quantity below 1, n equals qty, so that line is deleted as well.
    const qint64 n = qty >= 1 ? 1 : qty;
    const QDateTime now = Clock::now();
    transaction([&] {
        if (n < qty)
            db().exec("UPDATE items SET qty = qty - ? WHERE id = ?", {n, itemId});
        else
            db().exec("DELETE FROM items WHERE id = ?", {itemId});
        restock(line->optInteger("product_id"), n, now);
        refreshItemsTotal(sessionId);
    });
}

std::vector<LineItem> BraxStore::sessionItems(qint64 sessionId)
{
    std::vector<LineItem> out;
    for (const SqlRow &row : db().query("SELECT * FROM items WHERE session_id = ? ORDER BY id", {sessionId}))
        out.push_back(lineItemOf(row));
    return out;
}

// Recomputes the stored total from the lines instead of adding a difference, so an earlier
// deviation does not carry over. Call it in the same transaction as the change to the items.
void BraxStore::refreshItemsTotal(qint64 sessionId)
{
    db().exec("UPDATE sessions SET items_total = ? WHERE id = ?", {itemsTotalOf(sessionId), sessionId});
}

qint64 BraxStore::itemsTotalOf(qint64 sessionId)
{
    // A session without lines gives 0, not NULL, and the aggregate returns its row even then.
    return db()
        .queryOne("SELECT COALESCE(SUM(unit_price * qty), 0) t FROM items WHERE session_id = ?", {sessionId})
        ->integer("t");
}

// ---- buffet sale and register ----

qint64 BraxStore::sellBuffet(std::optional<qint64> customerId, qint64 discount, const std::vector<CartLine> &cart,
                             const std::vector<PaymentPart> &parts)
{
    // An empty cart and a negative discount are refused before the transaction opens, as neither
    // needs the database.
    if (cart.empty())
        throw StoreException(kEmptyCart);
    if (discount < 0)
        throw StoreException(kNegativeDiscount);
    const QDateTime now = Clock::now();
    const qint64 nowMs = msOf(now);
    // One transaction covers the whole sale: when a later line or a payment is refused, the sale,
    // the items and the stock moves already written are undone with it.
    return transaction([&] {
        // The first pass only reads and adds up. The total has to be known before the payments can
        // be checked and the sale row written; the second pass reuses the products read here, so
        // the items carry the same prices the total was made of.
        std::vector<std::pair<Product, qint64>> lines;
        lines.reserve(cart.size());
        qint64 sum = 0;
        for (const CartLine &record : cart) {
            if (record.qty <= 0)
                throw StoreException(kQtyNotPositive);
            std::optional<Product> p = product(record.productId);
            if (!p)
                throw StoreException(kProductMissing);
            // An empty result means that the sum no longer fits, and the sale is refused instead
            // of being stored with a wrong total.
            const std::optional<qint64> next = addCartLine(sum, p->price, record.qty);
            if (!next)
                throw StoreException(amountTooLargeMessage());
            sum = *next;
            lines.emplace_back(std::move(*p), record.qty);
        }
        const qint64 total = afterDiscount(sum, discount);
        // Checked before the first write and against the discounted total, since that is what the
        // customer pays.
        const std::vector<PaymentPart> accepted = validatePayments(total, parts, customerId);

        db().exec("INSERT INTO sales(customer_id, total, discount, note, created_at) VALUES(?,?,?,NULL,?)",
                  {customerId, total, discount, nowMs});
        // Read right after the insert, because the inserts of items and stock moves below change
        // the last id.
        const qint64 saleId = db().lastInsertId();

        // The stock check counts every line of the cart, so one product on two
        // lines cannot take more than its stock.
        std::map<qint64, qint64> taken;
        for (const auto &[p, qty] : lines) {
            // A reference into the map, starting at 0 for a product not met before, so raising it
            // below counts for later lines of the same product. With 5 in stock and two lines of
            // 3, the first passes with 5 - 0 and the second is refused because 5 - 3 leaves only
            // 2.
            qint64 &before = taken[p.id];
            // takeStock would refuse this too, but it would name the stock left over from earlier
            // lines, 2 in that example. Checking here lets the message name the real stock of 5.
            if (p.trackStock && p.stock - before < qty)
                throw StoreException(outOfStock(p));
            // p keeps the stock read in the first pass, so takeStock is given a copy lowered by
            // what earlier lines of this cart took.
            Product left = p;
            left.stock = p.stock - before;
            takeStock(left, qty, kCounterSale, now);
            before += qty;
            db().exec("INSERT INTO items(session_id, sale_id, product_id, name, unit_price, qty, created_at)"
                      " VALUES(NULL,?,?,?,?,?,?)",
                      {saleId, p.id, p.name, p.price, qty, nowMs});
        }
        // The accepted parts are written, not the ones passed in. No session is given; the sale id
        // ties the payments to this sale.
        writePayments(accepted, now, customerId, QStringLiteral("sale"), std::nullopt, saleId);
        return total;
    });
}

RegisterClosing BraxStore::registerClosingOf(const SqlRow &row)
{
    RegisterClosing c;
    c.closedAt = dateFromMillis(row.integer("closed_at"));
    c.cardTotal = row.integer("card_total");
    c.cashCounted = row.integer("cash_counted");
    c.diff = row.integer("diff");
    c.revenue = row.integer("revenue");
    c.note = row.optText("note");
    return c;
}

// The id decides between closings with the same time, so the one written last is the one that
// counts.
std::optional<RegisterClosing> BraxStore::lastClosing()
{
    const std::optional<SqlRow> row =
        db().queryOne("SELECT * FROM register_closings ORDER BY closed_at DESC, id DESC LIMIT 1");
    if (!row)
        return std::nullopt;
    return registerClosingOf(*row);
}

std::vector<RegisterClosing> BraxStore::registerClosings()
{
    std::vector<RegisterClosing> out;
    for (const SqlRow &row : db().query("SELECT * FROM register_closings ORDER BY closed_at DESC, id DESC LIMIT 15"))
        out.push_back(registerClosingOf(row));
    return out;
}

// Sums up the time since the last closing, up to and including now. The start is left out and the
// end is included: with closings at 1000 and 2000, a payment made at 2000 belongs to the second
// closing and not to the period after it. Without any closing, the period starts at 0, the epoch.
RegisterSummary BraxStore::registerSummary(std::optional<QDateTime> nowIn)
{
    const qint64 now = nowIn ? msOf(*nowIn) : Clock::nowMs();
    const std::optional<RegisterClosing> last = lastClosing();
    const qint64 from = last ? msOf(last->closedAt) : 0;

    // Each query passed in must take the start and the end of the period, in this order, and name
    // its sum s.
    const auto sumOf = [&](std::string_view sql) { return db().queryOne(sql, {from, now})->integer("s"); };

    RegisterSummary s;
    s.from = dateFromMillis(from);
    // The payment figures in one pass over the window (payments_created).
    const SqlRow pay = *db().queryOne(
        "SELECT COALESCE(SUM(CASE WHEN method = 'cash' THEN amount END), 0) cash,"
        " COALESCE(SUM(CASE WHEN method = 'card' THEN amount END), 0) card,"
        " COALESCE(SUM(CASE WHEN method = 'credit' THEN amount END), 0) credit,"
        " COALESCE(SUM(CASE WHEN method = 'debt' THEN amount END), 0) debt,"
        " COALESCE(SUM(CASE WHEN purpose = 'topup' THEN amount END), 0) topups"
        " FROM payments WHERE created_at > ? AND created_at <= ?",
        {from, now});
    s.cash = pay.integer("cash");
    s.card = pay.integer("card");
    s.credit = pay.integer("credit");
    s.debt = pay.integer("debt");
    // Selected by purpose where the other four go by method, so the figures overlap: a top-up of
    // 100 in cash is in both cash and topups. Adding topups to the methods would count it twice.
    s.topups = pay.integer("topups");
    // A session counts in the period in which it ended, with its whole amount, even if it began
    // before the last closing.
    s.sessions = sumOf("SELECT COALESCE(SUM(amount), 0) s FROM sessions"
                       " WHERE status = 'closed' AND ended_at > ? AND ended_at <= ?");
    s.sales = sumOf("SELECT COALESCE(SUM(total), 0) s FROM sales WHERE created_at > ? AND created_at <= ?");
    return s;
}

// Compares the counted cash with what the payments since the last closing add up to and stores the
// outcome as a new closing, from which the next period starts.
RegisterClosing BraxStore::closeRegister(qint64 counted, const QString &note)
{
    if (counted < 0)
        throw StoreException(kNegativeCounted);
    // A session still active or paused has no final amount yet, so the closing is refused and the
    // message says how many there are.
    const qint64 open =
        db().queryOne("SELECT COUNT(*) n FROM sessions WHERE status IN ('active','paused')")->integer("n");
    if (open > 0)
        throw StoreException(QString::number(open) +
                             QStringLiteral(" نشست هنوز باز است؛ اول نشستها را ببند تا حساب کامل باشد"));
    // The same moment ends the summary and is stored as closed_at, from which the next summary
    // starts. With two readings of the clock, a payment made between them would be in neither
    // period.
    const QDateTime now = Clock::now();
    return transaction([&] {
        // Must run before the insert: afterwards lastClosing would return the new row and the
        // period would be empty.
        const RegisterSummary s = registerSummary(now);
        const CashCount count = countCash(s.cash, counted);
        db().exec("INSERT INTO register_closings(from_at, closed_at, cash_expected, card_total, cash_counted, diff,"
                  " revenue, note) VALUES(?,?,?,?,?,?,?,?)",
                  {msOf(s.from), msOf(now), s.cash, s.card, counted, count.diff, registerRevenue(s),
                   trimmedOrNone(note)});
        // Read back by its id, so the caller gets what was stored, including the trimmed note, in
        // the same form as lastClosing gives it.
        return registerClosingOf(*db().queryOne("SELECT * FROM register_closings WHERE id = ?", {db().lastInsertId()}));
    });
}
