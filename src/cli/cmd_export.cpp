// versilla-cli export SONG [--lrc OUT.lrc] [--txt OUT.txt] [--melody N]
// Opens SONG as the editor does (lyric events, or the Soft Karaoke text events of
// a .kar) and writes its timed lyrics: --lrc as enhanced LRC in UTF-8 ("[ti:]"
// from the song's title, one line per lyric line with "[mm:ss.xx]" at its start
// and "<mm:ss.xx>" before every syllable), --txt as the lyric text file of the
// lyric text editor (Windows-1252, CR LF). Each file is replaced atomically.
// A song without lyrics: exit 1, nothing written.
#include "Command.h"
#include "SongSession.h"

#include "player/KaraokePanes.h"
#include "song/LyricTextFile.h"
#include "song/SongWriter.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace versilla::cli {
namespace {

constexpr const char* kName = "export";

int fail(const std::string& message)
{
    std::fprintf(stderr, "versilla-cli %s: %s\n", kName, message.c_str());
    return 1;
}

int exportCommand(const std::vector<std::string>& args)
{
    std::string file;
    std::string lrc;
    std::string txt;
    song::WorkspaceSettings settings;
    settings.melodie = 1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--lrc" || arg == "--txt") {
            if (!hasValue)
                return usageError(kName, arg + " takes the output file");
            (arg == "--lrc" ? lrc : txt) = args[++i];
        } else if (arg == "--melody") {
            std::int32_t channel = 0;
            const std::string& value = hasValue ? args[i + 1] : arg;
            auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), channel);
            if (!hasValue || ec != std::errc() || p != value.data() + value.size() || channel < 1 || channel > 16)
                return usageError(kName, "--melody takes a channel from 1 to 16");
            settings.melodie = channel;
            ++i;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError(kName, "unknown option '" + arg + "'");
        } else if (file.empty()) {
            file = arg;
        } else {
            return usageError(kName, "expected one SONG");
        }
    }
    if (file.empty() || (lrc.empty() && txt.empty()))
        return usageError(kName, "expected SONG and --lrc OUT or --txt OUT");

    std::string error;
    auto session = SongSession::create(error);
    if (!session)
        return fail(error);
    song::Workspace& ws = session->workspace();
    ws.setSettings(settings);
    const song::CommandResult opened = ws.openFile(file);
    if (opened.outcome == song::Outcome::Failed)
        return fail(opened.error);
    if (opened.outcome == song::Outcome::Refused)
        return fail(file + ": " + messageText(opened.message->message, opened.message->appendText));
    if (ws.list().rowCount() == 0)
        return fail(file + ": the song holds no lyrics");

    if (!lrc.empty())
        if (song::SongStatus s = song::writeFileAtomically(lrc, ws.lrc()); !s)
            return fail(s.message());
    if (!txt.empty()) {
        std::vector<std::string> texts;
        for (const lyrics::Row& row : ws.list().rows())
            texts.push_back(row.text);
        if (song::SongStatus s =
                song::writeFileAtomically(txt, song::lyricTextFromSong(player::songLyricListOfTexts(texts)));
            !s)
            return fail(s.message());
    }
    return 0;
}

const Command reg(kName, "SONG [--lrc OUT.lrc] [--txt OUT.txt] [--melody N]", &exportCommand);

} // namespace
} // namespace versilla::cli
