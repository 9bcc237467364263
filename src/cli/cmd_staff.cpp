// versilla-cli staff SONG [--page N] [--octave -1|0|1] [--melody N] [--gleich]
// Opens SONG as the editor does and prints one page of the staff view as the
// window would place it, with the song's lyrics as the syllables: one JSON
// object with the first eighth, the song's eighth count and the placed
// syllables ([x, y, text, background, text colour]), notes ([x, y]) and sharps
// ([x, y]) in slot order. Texts are UTF-8; colours are stored colour values
// (red in the lowest byte).
#include "Command.h"
#include "Json.h"
#include "SongSession.h"

#include "staff/StaffLayout.h"
#include "text/CodePage1252.h"

#include <cstdio>
#include <string>

namespace versilla::cli {
namespace {

constexpr const char* kName = "staff";


// The JSON is assembled by hand. A `first` flag puts a comma before every entry but the first, and
// each lyric text is converted from Windows-1252 to UTF-8 before jsonString quotes it.
std::string render(const staff::ViewState& view, int eighthCount, const staff::PageLayout& page) {
    std::string out = "{\"firstEighth\":" + std::to_string(view.firstEighth) +
                      ",\"eighthCount\":" + std::to_string(eighthCount) + ",\"lyrics\":[";
    bool first = true;
    for (const staff::LyricSlot& slot : page.lyrics) {
        out += first ? "[" : ",[";
        first = false;
        out += std::to_string(slot.left) + "," + std::to_string(slot.top) + "," +
               jsonString(text::cp1252ToUtf8(slot.text)) + "," + std::to_string(slot.background) + "," +
               std::to_string(slot.textColour) + "]";
    }
    for (const auto* shapes : {&page.notes, &page.sharps}) {
        out += shapes == &page.notes ? "],\"notes\":[" : "],\"sharps\":[";
        first = true;
        for (const staff::ShapeSlot& slot : *shapes) {
            out += first ? "[" : ",[";
            first = false;
            out += std::to_string(slot.left) + "," + std::to_string(slot.top) + "]";
        }
    }
    out += "]}\n";
    return out;
}

// Options may come before or after SONG, and a value option consumes the following argument
// through ++i. Usage mistakes return 2 through usageError; failures to open or print return 1.
int staffCommand(const std::vector<std::string>& args) {
    std::string file;
    song::WorkspaceSettings settings;
    settings.melodie = 1;
    int pageNumber = 1;
    int octave = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Checking hasValue first means a value option given last is a usage error instead of
        // reading past the end of args.
        const bool hasValue = i + 1 < args.size();
        if (arg == "--gleich") {
            settings.gleich = true;
        } else if (arg == "--melody") {
            int channel = 0;
            if (!hasValue || !parseInt(args[i + 1], channel, 1, 16))
                return usageError(kName, "--melody takes a channel from 1 to 16");
            settings.melodie = channel;
            ++i;
        } else if (arg == "--page") {
            if (!hasValue || !parseInt(args[i + 1], pageNumber, 1, 1000000))
                return usageError(kName, "--page takes a page number from 1");
            ++i;
        } else if (arg == "--octave") {
            if (!hasValue || !parseInt(args[i + 1], octave, -1, 1))
                return usageError(kName, "--octave takes -1, 0 or 1");
            ++i;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError(kName, "unknown option '" + arg + "'");
        } else if (file.empty()) {
            file = arg;
        } else {
            return usageError(kName, "expected one SONG");
        }
    }
    if (file.empty()) return usageError(kName, "expected SONG");

    std::string error;
    auto session = SongSession::create(error);
    if (!session) {
        std::fprintf(stderr, "versilla-cli %s: %s\n", kName, error.c_str());
        return 1;
    }
    song::Workspace& ws = session->workspace();
    ws.setSettings(settings);
    const song::CommandResult result = ws.openFile(file);
    if (result.outcome == song::Outcome::Failed) {
        std::fprintf(stderr, "versilla-cli %s: %s\n", kName, result.error.c_str());
        return 1;
    }
    // A refusal carries its text in result.message, not in result.error, and is printed after the
    // file name.
    if (result.outcome == song::Outcome::Refused) {
        std::fprintf(stderr, "versilla-cli %s: %s: %s\n", kName, file.c_str(),
                     messageText(result.message->message, result.message->appendText).c_str());
        return 1;
    }

    song::MelodyNoteList notes = ws.melodyNotes();
    // The octave becomes semitones: -1 shifts by -12, 1 by 12, and 0 leaves the notes as they are.
    staff::shiftOctave(notes, 12 * octave);
    staff::StaffInput input;
    input.notes = &notes;
    // input only points at the local note list and the workspace's row snapshot, so both must
    // outlive every draw call below.
    input.rows = &ws.rowSnapshot();
    input.ticksPerEighth = ws.facts().ticksPerEighth;
    input.eighthCount = ws.facts().eighthCount;
    staff::ViewState view = staff::freshView();
    staff::PageLayout page = staff::draw(view, staff::kToStart, input);
    // Page N costs N - 1 forward steps after the start. The loop also stops once a page offers no
    // forward step, so on a three-page song --page 5 prints page 3.
    for (int p = 1; p < pageNumber && page.forwardEnabled.value_or(false); ++p)
        page = staff::draw(view, staff::kPageForward, input);

    const std::string json = render(view, input.eighthCount, page);
    std::fwrite(json.data(), 1, json.size(), stdout);
    // The exit status also reports whether flushing standard output succeeded.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// This is a plain Command, so main passes no --salvage handling to it.
const Command reg(kName, "SONG [--page N] [--octave -1|0|1] [--melody N] [--gleich]", &staffCommand);

} // namespace
} // namespace versilla::cli
