#pragma once

#include <span>

class SqlDatabase;

// The gamenet database's schema as the steps that build it: step k brings a
// file from version k - 1 to version k. BraxStore::migrate walks them.
struct StoreSchema
{
    // The version a file has after the last step.
    static constexpr int version = 10;

    struct Step
    {
        // The version the file has after this step.
        int version = 0;
        // The statements of a step that changes tables, run in one call.
        const char *statements = nullptr;
        // A step that changes rows instead.
        void (*data)(SqlDatabase &db) = nullptr;

        void run(SqlDatabase &db) const;
    };

    // Every step, in order.
    static std::span<const Step> steps();

    // An index that only makes reads fast. The schema version does not count
    // it: each opening of the main process makes it when missing (an older
    // build reads and writes the file as before, and keeps it up to date).
    struct ReadIndex
    {
        const char *name;
        // The table it lies on; the index is not made without the table.
        const char *table;
        const char *create;
    };
    static std::span<const ReadIndex> readIndexes();
    // Makes the missing read indexes of a file at this schema version, in one
    // transaction (none on a file of another version). Answers false, with
    // nothing changed, when that fails; reads are then only slower.
    static bool ensureReadIndexes(SqlDatabase &db) noexcept;

    // The change stamps: one row per table of the floor's snapshot in the
    // table change_stamps, moved by triggers on every insert, update and
    // delete of that table, whichever connection or build writes it. A reader
    // that keeps a copy of a table compares its stamp after another
    // connection committed. Not counted by the schema version either: each
    // main opening makes what is missing of them.
    static constexpr const char *stampTable = "change_stamps";
    static std::span<const char *const> stampedTables();
    // Whether the stamps table, its row of every stamped table and every
    // trigger are there (read only).
    static bool hasChangeStamps(SqlDatabase &db);
    // Makes what is missing of the stamps on a file at this schema version
    // that has every stamped table, in one transaction. Answers false, with
    // nothing changed, when that fails; readers then read whole tables.
    static bool ensureChangeStamps(SqlDatabase &db) noexcept;
};
