/*
 * Runs the SQLite wrapper against a real database file in a temporary folder, made anew for each
 * test with two small tables. Values go in as bound parameters and come back either as copied rows
 * (query, queryOne) or through the in-place cursor that each() hands to its callback, and one long
 * test holds the cursor to the answers of the rows. Failures are expected as SqlError, in most
 * places compared by SQLite's own result code. The remaining tests pin down behaviour that callers
 * lean on: statements are reused with fresh bindings, none stays open after a single-row read, and
 * closing twice is harmless.
 */
#include "core/sql_database.h"
#include "core/sql_error.h"

#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <limits>

namespace {

class SqlDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp before a path is built from a folder that was not
        // created. GoogleTest then skips the test body, so db is not used while it is still null.
        ASSERT_TRUE(dir.isValid());
        db = std::make_unique<SqlDatabase>(dir.filePath(QStringLiteral("t.db")));
        // t has one column for each kind of value. u exists for the error tests: its key gives
        // uniqueness failures and n gives NOT NULL failures.
        db->execBatch("CREATE TABLE t(id INTEGER PRIMARY KEY, i INTEGER, r REAL, s TEXT, b BLOB);"
                      "CREATE TABLE u(k TEXT PRIMARY KEY, n INTEGER NOT NULL);");
    }

    // Declared before db and therefore destroyed after it: the database object is gone by the time
    // the folder and its file are removed. Swapping the two members would delete the file under an
    // open connection.
    QTemporaryDir dir;
    std::unique_ptr<SqlDatabase> db;
};

} // namespace

TEST_F(SqlDatabaseTest, ParametersOfEveryTypeRoundTrip)
{
    const std::optional<qint64> noInt;
    const std::optional<QString> someText = QStringLiteral("یادداشت");
    // The text holds quotes and a whole SQL statement, which must come back as plain data because
    // it is bound and not pasted into the SQL. The blob begins with a zero byte, so its length of
    // 3 is given explicitly; taken as a C string it would be empty.
    db->exec("INSERT INTO t(i, r, s, b) VALUES(?, ?, ?, ?)",
             {std::numeric_limits<qint64>::min(), 0.25, QStringLiteral("سلام \"x\" '; DROP TABLE t; --"),
              SqlValue::blob(QByteArray("\0\1\2", 3))});
    const qint64 first = db->lastInsertId();
    // A typed empty optional and a bare nullopt both have to arrive as NULL, while the filled
    // optional binds its content.
    db->exec("INSERT INTO t(i, r, s, b) VALUES(?, ?, ?, ?)", {noInt, std::nullopt, someText, SqlValue::blob({})});
    // Covers the conversions at the call site: a bool is stored as 1, a narrow literal is taken as
    // UTF-8, and an optional int binds as the integer inside it.
    db->exec("INSERT INTO t(i, r, s, b) VALUES(?, ?, ?, ?)", {true, 3, "utf-8 ی", std::optional<int>(7)});
    // Two more rows were inserted since first was read, and SQLite gives a new row the largest id
    // plus one.
    EXPECT_EQ(db->lastInsertId(), first + 2);

    const std::vector<SqlRow> rows = db->query("SELECT * FROM t ORDER BY id");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].integer("i"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(rows[0].real("r"), 0.25);
    EXPECT_EQ(rows[0].text("s"), QStringLiteral("سلام \"x\" '; DROP TABLE t; --"));
    EXPECT_EQ(rows[0].blob("b"), QByteArray("\0\1\2", 3));
    EXPECT_EQ(rows[0].value("b").type(), SqlValue::Type::blob);

    // The opt readers answer NULL with an empty optional. The plain readers throw for it, as the
    // next test shows.
    EXPECT_EQ(rows[1].optInteger("i"), std::nullopt);
    EXPECT_EQ(rows[1].optReal("r"), std::nullopt);
    EXPECT_TRUE(rows[1].isNull("r"));
    EXPECT_EQ(rows[1].optText("s"), QStringLiteral("یادداشت"));
    // An empty blob stays a blob, not NULL.
    EXPECT_EQ(rows[1].value("b").type(), SqlValue::Type::blob);
    EXPECT_EQ(rows[1].optBlob("b"), QByteArray());

    EXPECT_EQ(rows[2].integer("i"), 1);
    EXPECT_EQ(rows[2].real("r"), 3.0); // REAL affinity turns the integer into a real
    EXPECT_EQ(rows[2].text("s"), QStringLiteral("utf-8 ی"));
    // A column declared BLOB converts nothing, so the 7 bound to b is still an integer and can be
    // read as one.
    EXPECT_EQ(rows[2].integer("b"), 7);
    // Columns by position as well.
    EXPECT_EQ(rows[2].integer(1), 1);
    EXPECT_EQ(rows[2].columns().front(), "id");
}

// Numbers convert into each other and an integer converts to text, but text is not parsed as a
// number and NULL has no plain reading. Those cases throw instead of giving a zero or an empty
// string that would look like data.
TEST_F(SqlDatabaseTest, ReadersConvertOnlyWhereItIsSafe)
{
    db->exec("INSERT INTO t(i, r, s) VALUES(?, ?, ?)", {5, -2.75, QStringLiteral("abc")});
    // The select has six columns, positions 0 to 5, so position 6 in the cases below is the first
    // one past the end.
    const SqlRow row = *db->queryOne("SELECT i, r, s, b, i AS flagged, 2 AS two FROM t");
    EXPECT_EQ(row.real("i"), 5.0);
    // The fraction is cut towards zero: -2.75 gives -2, where rounding down would give -3.
    EXPECT_EQ(row.integer("r"), -2);
    EXPECT_EQ(row.text("i"), QStringLiteral("5"));
    // flag is not a test for non-zero: 2 reads as false. NULL reads as false too, without the
    // error that integer() raises for it.
    EXPECT_FALSE(row.flag("two"));
    EXPECT_FALSE(row.flag("b"));

    struct Case
    {
        const char *what;
        std::function<void()> read;
        int code;
    };
    const Case cases[] = {
        {"integer of NULL", [&] { row.integer("b"); }, SQLITE_MISMATCH},
        {"text of NULL", [&] { row.text("b"); }, SQLITE_MISMATCH},
        {"integer of text", [&] { row.integer("s"); }, SQLITE_MISMATCH},
        {"real of text", [&] { row.optReal("s"); }, SQLITE_MISMATCH},
        {"blob of integer", [&] { row.blob("i"); }, SQLITE_MISMATCH},
        {"missing column", [&] { row.optText("nope"); }, SQLITE_RANGE},
        {"position past the end", [&] { row.integer(6); }, SQLITE_RANGE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.read();
            // Reached when the read did not throw. Without this line a missing error would pass
            // unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const SqlError &e) {
            EXPECT_EQ(e.code(), c.code);
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
}

TEST_F(SqlDatabaseTest, ExecAnswersRowsChangedAndCachedStatementsRebind)
{
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(db->exec("INSERT INTO u(k, n) VALUES(?, ?)", {QString::number(n), n}), 1);
    // Of the values 0 to 4, two match and become 13 and 14. The key '4' is therefore read as 14
    // further down, and '1' keeps its 1.
    EXPECT_EQ(db->exec("UPDATE u SET n = n + 10 WHERE n >= ?", {3}), 2);
    EXPECT_EQ(db->exec("UPDATE u SET n = 0 WHERE k = ?", {"missing"}), 0);
    EXPECT_EQ(db->exec("PRAGMA user_version = 3"), 0);
    // The same SQL text runs with three different keys. A binding or a row left over from the run
    // before would show up as 14 for '1', or as a row for the unknown key 'x'.
    EXPECT_EQ(db->queryOne("SELECT n FROM u WHERE k = ?", {"4"})->integer("n"), 14);
    EXPECT_EQ(db->queryOne("SELECT n FROM u WHERE k = ?", {"1"})->integer("n"), 1);
    EXPECT_EQ(db->queryOne("SELECT n FROM u WHERE k = ?", {"x"}), std::nullopt);
    EXPECT_EQ(db->query("SELECT * FROM u WHERE n > ?", {100}).size(), 0u);
}

TEST_F(SqlDatabaseTest, QueryOneLeavesNoStatementOpen)
{
    // With many rows the statement is still in the middle of its result after the first one. A
    // single row would make the check below weaker.
    for (int n = 0; n < 50; ++n)
        db->exec("INSERT INTO u(k, n) VALUES(?, ?)", {QString::number(n), n});
    // Only the first row is read; a statement left mid-way would lock the table.
    ASSERT_TRUE(db->queryOne("SELECT * FROM u"));
    EXPECT_NO_THROW(db->execBatch("DROP TABLE u"));
}

TEST_F(SqlDatabaseTest, ErrorsCarrySqliteCodeAndMessage)
{
    // The row that the unique case collides with, and the one row still counted at the end.
    db->exec("INSERT INTO u(k, n) VALUES('a', 1)");
    struct Case
    {
        const char *what;
        std::function<void()> run;
        int code;
        // Null where the code alone is compared.
        const char *message;
    };
    // The codes are SQLite's extended ones where they exist, so a duplicate key is told apart from
    // a missing value. SQLite words a primary key clash as a UNIQUE failure although its code says
    // PRIMARYKEY.
    const Case cases[] = {
        {"unique", [&] { db->exec("INSERT INTO u(k, n) VALUES('a', 2)"); }, SQLITE_CONSTRAINT_PRIMARYKEY,
         "UNIQUE constraint failed: u.k"},
        {"not null", [&] { db->exec("INSERT INTO u(k, n) VALUES(?, ?)", {"b", std::nullopt}); },
         SQLITE_CONSTRAINT_NOTNULL, "NOT NULL constraint failed: u.n"},
        {"syntax", [&] { db->query("SELEC 1"); }, SQLITE_ERROR, "near \"SELEC\": syntax error"},
        {"missing table", [&] { db->exec("DELETE FROM nowhere"); }, SQLITE_ERROR, "no such table: nowhere"},
        {"batch", [&] { db->execBatch("CREATE TABLE v(a); CREATE TABLE v(a);"); }, SQLITE_ERROR,
         "table v already exists"},
        {"two statements in exec", [&] { db->exec("DELETE FROM u; DELETE FROM t"); }, SQLITE_MISUSE, nullptr},
        {"too few parameters", [&] { db->exec("DELETE FROM u WHERE k = ? AND n = ?", {"a"}); }, SQLITE_RANGE,
         nullptr},
        {"too many parameters", [&] { db->exec("DELETE FROM u", {1}); }, SQLITE_RANGE, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.run();
            ADD_FAILURE() << "no error";
        } catch (const SqlError &e) {
            EXPECT_EQ(e.code(), c.code) << e.what();
            if (c.message) {
                EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            }
        }
    }
    // Nothing of the refused statements ran; the batch stopped after its first statement.
    EXPECT_EQ(db->query("SELECT * FROM u").size(), 1u);
    // The table made by the first statement stays although the second one failed: execBatch does
    // not undo what already ran. A caller that needs all or nothing has to open its own
    // transaction.
    EXPECT_EQ(db->queryOne("SELECT count(*) FROM sqlite_master WHERE name = 'v'")->integer(0), 1);
    // A trailing semicolon and comment are still one statement.
    EXPECT_NO_THROW(db->exec("DELETE FROM t; -- done"));
}

TEST_F(SqlDatabaseTest, TransactionStateAndClosing)
{
    EXPECT_FALSE(db->inTransaction());
    db->exec("BEGIN");
    EXPECT_TRUE(db->inTransaction());
    db->exec("ROLLBACK");
    EXPECT_FALSE(db->inTransaction());
    EXPECT_FALSE(db->isReadOnly());

    db->close();
    // The second close must find nothing left to do. Afterwards a query has to fail with an
    // SqlError.
    db->close();
    EXPECT_FALSE(db->isOpen());
    try {
        db->query("SELECT 1");
        ADD_FAILURE() << "no error";
    } catch (const SqlError &e) {
        EXPECT_EQ(e.code(), SQLITE_MISUSE);
    }
}

TEST_F(SqlDatabaseTest, OpeningFailuresAreSqlErrors)
{
    // readWrite does not create a missing file, while the default mode used in SetUp does. The
    // default mode still does not create missing folders, which is the next case.
    EXPECT_THROW(SqlDatabase(dir.filePath(QStringLiteral("missing.db")), SqlDatabase::OpenMode::readWrite), SqlError);
    EXPECT_THROW(SqlDatabase(dir.filePath(QStringLiteral("no/such/folder/x.db"))), SqlError);
    SqlDatabase readOnly(dir.filePath(QStringLiteral("t.db")), SqlDatabase::OpenMode::readOnly);
    EXPECT_TRUE(readOnly.isReadOnly());
    try {
        readOnly.exec("DELETE FROM t");
        ADD_FAILURE() << "no error";
    } catch (const SqlError &e) {
        // Compared by primary code, which SQLite shares among its more detailed read-only codes.
        EXPECT_EQ(e.primaryCode(), SQLITE_READONLY);
    }
}

// The in-place reader reads every kind of value as a copied row does: the
// same value, or an error with the same code.
TEST_F(SqlDatabaseTest, CursorReadsEveryValueAsARowDoes)
{
    // Values chosen where two readers could drift apart: reals far beyond 64 bits, the largest
    // integer, text that looks like a number, and empty text and blobs next to NULL.
    db->execBatch("INSERT INTO t(id, i, r, s, b) VALUES"
                  " (1, 7, 2.5, 'یک', x'6869'),"
                  " (2, NULL, NULL, NULL, NULL),"
                  " (3, 1, -1e300, '12', x''),"
                  " (4, 9223372036854775807, 1e300, '', NULL)");
    const char *sql = "SELECT i, r, s, b FROM t ORDER BY id";
    const std::vector<SqlRow> rows = db->query(sql);

    // Each reader as a text of its result or of its error's code.
    using Read = std::function<QString(int column)>;
    const auto outcome = [](const Read &read, int column) {
        try {
            return read(column);
        } catch (const SqlError &e) {
            return QStringLiteral("error %1").arg(e.code());
        }
    };
    // Takes an optional of any of the types read below. The word "none" keeps an empty optional
    // apart from an empty text, which row 4 contains.
    const auto opt = [](const auto &v) { return v ? QVariant::fromValue(*v).toString() : QStringLiteral("none"); };
    std::size_t index = 0;
    db->each(sql, {}, [&](const SqlCursor &c) {
        // index has already moved on when the traces below print it, so they count rows from 1, as
        // the ids do.
        const SqlRow &row = rows[index++];
        // In each pair the first reader works on the copied row and the second on the cursor. The
        // row's outcome is taken as the expected one.
        const std::pair<const char *, std::pair<Read, Read>> readers[] = {
            {"integer", {[&](int i) { return QString::number(row.integer(i)); },
                         [&](int i) { return QString::number(c.integer(i)); }}},
            {"optInteger", {[&](int i) { return opt(row.optInteger(i)); }, [&](int i) { return opt(c.optInteger(i)); }}},
            {"real", {[&](int i) { return QString::number(row.real(i)); }, [&](int i) { return QString::number(c.real(i)); }}},
            {"optReal", {[&](int i) { return opt(row.optReal(i)); }, [&](int i) { return opt(c.optReal(i)); }}},
            {"text", {[&](int i) { return row.text(i); }, [&](int i) { return c.text(i); }}},
            {"optText", {[&](int i) { return opt(row.optText(i)); }, [&](int i) { return opt(c.optText(i)); }}},
            {"flag", {[&](int i) { return QString::number(row.flag(i)); }, [&](int i) { return QString::number(c.flag(i)); }}},
            {"isNull", {[&](int i) { return QString::number(row.isNull(i)); },
                        [&](int i) { return QString::number(c.isNull(i)); }}},
        };
        for (const auto &[name, read] : readers) {
            for (int column = 0; column <= c.columnCount(); ++column) { // one past the end too
                SCOPED_TRACE(testing::Message() << "row " << index << ", " << name << " of column " << column);
                EXPECT_EQ(outcome(read.second, column), outcome(read.first, column));
            }
        }
        // The blob column is compared as a whole value, since the table above has no blob reader.
        EXPECT_EQ(c.value(3), row.value(3));
    });
    // Without this check a callback that was not called at all would pass the test.
    EXPECT_EQ(index, rows.size());
}

// A statement stepped by each() survives other statements run meanwhile,
// even when they fill the statement cache.
TEST_F(SqlDatabaseTest, EachLetsItsCallbackRunOtherStatements)
{
    for (int n = 0; n < 3; ++n)
        db->exec("INSERT INTO u(k, n) VALUES(?, ?)", {QString::number(n), n});
    std::vector<qint64> seen;
    db->each("SELECT n FROM u ORDER BY n", {}, [&](const SqlCursor &c) {
        for (int k = 0; k < 250; ++k)
            db->queryOne("SELECT " + std::to_string(k));
        // Read after the inner queries on purpose: if they had pushed the outer statement out of
        // the cache, this read or the next step would fail.
        seen.push_back(c.integer(0));
    });
    EXPECT_EQ(seen, (std::vector<qint64>{0, 1, 2}));
}
