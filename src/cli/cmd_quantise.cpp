// versilla-cli quantise SONG --grid quarter|eighth|eighth-triplet|sixteenth -o OUT [--text-channel N] [--salvage]
// (the grids' German names viertel, achtel, achteltriolen, sechzehntel are taken too)
// Opens SONG and reads its lyric rows as opening does, snaps every row to the
// grid with the beat synchronisation of the editor, writes the rows into the
// song as "Eintragen" does (into the track of text channel N, default 1) and saves the result as OUT (replaced atomically).
// Prints {"rows":N,"moved":N}. A refusal (a damaged SONG without --salvage
// among them): its message on standard error, exit 1, nothing written.
#include "Command.h"
#include "SongSession.h"

#include "lyrics/Quantise.h"
#include "song/SongWriter.h"
#include "song/TempoList.h"
#include "song/WorkingCopies.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace versilla::cli {
namespace {

constexpr const char* kName = "quantise";

int fail(const std::string& message)
{
    std::fprintf(stderr, "versilla-cli %s: %s\n", kName, message.c_str());
    return 1;
}

int gridIndex(const std::string& name)
{
    // The English names, and the German ones of the editor's grid setting.
    static const char* const kGrids[][2] = {{"quarter", "viertel"},
                                            {"eighth", "achtel"},
                                            {"eighth-triplet", "achteltriolen"},
                                            {"sixteenth", "sechzehntel"}};
    for (int i = 0; i < 4; ++i)
        if (name == kGrids[i][0] || name == kGrids[i][1])
            return i;
    return -1;
}

int quantiseCommand(const std::vector<std::string>& args, const DamagedSongRule& rule)
{
    std::string songPath;
    std::string out;
    int grid = -1;
    std::int32_t textChannel = 1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-o") {
            if (i + 1 >= args.size())
                return usageError(kName, "-o takes the output file");
            out = args[++i];
        } else if (arg == "--grid") {
            if (i + 1 >= args.size() || (grid = gridIndex(args[i + 1])) < 0)
                return usageError(kName, "--grid takes quarter, eighth, eighth-triplet or sixteenth");
            ++i;
        } else if (arg == "--text-channel") {
            const std::string value = i + 1 < args.size() ? args[i + 1] : std::string();
            const auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), textChannel);
            if (value.empty() || ec != std::errc() || p != value.data() + value.size() || textChannel < 1 ||
                textChannel > 16)
                return usageError(kName, "--text-channel takes a channel from 1 to 16");
            ++i;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError(kName, "unknown option '" + arg + "'");
        } else if (songPath.empty()) {
            songPath = arg;
        } else {
            return usageError(kName, "only one SONG");
        }
    }
    if (songPath.empty() || out.empty() || grid < 0)
        return usageError(kName, "expected SONG, --grid and -o OUT");

    std::string error;
    auto session = SongSession::create(error);
    if (!session)
        return fail(error);
    song::Workspace& ws = session->workspace();
    song::WorkspaceSettings settings;
    settings.melodie = 1;
    settings.textspur = textChannel;
    ws.setSettings(settings);
    const song::CommandResult opened = ws.openFile(songPath);
    if (opened.outcome == song::Outcome::Failed)
        return fail(opened.error);
    if (opened.outcome == song::Outcome::Refused)
        return fail(songPath + ": " + messageText(opened.message->message, opened.message->appendText));
    if (rule.refuses(kName, songPath, opened.faults))
        return 1;

    const song::SongFacts& facts = ws.facts();
    const song::TempoList& tempo = ws.tempoList();
    const lyrics::QuantiseResult result =
        lyrics::quantise(ws.list(), grid, facts.ticksPerQuarter, facts.endTick,
                         [&tempo](std::int32_t ticks) { return song::ticksToMs(tempo, ticks); });
    if (result.refusal)
        return fail(messageText(result.refusal->message, result.refusal->appendText));

    if (const std::string error = writeLyricsAndSave(ws, kName, out); !error.empty())
        return fail(error);
    std::printf("{\"rows\":%d,\"moved\":%d}\n", result.rows, result.moved);
    return 0;
}

const SongWritingCommand reg(kName, "SONG --grid quarter|eighth|eighth-triplet|sixteenth -o OUT [--text-channel N]", &quantiseCommand);

} // namespace
} // namespace versilla::cli
