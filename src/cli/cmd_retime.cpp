// versilla-cli retime SONG --taps TAPS -o OUT [--from K] [--snap MS] [--melody N] [--gleich] [--salvage]
// Opens SONG and reads its lyric rows as opening does, then re-times them by
// the taps of TAPS as the editor's taps over existing syllables do: each tap
// gives the next syllable (from syllable K, 1-based, line breaks not counted)
// and its line-break row the tap time, and moves every later row by the same
// offset. --snap MS puts a tap within MS of the start of a note of melody
// channel N (default 1) onto that note. The rows are written into the song as
// "Eintragen" does and the result saved as OUT (replaced atomically).
// Prints {"rows":N,"retimed":N,"snapped":N,"moved":N}; "moved" counts the rows
// that only the carried offset moved. Taps past the last syllable are ignored
// and said on standard error. A song without syllables, a TAPS file that is not
// one non-negative number per line, taps not in increasing order, or a tap the
// re-timing refuses: its reason on standard error, exit 1, nothing written.
#include "Command.h"
#include "DamagedSongRule.h"
#include "SongInput.h"
#include "SongSession.h"

#include "song/Retime.h"
#include "song/SongStatus.h"
#include "song/WorkingCopies.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace versilla::cli {
namespace {

constexpr const char* kName = "retime";

int fail(const std::string& message) {
    std::fprintf(stderr, "versilla-cli %s: %s\n", kName, message.c_str());
    return 1;
}


/// One tap time in ms: digits with an optional fraction, blanks around it;
/// the nearest whole ms.
bool parseTap(std::string line, std::int32_t& ms) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos)
        return false;
    line.erase(0, start);
    double value = 0;
    const char* end = line.data() + line.size();
    auto [p, ec] = std::from_chars(line.data(), end, value, std::chars_format::fixed);
    if (ec != std::errc() || p != end || !(value >= 0) || line[0] == '-' || line[0] == '+')
        return false;
    const double rounded = std::nearbyint(value);
    if (rounded > std::numeric_limits<std::int32_t>::max())
        return false;
    ms = static_cast<std::int32_t>(rounded);
    return true;
}

bool readTaps(const std::string& path, std::vector<std::int32_t>& taps, std::string& error) {
    std::string bytes;
    if (song::SongStatus s = song::readFileBytes(path, bytes); !s) {
        error = s.message();
        return false;
    }
    std::size_t lineNumber = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            end = bytes.size();
        ++lineNumber;
        std::int32_t ms = 0;
        if (!parseTap(bytes.substr(at, end - at), ms)) {
            error = path + ": line " + std::to_string(lineNumber) + " is not a non-negative number of ms";
            return false;
        }
        if (!taps.empty() && ms <= taps.back()) {
            error = path + ": line " + std::to_string(lineNumber) + ": the taps are not in increasing order";
            return false;
        }
        taps.push_back(ms);
        at = end + 1;
    }
    if (taps.empty()) {
        error = path + ": no taps";
        return false;
    }
    return true;
}

int retimeCommand(const std::vector<std::string>& args, const DamagedSongRule& rule) {
    std::string songPath;
    std::string tapsPath;
    std::string out;
    int from = 1;
    int snap = 0;
    song::WorkspaceSettings settings;
    settings.melodie = 1;
    settings.textspur = 1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "-o") {
            if (!hasValue)
                return usageError(kName, "-o takes the output file");
            out = args[++i];
        } else if (arg == "--taps") {
            if (!hasValue)
                return usageError(kName, "--taps takes a file of tap times");
            tapsPath = args[++i];
        } else if (arg == "--from") {
            if (!hasValue || !parseInt(args[i + 1], from, 1, std::numeric_limits<int>::max()))
                return usageError(kName, "--from takes a syllable number from 1");
            ++i;
        } else if (arg == "--snap") {
            if (!hasValue || !parseInt(args[i + 1], snap, 0, 60000))
                return usageError(kName, "--snap takes a tolerance in ms from 0 to 60000");
            ++i;
        } else if (arg == "--melody") {
            int channel = 0;
            if (!hasValue || !parseInt(args[i + 1], channel, 1, 16))
                return usageError(kName, "--melody takes a channel from 1 to 16");
            settings.melodie = channel;
            ++i;
        } else if (arg == "--gleich") {
            settings.gleich = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError(kName, "unknown option '" + arg + "'");
        } else if (songPath.empty()) {
            songPath = arg;
        } else {
            return usageError(kName, "only one SONG");
        }
    }
    if (songPath.empty() || tapsPath.empty() || out.empty())
        return usageError(kName, "expected SONG, --taps TAPS and -o OUT");

    std::vector<std::int32_t> taps;
    std::string error;
    if (!readTaps(tapsPath, taps, error))
        return fail(error);

    auto session = SongSession::create(error);
    if (!session)
        return fail(error);
    song::Workspace& ws = session->workspace();
    ws.setSettings(settings);
    const song::CommandResult opened = ws.openFile(songPath);
    if (opened.outcome == song::Outcome::Failed)
        return fail(opened.error);
    if (opened.outcome == song::Outcome::Refused)
        return fail(songPath + ": " + messageText(opened.message->message, opened.message->appendText));
    if (rule.refuses(kName, songPath, opened.faults))
        return 1;

    lyrics::AssignmentList& list = ws.list();
    const std::vector<lyrics::Row> before = list.rows();
    if (song::syllablePositions(before).empty())
        return fail(songPath + ": the song holds no syllables to re-time");

    song::RetimeRun run(from - 1);
    int snapped = 0;
    std::set<std::uint32_t> tapped;
    std::size_t used = 0;
    for (; used < taps.size(); ++used) {
        const song::RetimeTap tap =
            run.tap(list, ws.tempoList(), taps[used], snap > 0 ? &ws.melodyNotes() : nullptr, snap);
        if (tap.kind == song::RetimeTap::Kind::PastEnd)
            break;
        if (tap.kind == song::RetimeTap::Kind::Refused)
            return fail(tapsPath + ": tap " + std::to_string(used + 1) + ": " +
                        messageText(tap.refusal->message, tap.refusal->appendText));
        if (tap.snapped)
            ++snapped;
        tapped.insert(list.row(tap.position).recNo);
        if (tap.position + 1 < list.rowCount() && list.row(tap.position + 1).text == lyrics::kLineBreakText)
            tapped.insert(list.row(tap.position + 1).recNo);
    }
    if (used < taps.size())
        std::fprintf(stderr, "versilla-cli %s: %zu tap(s) past the last syllable ignored\n", kName,
                     taps.size() - used);

    std::map<std::uint32_t, std::int32_t> oldTimes;
    for (const lyrics::Row& r : before)
        oldTimes[r.recNo] = r.zeit;
    int moved = 0;
    for (const lyrics::Row& r : list.rows())
        if (!tapped.count(r.recNo) && oldTimes.count(r.recNo) && oldTimes[r.recNo] != r.zeit)
            ++moved;
    const int rows = list.rowCount();

    if (const std::string error = writeLyricsAndSave(ws, kName, out); !error.empty())
        return fail(error);
    std::printf("{\"rows\":%d,\"retimed\":%d,\"snapped\":%d,\"moved\":%d}\n", rows, run.retimed(), snapped,
                moved);
    return 0;
}

const SongWritingCommand reg(kName, "SONG --taps TAPS -o OUT [--from K] [--snap MS] [--melody N] [--gleich]",
                             &retimeCommand);

} // namespace
} // namespace versilla::cli
