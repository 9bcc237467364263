// versilla-cli render SONG -o OUT [--soundfont SF2] [--rate 44100|48000] [--lrc] [--salvage]
// Opens SONG as the editor does and renders it to audio through the built-in
// synthesizer: every channel event and system-exclusive block at the sample
// its tick falls on by the song's tempo changes, the release of the last notes
// after the end (at most 3 s), peak-normalised to -1 dBFS. OUT's extension
// chooses the format: .wav (16-bit PCM), .flac or .ogg (Vorbis). OUT is
// replaced atomically. --lrc also writes the timed lyrics as enhanced LRC
// beside it (OUT with the extension .lrc). Progress goes to standard error, as
// a bar when that is a terminal. A damaged song is refused unless --salvage.
#include "Command.h"
#include "DamagedSongRule.h"
#include "SongInput.h"
#include "SongSession.h"

#include "player/FluidSynthPort.h"
#include "render/AudioRender.h"
#include "song/SongWriter.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace versilla::cli {
namespace {

constexpr const char* kName = "render";

int fail(const std::string& message)
{
    std::fprintf(stderr, "versilla-cli %s: %s\n", kName, message.c_str());
    return 1;
}

/// A bar redrawn in place on a terminal; otherwise a line every tenth.
class ProgressReport {
public:
    ProgressReport() : m_terminal(::isatty(STDERR_FILENO) == 1) {}
    void operator()(double fraction)
    {
        const int percent = static_cast<int>(fraction * 100.0);
        if (m_terminal) {
            if (percent == m_last)
                return;
            constexpr int kWidth = 40;
            const int filled = percent * kWidth / 100;
            std::fprintf(stderr, "\r[%s%s] %3d %%", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                         std::string(static_cast<std::size_t>(kWidth - filled), '.').c_str(), percent);
            std::fflush(stderr);
        } else {
            if (percent / 10 == m_last / 10)
                return;
            std::fprintf(stderr, "versilla-cli %s: %d %%\n", kName, percent / 10 * 10);
        }
        m_last = percent;
    }
    void finish()
    {
        if (m_terminal && m_last >= 0)
            std::fprintf(stderr, "\n");
    }

private:
    bool m_terminal;
    int m_last = -10; // below every share, also in tenths
};

int renderCommand(const std::vector<std::string>& args)
{
    std::string file;
    std::string out;
    render::RenderSettings settings;
    bool lrc = false;
    bool salvage = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "-o") {
            if (!hasValue)
                return usageError(kName, "-o takes the output file");
            out = args[++i];
        } else if (arg == "--soundfont") {
            if (!hasValue)
                return usageError(kName, "--soundfont takes a SoundFont file");
            settings.soundFont = args[++i];
        } else if (arg == "--rate") {
            if (!hasValue || (args[i + 1] != "44100" && args[i + 1] != "48000"))
                return usageError(kName, "--rate takes 44100 or 48000");
            settings.sampleRate = std::stoi(args[++i]);
        } else if (arg == "--lrc") {
            lrc = true;
        } else if (arg == "--salvage") {
            salvage = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError(kName, "unknown option '" + arg + "'");
        } else if (file.empty()) {
            file = arg;
        } else {
            return usageError(kName, "expected one SONG");
        }
    }
    if (file.empty() || out.empty())
        return usageError(kName, "expected SONG and -o OUT");

    // Everything that can be refused is refused before the long part.
    if (!render::formatForPath(out))
        return fail(out + ": unknown audio format '" + std::filesystem::path(out).extension().string() +
                    "'; use .wav, .flac or .ogg");
    if (settings.soundFont.empty())
        settings.soundFont = player::findGeneralMidiSoundFont();
    if (settings.soundFont.empty())
        return fail("no General MIDI SoundFont found; --soundfont names one");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(settings.soundFont, ec))
        return fail(settings.soundFont + ": no such SoundFont file");

    std::string error;
    auto session = SongSession::create(error);
    if (!session)
        return fail(error);
    song::Workspace& ws = session->workspace();
    song::WorkspaceSettings wsSettings;
    wsSettings.melodie = 1;
    ws.setSettings(wsSettings);
    const song::CommandResult opened = ws.openFile(file);
    if (opened.outcome == song::Outcome::Failed)
        return fail(opened.error);
    if (opened.outcome == song::Outcome::Refused)
        return fail(file + ": " + messageText(opened.message->message, opened.message->appendText));
    if (DamagedSongRule(salvage).refuses(kName, file, opened.faults))
        return 1;
    const std::filesystem::path lrcPath = std::filesystem::path(out).replace_extension(".lrc");
    if (lrc && ws.list().rowCount() == 0)
        return fail(file + ": the song holds no lyrics for --lrc; nothing written");

    const render::RenderSchedule schedule = render::scheduleSong(ws.song(), ws.tempoList(), settings.sampleRate);
    ProgressReport report;
    const auto started = std::chrono::steady_clock::now();
    const render::RenderResult result =
        render::renderToFile(schedule, out, settings, [&report](double f) { report(f); });
    report.finish();
    if (result.status != render::RenderStatus::Done)
        return fail(result.error);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "versilla-cli %s: %s: %.1f s of audio in %.1f s\n", kName, out.c_str(), result.seconds,
                 wall);
    if (lrc)
        if (song::SongStatus s = song::writeFileAtomically(lrcPath, ws.lrc()); !s)
            return fail(s.message());
    return 0;
}

const Command reg(kName, "SONG -o OUT.wav|.flac|.ogg [--soundfont SF2] [--rate 44100|48000] [--lrc] [--salvage]",
                  &renderCommand);

} // namespace
} // namespace versilla::cli
