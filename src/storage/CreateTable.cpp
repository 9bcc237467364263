/*
 * Creates, inspects and copies table structures on disk. createTable checks a Schema fully before
 * it touches any file, then writes the optional memo and tag side files and the table file last,
 * each through writeFileAtomically. readSchema does the reverse: it parses the table header with
 * parseHeader and reads an optional tag file. copyStructure chains the two, so the target gets the
 * template's fields and tags with no records.
 */
#include "storage/Table.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "storage/DbfFile.h"

namespace versilla::storage {

namespace fs = std::filesystem;
using namespace detail;

// Every validation error returns before the in-use check and before any write, so a rejected
// schema leaves existing files as they were.
Status createTable(const fs::path& folder, std::string_view alias, const Schema& schema)
{
    const fs::path dbf = findFile(folder, alias, ".dbf");
    const std::string name = dbf.string();
    if (schema.fields.empty())
        return Status::failure(name + ": a table needs at least one field");
    std::set<std::string> names;
    bool memo = false;
    // Starts at 1 for the byte each record holds ahead of its fields; two fields of widths 10 and
    // 3 give 14.
    int recLen = 1;
    for (const auto& f : schema.fields) {
        if (!validFieldName(f.name))
            return Status::failure(name + ": bad field name '" + f.name + "'");
        // Names are compared in upper case, so "Text" and "TEXT" count as the same field.
        if (!names.insert(upper(f.name)).second)
            return Status::failure(name + ": field " + f.name + " appears twice");
        if (auto st = validateField(f); !st)
            return Status::failure(name + ": " + st.message());
        memo = memo || f.type == FieldType::Memo;
        recLen += f.width;
    }
    // The record length is stored in a 16-bit header field.
    if (recLen > 65535)
        return Status::failure(name + ": record too long");
    std::set<std::string> tagNames;
    for (const auto& t : schema.tags) {
        if (!validFieldName(t.name) || !tagNames.insert(upper(t.name)).second)
            return Status::failure(name + ": bad or duplicate tag name '" + t.name + "'");
        if (t.parts.empty())
            return Status::failure(name + ": tag " + t.name + " has no key");
        for (const auto& p : t.parts)
            if (!names.count(upper(p.field)))
                return Status::failure(name + ": tag " + t.name + " uses unknown field " + p.field);
    }
    if (auto st = checkNotInUse(dbf); !st)
        return st;

    // A header for zero records followed by the end-of-file byte, so the new table holds no rows.
    std::string image = buildHeader(schema.fields, 0);
    image += '\x1A';
    std::error_code ec;
    const fs::path fpt = findFile(folder, alias, ".fpt");
    const fs::path tagsFile = findFile(folder, alias, ".tags");
    if (memo) {
        if (auto st = writeFileAtomically(fpt, emptyMemoFile()); !st)
            return st;
    } else {
        // A table without memo fields does not keep a memo file from an earlier structure; a
        // missing file or a failed removal is ignored through ec.
        fs::remove(fpt, ec);
    }
    if (!schema.tags.empty()) {
        if (auto st = writeFileAtomically(tagsFile, formatTags(schema.tags)); !st)
            return st;
    } else {
        fs::remove(tagsFile, ec);
    }
    // The table file is replaced last, after its side files are in place.
    return writeFileAtomically(dbf, image);
}

Status readSchema(const fs::path& folder, std::string_view alias, Schema& out)
{
    const fs::path dbf = findFile(folder, alias, ".dbf");
    std::ifstream in(dbf, std::ios::binary);
    if (!in)
        return Status::failure(dbf.string() + ": cannot open table: " + std::strerror(errno));
    std::stringstream ss;
    ss << in.rdbuf();
    Layout layout;
    // parseHeader also checks the record area against the file size, so a truncated table fails
    // here.
    if (auto st = parseHeader(ss.str(), dbf.string(), layout); !st)
        return st;
    // Field names arrive upper-cased from parseHeader. If the tag file fails below, out still
    // holds these fields, with an empty tag list.
    out.fields = layout.fields;
    out.tags.clear();
    const fs::path tagsFile = findFile(folder, alias, ".tags");
    std::error_code ec;
    // Without a tag file the schema has no tags.
    if (fs::exists(tagsFile, ec)) {
        // A folder or device in its place reads as empty: say what it is instead.
        if (!fs::is_regular_file(tagsFile, ec))
            return Status::failure(tagsFile.string() + ": not a file");
        std::ifstream tin(tagsFile, std::ios::binary);
        std::stringstream ts;
        ts << tin.rdbuf();
        if (auto st = parseTags(ts.str(), out.tags); !st)
            return Status::failure(tagsFile.string() + ": " + st.message());
    }
    return Status::success();
}

Status copyStructure(const fs::path& folder, std::string_view templateAlias, std::string_view targetAlias)
{
    Schema schema;
    if (auto st = readSchema(folder, templateAlias, schema); !st)
        return st;
    // The template is read in full before createTable runs its in-use check on the target.
    return createTable(folder, targetAlias, schema);
}

} // namespace versilla::storage
