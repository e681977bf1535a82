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
};
