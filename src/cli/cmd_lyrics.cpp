// versilla-cli lyrics FILE [--melody N] [--gleich] [--check]
// Opens FILE as the editor does (on a temporary data folder) and prints what
// opening derives as one JSON object in UTF-8: song length, end tick, time
// signature, shown BPM, tempo list, melody notes, copyright list, the faults of
// a damaged file (also told on standard error) and the rows of the assignment
// list in list order. A song without lyric events gives the rows of its Soft
// Karaoke text events (.kar). With --check it prints instead which lyric kinds
// the song holds: {"lyricEvents":[{"track":T,"syllables":N}...],
// "softKaraoke":{"track":T,"syllables":N} or null,"disagree":B,
// "firstDifference":K}, and a warning on standard error when the two disagree.
#include "Command.h"
#include "Faults.h"
#include "Json.h"
#include "SongSession.h"

#include "text/CodePage1252.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace versilla::cli {
namespace {

constexpr const char* kName = "lyrics";

bool parseChannel(const std::string& text, std::int32_t& out)
{
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && out >= 1 && out <= 16;
}

std::string u8(std::string_view cp1252) { return jsonString(text::cp1252ToUtf8(cp1252)); }

std::string render(const song::Workspace& ws, const core::ReadFaults& faults)
{
    const song::SongFacts& f = ws.facts();
    std::string out = "{";
    out += "\"songLengthMs\":" + std::to_string(f.songLengthMs);
    out += ",\"endTick\":" + std::to_string(f.endTick);
    out += ",\"timeSignature\":" + u8(f.taktart);
    out += ",\"shownBpm\":" + std::to_string(f.shownBpm);
    out += ",\"tempo\":[";
    bool first = true;
    for (const song::TempoEntry& e : ws.tempoList()) {
        out += first ? "" : ",";
        first = false;
        out += "{\"tick\":" + std::to_string(e.startTick) + ",\"ms\":" + std::to_string(e.startMs) +
               ",\"tempo\":" + std::to_string(e.tempo) + ",\"bpm\":" + std::to_string(e.bpm) + "}";
    }
    out += "],\"melody\":[";
    first = true;
    for (const song::MelodyNote& n : ws.melodyNotes()) {
        out += first ? "" : ",";
        first = false;
        out += '[';
        out += std::to_string(n.tick);
        out += ',';
        out += std::to_string(n.note);
        out += ',';
        out += std::to_string(n.position);
        out += n.sharp ? ",true]" : ",false]";
    }
    out += "],\"copyright\":[";
    first = true;
    for (const song::CopyrightEntry& c : ws.copyrights()) {
        out += first ? "" : ",";
        first = false;
        out += '[';
        out += u8(c.text);
        out += ',';
        out += std::to_string(c.ms);
        out += ']';
    }
    out += "],\"faults\":" + faultsJson(faults);
    out += ",\"rows\":[";
    first = true;
    for (const lyrics::Row& r : ws.list().rows()) {
        out += first ? "" : ",";
        first = false;
        out += "{\"zeit\":" + std::to_string(r.zeit) + ",\"strzeit\":" + u8(r.strzeit) + ",\"text\":" + u8(r.text) +
               ",\"gesticks\":" + std::to_string(r.gesticks) + "}";
    }
    out += "]}\n";
    return out;
}

std::string renderCheck(const song::LyricKindsReport& report)
{
    auto kind = [](const song::LyricKindCount& k) {
        return "{\"track\":" + std::to_string(k.track) + ",\"syllables\":" + std::to_string(k.syllables) + "}";
    };
    std::string out = "{\"lyricEvents\":[";
    for (std::size_t i = 0; i < report.lyricEvents.size(); ++i)
        out += (i ? "," : "") + kind(report.lyricEvents[i]);
    out += "],\"softKaraoke\":" + (report.softKaraoke ? kind(*report.softKaraoke) : std::string("null"));
    out += std::string(",\"disagree\":") + (report.disagree ? "true" : "false");
    out += ",\"firstDifference\":" + std::to_string(report.firstDifference) + "}\n";
    return out;
}

int lyricsCommand(const std::vector<std::string>& args)
{
    std::string file;
    bool check = false;
    song::WorkspaceSettings settings;
    settings.melodie = 1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--gleich") {
            settings.gleich = true;
        } else if (arg == "--check") {
            check = true;
        } else if (arg == "--melody") {
            if (i + 1 >= args.size() || !parseChannel(args[i + 1], settings.melodie))
                return usageError(kName, "--melody takes a channel from 1 to 16");
            ++i;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError(kName, "unknown option '" + arg + "'");
        } else if (file.empty()) {
            file = arg;
        } else {
            return usageError(kName, "expected one FILE");
        }
    }
    if (file.empty())
        return usageError(kName, "expected FILE");

    std::string error;
    auto session = SongSession::create(error);
    if (!session) {
        std::fprintf(stderr, "versilla-cli %s: %s\n", kName, error.c_str());
        return 1;
    }
    song::Workspace& ws = session->workspace();
    ws.setSettings(settings);
    const song::CommandResult result = ws.openFile(file);
    printFaults(kName, file, result.faults);
    if (result.outcome == song::Outcome::Failed) {
        std::fprintf(stderr, "versilla-cli %s: %s\n", kName, result.error.c_str());
        return 1;
    }
    if (result.outcome == song::Outcome::Refused) {
        std::fprintf(stderr, "versilla-cli %s: %s: %s\n", kName, file.c_str(),
                     messageText(result.message->message, result.message->appendText).c_str());
        return 1;
    }
    if (check && ws.lyricKinds().disagree)
        std::fprintf(stderr, "versilla-cli %s: %s: %s\n", kName, file.c_str(),
                     ws.lyricKinds().firstDifference > 0
                         ? ("lyric events and Soft Karaoke texts disagree from syllable " +
                            std::to_string(ws.lyricKinds().firstDifference))
                               .c_str()
                         : "lyric events and Soft Karaoke texts hold different numbers of syllables");
    const std::string json = check ? renderCheck(ws.lyricKinds()) : render(ws, result.faults);
    std::fwrite(json.data(), 1, json.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

const Command reg(kName, "FILE [--melody N] [--gleich] [--check]", &lyricsCommand);

} // namespace
} // namespace versilla::cli
