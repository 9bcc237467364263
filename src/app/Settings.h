#pragma once
#include "storage/Status.h"
#include "storage/Table.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace versilla::app {

/// The settings row "Versilla.dbf", open exclusively for the whole run. Every
/// write locks the row, writes and unlocks (which stores it).
class Settings {
public:
    /// Standard background colour (red 200, green 241, blue 253).
    static constexpr std::int64_t kStandardBackground = 16642504;

    /// Opens the settings table exclusively. Fails with the table's error.
    storage::Status open(const std::filesystem::path& dataDir);

    /// What openOrRecover() found.
    struct Recovery {
        /// Failure: the table cannot be used and was left as it is (locked by
        /// another process, unreadable, or the fresh table could not be made).
        storage::Status status;
        /// Set when the table was damaged: the name it is kept under now.
        std::filesystem::path keptAs;
        /// What was wrong with it (the table's own text).
        std::string damage;
    };
    /// Opens the settings table exclusively and checks that it holds exactly
    /// one valid row. A table that cannot be read as one valid row is never
    /// replaced in place: it is renamed beside itself with the date and time
    /// ("Versilla-2026-12-13-045132.dbf", never over an existing file), and a
    /// fresh table with the row of a new table is made and opened; keptAs and
    /// damage say so. A table that is locked or cannot be read at all is left
    /// alone and fails.
    Recovery openOrRecover(const std::filesystem::path& dataDir,
                           std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

    /// Why the open table's current contents are not one valid settings row
    /// (row count, a missing or retyped field, a value that is not a number or
    /// a colour, a logical that is neither true nor false); empty when valid.
    std::string rowDamage() const;
    /// Patterns of the damage descriptions: "%1" the file name, "%2" the field
    /// (or the number of valid rows), "%3" the value held (or the number of rows).
    struct DamageTexts {
        std::string rows = "%1: %2 valid rows of %3 instead of exactly one";
        std::string missing = "%1: field %2 is missing";
        std::string wrongType = "%1: field %2 has the wrong type";
        std::string blank = "%1: field %2 is blank";
        std::string notLogical = "%1: field %2 holds \"%3\", not a logical value";
        std::string notNumber = "%1: field %2 holds \"%3\", not a number";
        std::string notColour = "%1: field %2 holds \"%3\", not a colour";
    };
    /// The damage descriptions in the interface language; empty patterns keep the built-in ones.
    void setDamageTexts(const DamageTexts& texts);
    /// Stores and closes; closing a closed table does nothing.
    void close();
    bool isOpen() const { return m_table.isOpen(); }

    /// Makes the table hold exactly one row (a fresh one with FARBE 12632256
    /// and every other field blank) unless it already holds exactly one.
    storage::Status ensureOneRow();

    std::int64_t integer(std::string_view field) const;
    bool boolean(std::string_view field) const;
    bool isBlank(std::string_view field) const;

    /// Locked writes of one field. Fail with the table's error.
    storage::Status writeInteger(std::string_view field, std::int64_t value);
    storage::Status writeBoolean(std::string_view field, bool value);
    storage::Status writeBlank(std::string_view field);

    storage::Table& table() { return m_table; }

private:
    /// Opens the table as it is, without adding fields.
    storage::Status openAsItIs(const std::filesystem::path& dataDir);
    template <class Write>
    storage::Status lockedWrite(Write write);

    storage::Table m_table;
    DamageTexts m_damageTexts;
};

} // namespace versilla::app
