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
};
