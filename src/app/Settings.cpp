#include "app/Settings.h"

#include "storage/Schemas.h"

#include <cctype>
#include <string>
#include <system_error>
#include <vector>

namespace versilla::app {

namespace {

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
    if (!storage::readSchema(dataDir, storage::kSettingsAlias, have)) return storage::Status::success(); // open reports it
    storage::Schema merged = have;
    for (const storage::FieldDef& field : storage::schemas::settings().fields) {
        bool present = false;
        for (const storage::FieldDef& old : have.fields) present = present || sameName(old.name, field.name);
        if (!present) merged.fields.push_back(field);
    }
    if (merged.fields.size() == have.fields.size()) return storage::Status::success();

    storage::OpenOptions options;
    options.exclusive = true;
    storage::Table old;
    if (auto status = old.open(dataDir, storage::kSettingsAlias, options); !status) return status;
    std::vector<std::vector<std::string>> rows;
    for (old.goTop(); !old.eof(); old.skip()) {
        std::vector<std::string>& values = rows.emplace_back();
        for (const storage::FieldDef& field : have.fields) values.push_back(old.fieldAsString(field.name));
    }
    const std::filesystem::path target = old.dbfPath();
    (void)old.close();

    const std::string scratch = std::string(storage::kSettingsAlias) + "_neu";
    if (auto status = storage::createTable(dataDir, scratch, merged); !status) return status;
    storage::Status status = storage::Status::success();
    {
        storage::Table fresh;
        status = fresh.open(dataDir, scratch, options);
        for (std::size_t r = 0; status && r < rows.size(); ++r) {
            status = fresh.appendBlank();
            for (std::size_t f = 0; status && f < have.fields.size(); ++f)
                status = fresh.replaceString(have.fields[f].name, rows[r][f]);
            if (status) status = fresh.unlock();
        }
        if (status) status = fresh.close();
        else (void)fresh.close();
    }
    std::error_code ec;
    const std::filesystem::path scratchPath = dataDir / (scratch + ".dbf");
    if (status) {
        std::filesystem::rename(scratchPath, target, ec);
        if (ec) status = storage::Status::failure(target.string() + ": " + ec.message());
    }
    std::filesystem::remove(scratchPath, ec);
    return status;
}

} // namespace

storage::Status Settings::open(const std::filesystem::path& dataDir) {
    if (auto status = addMissingFields(dataDir); !status) return status;
    storage::OpenOptions options;
    options.exclusive = true;
    options.atomicWrites = true;
    auto status = m_table.open(dataDir, storage::kSettingsAlias, options);
    if (status) m_table.goTop();
    return status;
}

void Settings::close() {
    (void)m_table.close();
}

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
    return lockedWrite([&] { return m_table.replaceInteger(field, value); });
}

storage::Status Settings::writeBoolean(std::string_view field, bool value) {
    return lockedWrite([&] { return m_table.replaceBoolean(field, value); });
}

storage::Status Settings::writeBlank(std::string_view field) {
    return lockedWrite([&] { return m_table.replaceBlank(field); });
}

} // namespace versilla::app
