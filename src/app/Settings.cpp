/*
 * Keeps the settings table open for the whole run and reads and writes the fields of its single
 * row. When a sound table from an older version lacks fields, a copy with every field is built
 * under a scratch name and renamed over the old file. openOrRecover checks a table first, either
 * its row against kFields or, when it will not open, the file's raw bytes. A damaged file is
 * renamed beside itself with a time stamp, and a fresh table is created in its place. Every write
 * goes through lockedWrite: lock the record, write, then unlock, or cancel on failure.
 */
#include "app/Settings.h"

#include "storage/Schemas.h"

#include <cctype>
#include <ctime>
#include <fstream>
#include <sstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace versilla::app {

namespace {

// Compares names byte by byte without regard to ASCII case, so "farbe" matches "FARBE". Strings of
// different lengths differ at once.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// A settings table from an older version lacks fields added since. It gets them
// (blank, so they read as their defaults) with every value it holds kept; the
// new table replaces the old one by a rename only when it is complete.
storage::Status addMissingFields(const std::filesystem::path& dataDir) {
    storage::Schema have;
    // A schema that cannot be read is not this function's error: returning success lets the open
    // that follows report the real failure.
    if (!storage::readSchema(dataDir, storage::kSettingsAlias, have)) return storage::Status::success(); // open reports it
    storage::Schema merged = have;
    for (const storage::FieldDef& field : storage::schemas::settings().fields) {
        bool present = false;
        // The match ignores case, so a field stored as "farbe" counts as present and is not added
        // a second time.
        for (const storage::FieldDef& old : have.fields) present = present || sameName(old.name, field.name);
        if (!present) merged.fields.push_back(field);
    }
    // No field was added, so the table is already complete and nothing is rebuilt.
    if (merged.fields.size() == have.fields.size()) return storage::Status::success();

    storage::OpenOptions options;
    options.exclusive = true;
    storage::Table old;
    if (auto status = old.open(dataDir, storage::kSettingsAlias, options); !status) return status;
    std::vector<std::vector<std::string>> rows;
    // Each row's values are copied as strings in the old field order. rows[r][f] therefore lines
    // up with have.fields[f] when they are written back.
    for (old.goTop(); !old.eof(); old.skip()) {
        std::vector<std::string>& values = rows.emplace_back();
        for (const storage::FieldDef& field : have.fields) values.push_back(old.fieldAsString(field.name));
    }
    // The path is taken before close, because it is the rename target once the new table is
    // written.
    const std::filesystem::path target = old.dbfPath();
    (void)old.close();

    const std::string scratch = std::string(storage::kSettingsAlias) + "_neu";
    // The scratch table is created beside the settings table with the merged layout, the old
    // fields first and the added ones after them.
    if (auto status = storage::createTable(dataDir, scratch, merged); !status) return status;
    storage::Status status = storage::Status::success();
    {
        storage::Table fresh;
        status = fresh.open(dataDir, scratch, options);
        // Every step runs only while status holds, so the first failure stops the copy and is the
        // one returned. Added fields keep the blank values that appendBlank gives them.
        for (std::size_t r = 0; status && r < rows.size(); ++r) {
            status = fresh.appendBlank();
            for (std::size_t f = 0; status && f < have.fields.size(); ++f)
                status = fresh.replaceString(have.fields[f].name, rows[r][f]);
            // Unlocking stores the row just filled before the next one is appended.
            if (status) status = fresh.unlock();
        }
        // The status of close counts only if all went well; after an earlier error close is still
        // called, but that error is kept.
        if (status) status = fresh.close();
        else (void)fresh.close();
    }
    std::error_code ec;
    const std::filesystem::path scratchPath = dataDir / (scratch + ".dbf");
    if (status) {
        // The old file is replaced only after the new table is fully written and closed. A failed
        // copy or rename leaves the old table as it was.
        std::filesystem::rename(scratchPath, target, ec);
        if (ec) status = storage::Status::failure(target.string() + ": " + ec.message());
    }
    // The scratch file is removed in every case. After a successful rename it no longer exists,
    // and the error that gives is ignored.
    std::filesystem::remove(scratchPath, ec);
    return status;
}

namespace fs = std::filesystem;

// Chooses which value check rowDamage applies to a non-blank field.
enum class Kind { Number, Colour, Logical };

// One field that a valid row needs: its name, its stored type and how its text is checked.
struct Expected {
    const char* name;
    storage::FieldType type;
    Kind kind;
    bool required; ///< blank is not a valid value
};

// The fields a settings row must hold. Fields added later are not looked at,
// so an older table stays valid when the row grows.
constexpr Expected kFields[] = {
    {"FARBE", storage::FieldType::Numeric, Kind::Colour, true},
    {"FARBEBACK", storage::FieldType::Numeric, Kind::Colour, false},
    {"COPYRIGHT", storage::FieldType::Logical, Kind::Logical, false},
    {"GLEICH", storage::FieldType::Logical, Kind::Logical, false},
    {"INSTLANG", storage::FieldType::Numeric, Kind::Number, false},
    {"DEVICENR", storage::FieldType::Numeric, Kind::Number, false},
    {"MELODIE", storage::FieldType::Numeric, Kind::Number, false},
    {"TEXTSPUR", storage::FieldType::Numeric, Kind::Number, false},
    {"RUNEVENTS", storage::FieldType::Logical, Kind::Logical, false},
    {"SPRACHE", storage::FieldType::Numeric, Kind::Number, false},
    {"QUANTISIER", storage::FieldType::Numeric, Kind::Number, false},
};

/// The whole text is a whole number (an optional minus, then digits).
bool isWholeNumber(const std::string& text, long long& value) {
    // A leading '-' counts as a sign only when more follows, so "-" alone fails the digit check.
    // "-42" gives i = 1, two digits, value -42. The 12-digit limit keeps stoll inside long long.
    std::size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
    if (i == text.size() || text.size() - i > 12) return false;
    for (std::size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    value = std::stoll(text);
    return true;
}

// Builds "<stem>-YYYY-MM-DD-HHMMSS.dbf" in the table's folder from local time. When that name is
// taken, "-2", "-3" and so on are appended until one is free. A name whose existence cannot be
// checked also counts as taken, so nothing is written over.
fs::path backupName(const fs::path& dbf, std::chrono::system_clock::time_point now) {
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &tm);
    const std::string stem = dbf.stem().string() + "-" + stamp;
    fs::path candidate = dbf.parent_path() / (stem + ".dbf");
    std::error_code ec;
    for (int n = 2; fs::exists(candidate, ec) || ec; ++n)
        candidate = dbf.parent_path() / (stem + "-" + std::to_string(n) + ".dbf");
    return candidate;
}

} // namespace

// Adds the missing fields before opening, so reads and writes always find the full current layout.
// An upgrade failure is returned without opening.
storage::Status Settings::open(const std::filesystem::path& dataDir) {
    if (auto status = addMissingFields(dataDir); !status) return status;
    return openAsItIs(dataDir);
}

storage::Status Settings::openAsItIs(const std::filesystem::path& dataDir) {
    storage::OpenOptions options;
    options.exclusive = true;
    options.atomicWrites = true;
    auto status = m_table.open(dataDir, storage::kSettingsAlias, options);
    // Moves to the first record so reads and writes address the single settings row.
    if (status) m_table.goTop();
    return status;
}

namespace {

// Replaces "%1" to "%3" with the arguments; any other '%' is copied as it is. For example, "%1:
// field %2 is blank" with "Versilla.dbf" and "FARBE" gives "Versilla.dbf: field FARBE is blank". A
// missing a3 turns "%3" into nothing.
std::string filled(std::string pattern, const std::string& a1, const std::string& a2, const std::string& a3 = {}) {
    const std::string args[] = {a1, a2, a3};
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '3') {
            out += args[pattern[i + 1] - '1'];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

} // namespace

// Each empty text falls back to its built-in pattern from a default-constructed DamageTexts, so a
// partly translated set still gives full messages.
void Settings::setDamageTexts(const DamageTexts& texts) {
    const DamageTexts standard;
    const auto pick = [](const std::string& text, const std::string& fallback) {
        return text.empty() ? fallback : text;
    };
    m_damageTexts.rows = pick(texts.rows, standard.rows);
    m_damageTexts.missing = pick(texts.missing, standard.missing);
    m_damageTexts.wrongType = pick(texts.wrongType, standard.wrongType);
    m_damageTexts.blank = pick(texts.blank, standard.blank);
    m_damageTexts.notLogical = pick(texts.notLogical, standard.notLogical);
    m_damageTexts.notNumber = pick(texts.notNumber, standard.notNumber);
    m_damageTexts.notColour = pick(texts.notColour, standard.notColour);
}

// Returns only the first problem found. The row count is checked first, then each kFields entry in
// order: presence, stored type, blank, then the value. Fields not listed in kFields are not
// checked.
std::string Settings::rowDamage() const {
    const DamageTexts& t = m_damageTexts;
    const std::string file = m_table.dbfPath().filename().string();
    if (m_table.recCount() != 1 || m_table.rowCount() != 1)
        return filled(t.rows, file, std::to_string(m_table.rowCount()), std::to_string(m_table.recCount()));
    for (const Expected& want : kFields) {
        const std::string name(want.name);
        const int index = m_table.fieldIndex(want.name);
        if (index < 0) return filled(t.missing, file, name);
        if (m_table.fields()[static_cast<std::size_t>(index)].type != want.type)
            return filled(t.wrongType, file, name);
        const std::string text = m_table.fieldAsString(want.name);
        // A blank is an error only for a required field; any other blank field reads as its
        // default and needs no value check.
        if (text.empty()) {
            if (want.required) return filled(t.blank, file, name);
            continue;
        }
        long long value = 0;
        switch (want.kind) {
        case Kind::Logical:
            // A logical must be exactly one of the characters T, F, t, f, Y, N, y, n or '?'.
            if (text.size() != 1 || std::string_view("TFtfYNyn?").find(text[0]) == std::string_view::npos)
                return filled(t.notLogical, file, name, text);
            break;
        case Kind::Number:
            if (!isWholeNumber(text, value)) return filled(t.notNumber, file, name, text);
            break;
        case Kind::Colour:
            // A colour must be a whole number from 0 to 0xFFFFFF, so "-1" and "16777216" are both
            // rejected.
            if (!isWholeNumber(text, value) || value < 0 || value > 0xFFFFFF)
                return filled(t.notColour, file, name, text);
            break;
        }
    }
    return {};
}

Settings::Recovery Settings::openOrRecover(const std::filesystem::path& dataDir,
                                           std::chrono::system_clock::time_point now) {
    Recovery result;
    // The check comes first, so a damaged table is kept with its own bytes; a
    // sound one from an older version then gets the fields added since.
    result.status = openAsItIs(dataDir);
    if (result.status) {
        result.damage = rowDamage();
        if (result.damage.empty()) {
            close();
            result.status = open(dataDir);
            return result;
        }
    } else {
        // Only a file that was read and found damaged is taken out of the way;
        // a lock or a read error leaves it alone.
        const fs::path dbf = m_table.isOpen() ? m_table.dbfPath() : dataDir / (std::string(storage::kSettingsAlias) + ".dbf");
        // Only a plain file is read (a folder in its place fails to read with
        // an exception); the open failure then stays the answer.
        std::error_code kind;
        // is_regular_file is also false when the check itself fails, so in that case the open
        // failure is returned unchanged.
        if (!fs::is_regular_file(dbf, kind)) return result;
        std::ifstream in(dbf, std::ios::binary);
        if (!in) return result;
        std::ostringstream image;
        image << in.rdbuf();
        const std::string bytes = std::move(image).str();
        // Nothing copied from a file that has bytes: a read error, not damage.
        const auto size = fs::file_size(dbf, kind);
        // A read error, or fewer bytes read than the file size, counts as unreadable, not damaged,
        // and the file is left alone.
        if (in.bad() || kind || bytes.size() != size) return result;
        const storage::Status check = storage::checkTableImage(bytes, dbf.string());
        // If the raw image passes the check, the open failed for another reason, such as a lock,
        // so nothing is renamed.
        if (check) return result;
        result.damage = check.message();
    }

    // Both branches that find damage reach this point. If the table is still open it is closed, so
    // the file can be renamed.
    fs::path dbf = dataDir / (std::string(storage::kSettingsAlias) + ".dbf");
    if (m_table.isOpen()) {
        dbf = m_table.dbfPath();
        (void)m_table.close();
    }
    const fs::path kept = backupName(dbf, now);
    std::error_code ec;
    // If the rename fails, the damaged file stays in place and no new table is created. The
    // message names the damage and the backup name that was tried.
    fs::rename(dbf, kept, ec);
    if (ec) {
        result.status = storage::Status::failure(dbf.string() + ": damaged (" + result.damage +
                                                 "), and it cannot be kept as " + kept.string() + ": " + ec.message());
        return result;
    }
    result.keptAs = kept;
    // The fresh table gets the full current layout. open() then has nothing to add, and
    // resetSettingsRow writes the one row of a new table.
    result.status = storage::createTable(dataDir, storage::kSettingsAlias, storage::schemas::settings());
    if (result.status) result.status = open(dataDir);
    if (result.status) result.status = storage::resetSettingsRow(m_table);
    if (result.status) m_table.goTop();
    return result;
}

void Settings::close() {
    (void)m_table.close();
}

// A table that already holds exactly one row is only moved to it. Otherwise resetSettingsRow
// decides the result, and the record pointer goes to the top in both cases.
storage::Status Settings::ensureOneRow() {
    if (m_table.rowCount() == 1) {
        m_table.goTop();
        return storage::Status::success();
    }
    auto status = storage::resetSettingsRow(m_table);
    m_table.goTop();
    return status;
}

std::int64_t Settings::integer(std::string_view field) const {
    return m_table.fieldAsInteger(field);
}

bool Settings::boolean(std::string_view field) const {
    return m_table.fieldAsBoolean(field);
}

bool Settings::isBlank(std::string_view field) const {
    return m_table.isBlank(field);
}

template <class Write>
storage::Status Settings::lockedWrite(Write write) {
    if (m_table.eof()) m_table.goTop();
    if (auto status = m_table.recordLock(); !status) return status;
    auto status = write();
    if (!status) {
        m_table.cancel();
        return status;
    }
    return m_table.unlock();
}

storage::Status Settings::writeInteger(std::string_view field, std::int64_t value) {
    // The lambda captures field and value by reference. This holds because lockedWrite calls it
    // before this function returns.
    return lockedWrite([&] { return m_table.replaceInteger(field, value); });
}

storage::Status Settings::writeBoolean(std::string_view field, bool value) {
    return lockedWrite([&] { return m_table.replaceBoolean(field, value); });
}

storage::Status Settings::writeBlank(std::string_view field) {
    return lockedWrite([&] { return m_table.replaceBlank(field); });
}

} // namespace versilla::app
