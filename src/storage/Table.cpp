/*
 * Implements Table over a dBase file. open() takes an flock on the .dbf, reads the whole file into
 * memory, checks the header and delete flags, attaches the memo file, and builds the in-memory
 * tags from the optional .tags sidecar before landing on the first row. Navigation (goTop,
 * goBottom, skip, seek, go) walks either the selected tag's order vector, limited by range(), or
 * plain record numbers, passing over rows flagged '*'. Reads take field text from the current-row
 * buffer buf. The replace* writers format into buf, or queue a memo in memoPending, and set dirty.
 * Cursor moves call settle() first; deleteRecord() and pack() call store() before rewriting rows,
 * while zap() discards a pending row.
 */
#include "storage/Table.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "storage/FieldText.h"
#include "storage/TableImpl.h"

namespace versilla::storage {

namespace fs = std::filesystem;
using namespace detail;

namespace {

// parseHeader fills layout; then the first byte of every record must be a delete flag, either
// blank (live) or '*' (deleted). Example: headerLength 296 and recordLength 50 put record 3 (i =
// 2) at byte 396. The error names records 1-based.
Status checkImage(const std::string& file, const std::string& name, Layout& layout)
{
    if (auto st = parseHeader(file, name, layout); !st)
        return st;
    for (std::uint32_t i = 0; i < layout.recordCount; ++i) {
        // i is widened to std::size_t before the multiply, so the offset is computed in that width
        // rather than in 32 bits.
        const char flag = file[layout.headerLength + std::size_t{i} * layout.recordLength];
        if (flag != ' ' && flag != '*')
            return Status::failure(name + ": record " + std::to_string(i + 1) + " is damaged (bad delete flag)");
    }
    return Status::success();
}

} // namespace

// The layout is thrown away; callers only learn whether the bytes pass the same checks open()
// applies.
Status checkTableImage(const std::string& bytes, const std::string& name)
{
    Layout layout;
    return checkImage(bytes, name, layout);
}

Table::Table() : m(std::make_unique<Impl>()) {}
Table::~Table()
{
    // The cast to void is there because a destructor cannot report a failing store; call close()
    // first to see its Status.
    if (m)
        (void)close();
}
Table::Table(Table&&) noexcept = default;
// A moved-from Table has a null m, which is why the destructor, open() and this operator test it.
// The target is closed first, so its pending row is stored and its files released before the other
// table's state replaces it.
Table& Table::operator=(Table&& other) noexcept
{
    if (this != &other) {
        if (m)
            (void)close();
        m = std::move(other.m);
    }
    return *this;
}

Status Table::open(const fs::path& folder, std::string_view alias, const OpenOptions& options)
{
    // Gives a moved-from object a fresh Impl so it can be opened again.
    if (!m)
        m = std::make_unique<Impl>();
    if (isOpen())
        if (auto st = close(); !st)
            return st;
    // All state is built in a local Impl and moved into *m only after every check passes. On any
    // failure, fresh.closeFiles() runs and *m stays in the closed state that close() left.
    Impl fresh;
    fresh.folder = folder;
    fresh.alias = std::string(alias);
    fresh.opts = options;
    fresh.dbfPath = findFile(folder, alias, ".dbf");
    fresh.fptPath = findFile(folder, alias, ".fpt");
    fresh.tagsPath = findFile(folder, alias, ".tags");
    const std::string name = fresh.dbfPath.string();

    // Lock, then make sure the file we locked is still the one under the name (an
    // atomic rewrite by the previous holder may have replaced it).
    const int attempts = std::max(1, options.lockAttempts);
    int fd = -1;
    // Each attempt opens the file again, because a descriptor whose lock was refused, or that
    // names a replaced file, cannot be reused. lockAttempts below 1 still gives one try. Example:
    // 5 attempts with 100 ms give four pauses, about 0.4 s, before the failure.
    for (int i = 0; i < attempts; ++i) {
        fd = ::open(fresh.dbfPath.c_str(), (options.readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
        // A failing open is returned at once and not retried.
        if (fd < 0)
            return Status::failure(name + ": cannot open table: " + errnoText());
        // LOCK_NB makes flock return at once when the lock is refused, so the waiting happens in
        // this loop.
        if (::flock(fd, (options.exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
            struct stat a {}, b {};
            // Comparing inode and device of the locked descriptor with what the path names now
            // detects a file swapped in by rename. Only a match keeps fd and leaves the loop.
            if (::fstat(fd, &a) == 0 && ::stat(fresh.dbfPath.c_str(), &b) == 0 && a.st_ino == b.st_ino && a.st_dev == b.st_dev)
                break;
        }
        ::close(fd);
        fd = -1;
        if (i + 1 < attempts)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, options.lockRetryMs)));
    }
    // fd is still -1 only when every attempt was refused or found the file replaced.
    if (fd < 0)
        return Status::failure(name + ": table is in use (opened " +
                               std::string(options.exclusive ? "exclusively" : "shared") + " elsewhere, lock refused)");
    fresh.fd = fd;

    std::string file;
    // The bytes are read through the locked descriptor, so the checked image is the file the lock
    // covers.
    if (!readAll(fd, file)) {
        fresh.closeFiles();
        return Status::failure(name + ": cannot read: " + errnoText());
    }
    if (auto st = checkImage(file, name, fresh.layout); !st) {
        fresh.closeFiles();
        return st;
    }
    // Only the record area is kept: recordCount * recordLength bytes after the header. Any bytes
    // past that span are not kept in data.
    fresh.data = file.substr(fresh.layout.headerLength, std::size_t{fresh.layout.recordCount} * fresh.layout.recordLength);

    if (fresh.layout.hasMemo) {
        fresh.fptFd = ::open(fresh.fptPath.c_str(), (options.readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
        if (fresh.fptFd < 0) {
            fresh.closeFiles();
            return Status::failure(fresh.fptPath.string() + ": memo file missing or unreadable: " + errnoText());
        }
        struct stat st {};
        unsigned char h[8];
        // The file must reach kMemoHeaderSize and its first 8 bytes must be readable. Bytes 0-3
        // give the next free block, and bytes 6-7 the block size, both big-endian.
        if (::fstat(fresh.fptFd, &st) != 0 || st.st_size < static_cast<off_t>(kMemoHeaderSize) ||
            ::pread(fresh.fptFd, h, 8, 0) != 8) {
            fresh.closeFiles();
            return Status::failure(fresh.fptPath.string() + ": memo file too short for its header");
        }
        // Example: h[6] = 0x00 and h[7] = 0x40 give a block size of 64.
        fresh.memoBlock = (std::uint32_t{h[6]} << 8) | h[7];
        // A zero block size would divide by zero in minNext below.
        if (fresh.memoBlock == 0) {
            fresh.closeFiles();
            return Status::failure(fresh.fptPath.string() + ": memo file has block size 0");
        }
        fresh.memoSize = static_cast<std::uint64_t>(st.st_size);
        std::uint64_t next = be32(h);
        // next is raised to at least the first whole block past the file's end, so new memos
        // cannot overwrite existing bytes even when the stored pointer is behind. Example: size
        // 1000 and block 64 give minNext (1000 + 63) / 64 = 16, so a stored 12 becomes 16.
        const std::uint64_t minNext = (std::max<std::uint64_t>(fresh.memoSize, kMemoHeaderSize) + fresh.memoBlock - 1) / fresh.memoBlock;
        fresh.memoNext = static_cast<std::uint32_t>(std::max(next, minNext));
    }

    std::error_code ec;
    // Without a .tags file the table simply has no tags. The error_code overloads report
    // filesystem errors instead of throwing, and an error in exists() counts as no file.
    if (fs::exists(fresh.tagsPath, ec)) {
        if (!fs::is_regular_file(fresh.tagsPath, ec)) {
            fresh.closeFiles();
            return Status::failure(fresh.tagsPath.string() + ": not a file");
        }
        std::ifstream in(fresh.tagsPath, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        // The stream state is tested after the copy, so a read failure is reported instead of a
        // partial text being parsed.
        if (!in) {
            fresh.closeFiles();
            return Status::failure(fresh.tagsPath.string() + ": cannot read tag definitions");
        }
        if (auto st = parseTags(ss.str(), fresh.tagDefs); !st) {
            fresh.closeFiles();
            return Status::failure(fresh.tagsPath.string() + ": " + st.message());
        }
    }
    // Every tag part is resolved to a field index here, so a tag naming an unknown field fails the
    // open instead of a later key build.
    for (const auto& def : fresh.tagDefs) {
        Impl::Tag t;
        t.def = def;
        for (const auto& p : def.parts) {
            const int f = fresh.field(p.field);
            if (f < 0) {
                fresh.closeFiles();
                return Status::failure(fresh.tagsPath.string() + ": tag " + def.name + " uses unknown field " + p.field);
            }
            t.fieldIdx.push_back(f);
            const FieldDef& fd = fresh.layout.fields[static_cast<std::size_t>(f)];
            // A Signed part always takes 20 key characters. Other parts take their own width when
            // positive, else the field width, and never less than 0. Example: keyRight(SPRACHE,2)
            // + keyRight(FORM,2) + keyLeft(OBJEKT,30) gives keyWidth 34.
            t.keyWidth += p.kind == KeyKind::Signed ? 20 : static_cast<std::size_t>(std::max(p.width > 0 ? p.width : fd.width, 0));
        }
        fresh.tags.push_back(std::move(t));
    }
    // Tags are built only after every tag has its field indexes and key width.
    fresh.rebuildTags();

    // written equals recordCount whenever data matches the file; zap() and pack() keep that too.
    fresh.written = fresh.layout.recordCount;
    *m = std::move(fresh);
    // goTop() works through m, so it can run only after fresh has been moved in.
    goTop();
    return Status::success();
}

Status Table::close()
{
    if (!m || m->fd < 0)
        return Status::success();
    // Both the store and the header write run even if the first one fails. The first failure is
    // returned, and the files are closed either way.
    Status result = m->store();
    if (auto st = m->writeHeaderCount(); result && !st)
        result = st;
    m->closeFiles();
    *m = Impl();
    return result;
}

bool Table::isOpen() const { return m && m->fd >= 0; }
const std::string& Table::alias() const { return m->alias; }
fs::path Table::dbfPath() const { return m->dbfPath; }
const std::vector<FieldDef>& Table::fields() const { return m->layout.fields; }
const std::vector<TagDef>& Table::tags() const { return m->tagDefs; }
int Table::fieldIndex(std::string_view name) const { return m->field(name); }

Status Table::setTag(std::string_view tagName)
{
    if (!isOpen())
        return Status::failure("table is not open");
    int idx = -1;
    if (!tagName.empty()) {
        // The loop does not stop at a match, so if two names match case-insensitively, the later
        // tag wins.
        for (std::size_t i = 0; i < m->tags.size(); ++i)
            if (iequals(m->tags[i].def.name, tagName))
                idx = static_cast<int>(i);
        if (idx < 0)
            return Status::failure(m->alias + ": unknown tag '" + std::string(tagName) + "'");
    }
    // settle() runs under the old order, before tag and cursor change.
    m->settle();
    m->tag = idx;
    // currentTag() reports the tag's own spelling, not the caller's.
    m->tagName = idx < 0 ? std::string() : m->tags[static_cast<std::size_t>(idx)].def.name;
    m->scoped = false;
    goTop();
    return Status::success();
}

const std::string& Table::currentTag() const { return m->tagName; }

Status Table::setScope(std::string_view low, std::string_view high)
{
    if (!isOpen())
        return Status::failure("table is not open");
    if (m->tag < 0)
        return Status::failure(m->alias + ": a scope needs a selected tag");
    m->settle();
    m->scoped = true;
    // The bounds are stored as given; range() applies them to the selected tag's order.
    m->scopeLo = std::string(low);
    m->scopeHi = std::string(high);
    goTop();
    return Status::success();
}

// Only the flag is cleared, with no settle() and no move, so the cursor keeps its row and later
// skips see the whole order.
void Table::clearScope() { m->scoped = false; }

std::string Table::currentKey() const
{
    if (m->tag < 0 || m->atEof)
        return {};
    // The key is built from buf, so it reflects unstored edits of the current row.
    return m->keyOf(m->tags[static_cast<std::size_t>(m->tag)], m->buf.data());
}

void Table::goTop()
{
    if (!isOpen())
        return;
    m->settle();
    m->atBof = false;
    if (m->tag >= 0) {
        // range() gives the half-open slice [b, e) of order that is visible. posHint remembers the
        // position of the row taken. An empty slice is both eof and bof.
        const auto [b, e] = m->range();
        if (b < e)
            m->setRow(m->tags[static_cast<std::size_t>(m->tag)].order[b]), m->posHint = b;
        else
            m->setEof(), m->atBof = true;
        return;
    }
    // Without a tag, the lowest record number not flagged deleted is the top.
    for (std::uint32_t i = 0; i < m->recCount(); ++i)
        if (!m->deleted(i))
            return m->setRow(i);
    m->setEof();
    m->atBof = true;
}

void Table::goBottom()
{
    if (!isOpen())
        return;
    m->settle();
    m->atBof = false;
    if (m->tag >= 0) {
        const auto [b, e] = m->range();
        if (b < e)
            m->setRow(m->tags[static_cast<std::size_t>(m->tag)].order[e - 1]), m->posHint = e - 1;
        else
            m->setEof(), m->atBof = true;
        return;
    }
    // i counts down from recCount() and tests i - 1, so the loop ends at record 0 without unsigned
    // underflow.
    for (std::uint32_t i = m->recCount(); i > 0; --i)
        if (!m->deleted(i - 1))
            return m->setRow(i - 1);
    m->setEof();
    m->atBof = true;
}

void Table::skip(int n)
{
    if (!isOpen())
        return;
    m->settle();
    // settle() runs even for skip(0), which then leaves the cursor alone.
    if (n == 0)
        return;
    if (m->tag >= 0) {
        const auto& t = m->tags[static_cast<std::size_t>(m->tag)];
        const auto [b, e] = m->range();
        std::int64_t pos;
        if (m->atEof)
            pos = static_cast<std::int64_t>(e);
        else {
            // orderPosOf gives the current row's slot. The check below catches a row that is no
            // longer in order and treats it as the end of the range. Example: range [2, 7) and
            // position 5; skip(3) gives 8, so eof; skip(-4) gives 1 < 2, so bof on the first row
            // in range.
            pos = static_cast<std::int64_t>(m->orderPosOf(t, m->cur));
            if (pos >= static_cast<std::int64_t>(t.order.size()) || t.order[static_cast<std::size_t>(pos)] != m->cur)
                pos = static_cast<std::int64_t>(e); // current row not in the order (deleted): treat as end
        }
        pos += n;
        if (pos < static_cast<std::int64_t>(b)) {
            m->atBof = true;
            if (b < e)
                m->setRow(t.order[b]), m->atBof = true, m->posHint = b;
            else
                m->setEof();
        } else if (pos >= static_cast<std::int64_t>(e)) {
            m->setEof();
            m->atBof = false;
        } else {
            m->setRow(t.order[static_cast<std::size_t>(pos)]);
            m->posHint = static_cast<std::size_t>(pos);
        }
        return;
    }
    // At eof, r starts at recCount(), so skip(-1) reaches the last live row. Only live rows reduce
    // left, which passes over deleted ones. Example: rows 0..4 with row 2 deleted, cur 1, skip(2):
    // r 2 is passed, r 3 leaves 1, r 4 leaves 0, so the cursor lands on row 4.
    std::int64_t r = m->atEof ? static_cast<std::int64_t>(m->recCount()) : static_cast<std::int64_t>(m->cur);
    const int step = n > 0 ? 1 : -1;
    int left = n > 0 ? n : -n;
    while (left > 0) {
        r += step;
        if (r < 0) {
            // goTop() clears bof, so it is set again afterwards to report the run past the start.
            goTop();
            m->atBof = true;
            return;
        }
        if (r >= static_cast<std::int64_t>(m->recCount())) {
            m->setEof();
            m->atBof = false;
            return;
        }
        if (!m->deleted(static_cast<std::uint32_t>(r)))
            --left;
    }
    m->setRow(static_cast<std::uint32_t>(r));
}

bool Table::eof() const { return !isOpen() || m->atEof; }
bool Table::bof() const { return !isOpen() || m->atBof; }

bool Table::seek(std::string_view key)
{
    if (!isOpen())
        return false;
    m->settle();
    m->atBof = false;
    if (m->tag < 0) {
        m->setEof();
        return false;
    }
    const auto& t = m->tags[static_cast<std::size_t>(m->tag)];
    // Each stored key is cut to the search key's length, so a shorter key finds the first row
    // whose key starts with it. keyByRec is indexed by record number.
    auto cut = [&](std::uint32_t r) { return std::string_view(t.keyByRec[r]).substr(0, key.size()); };
    const auto [b, e] = m->range();
    const auto first = t.order.begin() + static_cast<std::ptrdiff_t>(b);
    const auto last = t.order.begin() + static_cast<std::ptrdiff_t>(e);
    // partition_point needs [first, last) sorted in the tag's direction, so the predicate flips to
    // > for a descending tag. Example: ascending keys "0101", "0102", "0201" and seek("01") cut to
    // "01", "01", "02", so the search stops at "0101" and finds it.
    const auto it = t.def.descending ? std::partition_point(first, last, [&](std::uint32_t r) { return cut(r) > key; })
                                     : std::partition_point(first, last, [&](std::uint32_t r) { return cut(r) < key; });
    if (it != last && cut(*it) == key) {
        m->setRow(*it);
        m->posHint = static_cast<std::size_t>(it - t.order.begin());
        return true;
    }
    // When the key is not found, the cursor goes to eof with bof() false, so fields read blank.
    m->setEof();
    return false;
}

std::uint32_t Table::recNo() const
{
    if (!isOpen())
        return 0;
    if (m->atEof && !m->appending)
        return m->recCount() + 1;
    // A row being appended is not yet in the file and is numbered recCount() + 1. Otherwise the
    // 0-based cur is shown as 1-based.
    return m->appending ? m->recCount() + 1 : m->cur + 1;
}

Status Table::go(std::uint32_t recNo)
{
    if (!isOpen())
        return Status::failure("table is not open");
    m->settle();
    m->atBof = false;
    // go() works on raw record numbers and ignores the tag and the scope.
    if (recNo < 1 || recNo > m->recCount()) {
        m->setEof();
        return Status::failure(m->alias + ": no record " + std::to_string(recNo));
    }
    if (m->deleted(recNo - 1)) {
        m->setEof();
        return Status::failure(m->alias + ": record " + std::to_string(recNo) + " is deleted");
    }
    m->setRow(recNo - 1);
    return Status::success();
}

std::uint32_t Table::recCount() const { return isOpen() ? m->recCount() : 0; }

std::uint32_t Table::rowCount() const
{
    if (!isOpen())
        return 0;
    std::uint32_t n = 0;
    // Each call scans every record's flag, so the cost grows with recCount().
    for (std::uint32_t i = 0; i < m->recCount(); ++i)
        n += m->deleted(i) ? 0 : 1;
    return n;
}

// ---- reads -------------------------------------------------------------------

std::string Table::fieldAsString(std::string_view name) const
{
    // Per the header, an unknown name reads blank and is reported in lastError(). A const read can
    // still set it because the state lives behind m.
    const int f = m->fieldOrError(name);
    if (f < 0)
        return {};
    const FieldDef& fd = m->layout.fields[static_cast<std::size_t>(f)];
    if (fd.type == FieldType::Memo) {
        Status st;
        std::string s = m->memoContent(f, st);
        // A memo read cannot return its Status, so a failure is kept in lastError and the partial
        // text returned.
        if (!st)
            m->lastError = st;
        return s;
    }
    const std::string_view v = m->raw(m->buf, f);
    // Numbers are stored right-aligned with leading blanks, so both sides are trimmed. Character
    // text keeps its leading blanks.
    if (fd.type == FieldType::Numeric)
        return trimBoth(v);
    return trimRight(v);
}

std::int64_t Table::fieldAsInteger(std::string_view name) const
{
    const int f = m->fieldOrError(name);
    if (f < 0)
        return 0;
    const std::string_view v = m->raw(m->buf, f);
    if (m->layout.fields[static_cast<std::size_t>(f)].type == FieldType::Logical)
        return logicalTrue(v) ? 1 : 0;
    return fieldInteger(v);
}

double Table::fieldAsDouble(std::string_view name) const
{
    const int f = m->fieldOrError(name);
    if (f < 0)
        return 0;
    double d = 0;
    return parseNumber(m->raw(m->buf, f), d) ? d : 0.0;
}

bool Table::fieldAsBoolean(std::string_view name) const
{
    const int f = m->fieldOrError(name);
    if (f < 0)
        return false;
    return logicalTrue(m->raw(m->buf, f));
}

bool Table::isBlank(std::string_view name) const
{
    const int f = m->fieldOrError(name);
    if (f < 0)
        return true;
    if (m->layout.fields[static_cast<std::size_t>(f)].type == FieldType::Memo)
        return fieldLength(name) == 0;
    return trimBothView(m->raw(m->buf, f)).empty();
}

std::size_t Table::fieldLength(std::string_view name) const
{
    const int f = m->fieldOrError(name);
    if (f < 0)
        return 0;
    const FieldDef& fd = m->layout.fields[static_cast<std::size_t>(f)];
    // Non-memo fields report their declared width, whatever they hold.
    if (fd.type != FieldType::Memo)
        return static_cast<std::size_t>(fd.width);
    Status st;
    const std::size_t n = m->memoContent(f, st).size();
    if (!st)
        m->lastError = st;
    return n;
}

Status Table::copyMemoField(std::string_view name, std::string& out) const
{
    // Unlike the field reads, this uses field(), so an unknown name is returned as a failure and
    // lastError is left alone.
    const int f = m->field(name);
    if (f < 0)
        return Status::failure(m->alias + ": unknown field '" + std::string(name) + "'");
    if (m->layout.fields[static_cast<std::size_t>(f)].type != FieldType::Memo) {
        out = fieldAsString(name);
        return Status::success();
    }
    Status st;
    out = m->memoContent(f, st);
    return st;
}

const Status& Table::lastError() const { return m->lastError; }
void Table::clearError() { m->lastError = Status::success(); }

// ---- field writers (the field is known; the row is editable) -----------------

Status Table::Impl::putString(int f, std::string_view value)
{
    const FieldDef& fd = layout.fields[static_cast<std::size_t>(f)];
    const auto off = static_cast<std::size_t>(layout.offsets[static_cast<std::size_t>(f)]);
    const auto w = static_cast<std::size_t>(fd.width);
    switch (fd.type) {
    case FieldType::Character: {
        // left-aligned, cut or blank-padded to the width
        const std::size_t n = std::min(value.size(), w);
        std::memcpy(buf.data() + off, value.data(), n);
        std::memset(buf.data() + off + n, ' ', w - n);
        break;
    }
    case FieldType::Numeric: {
        if (trimBothView(value).empty()) {
            std::memset(buf.data() + off, ' ', w);
            break;
        }
        double d = 0;
        if (!parseNumber(value, d))
            return Status::failure(alias + ": '" + std::string(value) + "' is not a number for field " + fd.name);
        // The text goes through putDouble so the field's decimals apply. putDouble checks the
        // width before touching buf, so a number that does not fit leaves the old text.
        return putDouble(f, d);
    }
    case FieldType::Logical: {
        const std::string_view v = trimBothView(value);
        char c;
        if (v.empty())
            c = ' ';
        else if (v == "T" || v == "t" || v == "Y" || v == "y")
            c = 'T';
        else if (v == "F" || v == "f" || v == "N" || v == "n")
            c = 'F';
        else
            return Status::failure(alias + ": '" + std::string(v) + "' is not a logical value for field " + fd.name);
        buf[off] = c;
        break;
    }
    case FieldType::Memo:
        // The memo is queued by field index as text; the block itself is written later.
        memoPending[f] = {std::string(value), kMemoTypeText};
        break;
    }
    dirty = true;
    return Status::success();
}

Status Table::Impl::putInteger(int f, std::int64_t value)
{
    const FieldDef& fd = layout.fields[static_cast<std::size_t>(f)];
    // Order of cases: logical as value != 0, numeric without decimals as right-aligned digits,
    // numeric with decimals through putDouble, any other type as its decimal text through
    // putString.
    if (fd.type == FieldType::Logical)
        return putBoolean(f, value != 0);
    if (fd.type == FieldType::Numeric && fd.decimals == 0) {
        // right-aligned, blank-padded on the left
        char* out = buf.data() + layout.offsets[static_cast<std::size_t>(f)];
        // On failure nothing is marked dirty.
        if (!putIntegerRight(value, out, static_cast<std::size_t>(fd.width)))
            return Status::failure(alias + ": " + std::to_string(value) + " does not fit field " + fd.name + " (width " +
                                   std::to_string(fd.width) + ")");
        dirty = true;
        return Status::success();
    }
    if (fd.type == FieldType::Numeric)
        return putDouble(f, static_cast<double>(value));
    // 24 characters hold any int64 in decimal, which with the sign is at most 20.
    char digits[24];
    return putString(f, std::string_view(digits, formatInteger(value, digits)));
}

Status Table::Impl::putDouble(int f, double value)
{
    const FieldDef& fd = layout.fields[static_cast<std::size_t>(f)];
    if (fd.type != FieldType::Numeric)
        return Status::failure(alias + ": field " + fd.name + " is not numeric");
    // NaN and infinities are refused before formatting.
    if (!std::isfinite(value))
        return Status::failure(alias + ": not a finite number for field " + fd.name);
    char text[kNumberTextMax];
    const std::size_t n = formatNumberTo(value, fd.decimals, text);
    const auto w = static_cast<std::size_t>(fd.width);
    if (n > w)
        return Status::failure(alias + ": " + std::string(text, n) + " does not fit field " + fd.name + " (width " +
                               std::to_string(fd.width) + ")");
    char* out = buf.data() + layout.offsets[static_cast<std::size_t>(f)];
    // Right-aligns the text. Example: width 8 and text "12.50" (n = 5) give three blanks, then the
    // text.
    std::memset(out, ' ', w - n);
    std::memcpy(out + (w - n), text, n);
    dirty = true;
    return Status::success();
}

Status Table::Impl::putBoolean(int f, bool value)
{
    const FieldDef& fd = layout.fields[static_cast<std::size_t>(f)];
    if (fd.type != FieldType::Logical)
        return Status::failure(alias + ": field " + fd.name + " is not logical");
    buf[static_cast<std::size_t>(layout.offsets[static_cast<std::size_t>(f)])] = value ? 'T' : 'F';
    dirty = true;
    return Status::success();
}

// ---- writes -------------------------------------------------------------------

Status Table::recordLock()
{
    if (auto st = m->editable(); !st)
        return st;
    // A row being appended is not in data, so the deleted check is skipped for it.
    if (!m->appending && m->deleted(m->cur))
        return Status::failure(m->alias + ": record " + std::to_string(m->cur + 1) + " is deleted");
    m->locked = true;
    return Status::success();
}

Status Table::replaceString(std::string_view name, std::string_view value)
{
    int f = -1;
    if (auto st = m->editableField(name, f); !st)
        return st;
    return m->putString(f, value);
}

Status Table::replaceInteger(std::string_view name, std::int64_t value)
{
    int f = -1;
    if (auto st = m->editableField(name, f); !st)
        return st;
    return m->putInteger(f, value);
}

Status Table::replaceDouble(std::string_view name, double value)
{
    int f = -1;
    if (auto st = m->editableField(name, f); !st)
        return st;
    return m->putDouble(f, value);
}

Status Table::replaceBoolean(std::string_view name, bool value)
{
    int f = -1;
    if (auto st = m->editableField(name, f); !st)
        return st;
    return m->putBoolean(f, value);
}

Status Table::replaceBlank(std::string_view name)
{
    int f = -1;
    if (auto st = m->editableField(name, f); !st)
        return st;
    const FieldDef& fd = m->layout.fields[static_cast<std::size_t>(f)];
    // Blanking fills the whole width with spaces: an empty logical, a blank number, an empty text.
    // A memo becomes a pending empty text.
    if (fd.type == FieldType::Memo)
        m->memoPending[f] = {std::string(), kMemoTypeText};
    else
        m->buf.replace(static_cast<std::size_t>(m->layout.offsets[static_cast<std::size_t>(f)]),
                       static_cast<std::size_t>(fd.width), static_cast<std::size_t>(fd.width), ' ');
    m->dirty = true;
    return Status::success();
}

Status Table::replaceMemoBytes(std::string_view name, std::string_view bytes)
{
    int f = -1;
    if (auto st = m->editableField(name, f); !st)
        return st;
    if (m->layout.fields[static_cast<std::size_t>(f)].type != FieldType::Memo)
        return Status::failure(m->alias + ": field " + m->layout.fields[static_cast<std::size_t>(f)].name + " is not a memo");
    // The picture type marks the memo block as binary content, unlike the text type that
    // replaceString queues.
    m->memoPending[f] = {std::string(bytes), kMemoTypePicture};
    m->dirty = true;
    return Status::success();
}

Status Table::unlock()
{
    if (!isOpen())
        return Status::failure("table is not open");
    return m->store();
}

void Table::cancel()
{
    if (!isOpen())
        return;
    // A row begun by appendStart() was never in data, so dropping it is just a move to eof.
    if (m->appending) {
        m->setEof();
        return;
    }
    // Otherwise the current row is loaded into the buffer again, which throws away its edits.
    m->loadBuffer();
}

bool Table::isModified() const { return isOpen() && (m->dirty || m->appending); }

Status Table::appendBlank()
{
    if (auto st = appendStart(); !st)
        return st;
    if (auto st = appendEnd(); !st)
        return st;
    // appendEnd() stores the blank row at once; the row is then marked locked so replace*() calls
    // can follow.
    m->locked = true;
    return Status::success();
}

Status Table::appendStart()
{
    if (auto st = m->writable(); !st)
        return st;
    // The previous row is stored first, because buf is about to be overwritten with blanks.
    if (auto st = m->store(); !st)
        return st;
    m->buf.assign(m->recLen(), ' ');
    m->memoPending.clear();
    m->dirty = false;
    m->appending = true;
    // eof stays true while appending because the new row is not yet in data; isModified() still
    // reports it through appending.
    m->atEof = true;
    m->atBof = false;
    return Status::success();
}

Status Table::appendEnd()
{
    if (!isOpen())
        return Status::failure("table is not open");
    if (!m->appending)
        return Status::failure(m->alias + ": appendEnd without appendStart");
    return m->store();
}

Status Table::deleteRecord()
{
    if (auto st = m->writable(); !st)
        return st;
    if (m->appending) {
        // An unstored append has nothing in the file to flag, so deleting it only drops it.
        cancel();
        return Status::success();
    }
    if (m->atEof)
        return Status::failure(m->alias + ": no current row to delete");
    // Pending edits are stored first, so they reach data before the flag changes.
    if (auto st = m->store(); !st)
        return st;
    const std::uint32_t r = m->cur;
    // Find the row that follows before the deleted one leaves the order.
    std::int64_t nextRec = -1;
    if (m->tag >= 0) {
        const auto& t = m->tags[static_cast<std::size_t>(m->tag)];
        const auto [b, e] = m->range();
        const std::size_t p = m->orderPos(t, r);
        // A row outside the range gets no successor. The next row in order counts only while it is
        // still inside e.
        if (p + 1 < e && p >= b)
            nextRec = t.order[p + 1];
    } else {
        for (std::uint32_t i = r + 1; i < m->recCount(); ++i)
            if (!m->deleted(i)) {
                nextRec = i;
                break;
            }
    }
    // The flag is set in buf for the stored record and in data so deleted() sees it at once.
    // tagRemove drops the row from every tag, not only the selected one.
    m->buf[0] = '*';
    m->dirty = true;
    for (auto& t : m->tags)
        m->tagRemove(t, r);
    m->data[std::size_t{r} * m->recLen()] = '*';
    // The key is unchanged, so store() only writes the flag byte's record.
    if (auto st = m->store(); !st)
        return st;
    if (nextRec >= 0)
        m->setRow(static_cast<std::uint32_t>(nextRec));
    else
        m->setEof();
    return Status::success();
}

bool Table::isDeleted() const
{
    return isOpen() && !m->atEof && !m->appending && m->buf[0] == '*';
}

Status Table::zap()
{
    if (auto st = m->writable(); !st)
        return st;
    // Pending edits and an unstored append are discarded, not stored.
    m->dirty = false;
    m->appending = false;
    m->memoPending.clear();
    m->data.clear();
    m->layout.recordCount = 0;
    m->written = 0;
    m->headerDirty = true;
    m->rebuildTags();
    if (m->opts.atomicWrites) {
        if (auto st = m->rewriteAtomically(); !st)
            return st;
    } else {
        // The file is cut back to its header and gets the 0x1A end mark, then the header count of
        // 0 is written.
        if (::ftruncate(m->fd, m->layout.headerLength) != 0)
            return Status::failure(m->dbfPath.string() + ": cannot empty: " + errnoText());
        const char eofMark = '\x1A';
        if (!writeAll(m->fd, &eofMark, 1, m->layout.headerLength))
            return Status::failure(m->dbfPath.string() + ": cannot write: " + errnoText());
        if (auto st = m->writeHeaderCount(); !st)
            return st;
    }
    if (m->fptFd >= 0) {
        const std::string empty = emptyMemoFile();
        if (::ftruncate(m->fptFd, 0) != 0 || !writeAll(m->fptFd, empty.data(), empty.size(), 0))
            return Status::failure(m->fptPath.string() + ": cannot empty: " + errnoText());
        // After the reset, new memos start at the first block past the header, kMemoHeaderSize /
        // memoBlock.
        m->memoNext = kMemoHeaderSize / m->memoBlock;
        m->memoSize = kMemoHeaderSize;
    }
    m->setEof();
    m->atBof = true;
    return Status::success();
}

Status Table::pack()
{
    if (auto st = m->writable(); !st)
        return st;
    // Pending edits are stored first so packing includes them.
    if (auto st = m->store(); !st)
        return st;
    std::string kept;
    std::uint32_t n = 0;
    // Live records are copied in their old order, so record numbers close up. Example: 10 records
    // with 3 deleted leave 7, and record 5 becomes 4 if one earlier record was deleted.
    for (std::uint32_t i = 0; i < m->recCount(); ++i)
        if (!m->deleted(i)) {
            kept.append(m->rec(i), m->recLen());
            ++n;
        }
    m->data = std::move(kept);
    m->layout.recordCount = n;
    m->written = n;
    m->headerDirty = true;
    m->rebuildTags();
    if (m->opts.atomicWrites) {
        if (auto st = m->rewriteAtomically(); !st)
            return st;
    } else {
        std::string tail = m->data;
        tail += '\x1A';
        // The rows and end mark are written after the header, then the file is cut to exactly that
        // length so stale bytes past the new end go away.
        if (!writeAll(m->fd, tail.data(), tail.size(), m->layout.headerLength) ||
            ::ftruncate(m->fd, static_cast<off_t>(m->layout.headerLength + tail.size())) != 0)
            return Status::failure(m->dbfPath.string() + ": cannot pack: " + errnoText());
        if (auto st = m->writeHeaderCount(); !st)
            return st;
    }
    goTop();
    return Status::success();
}

Status Table::flush()
{
    if (!isOpen())
        return Status::failure("table is not open");
    // The header count is written only after the store succeeds.
    if (auto st = m->store(); !st)
        return st;
    return m->writeHeaderCount();
}

} // namespace versilla::storage
