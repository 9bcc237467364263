// versilla-cli events FILE: the song as the reader sees it, as one JSON object.
#include "Command.h"
#include "Faults.h"
#include "SongInput.h"
#include "SongSession.h"

#include "core/TMidiFile.h"
#include "song/Workspace.h"
#include "text/CodePage1252.h"

#include <cstdio>
#include <string>

namespace {

using versilla::core::TMidiFile;

void appendJsonString(std::string& out, std::string_view utf8) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += ch;
        }
    }
    out += '"';
}

// Appends two lowercase hex digits per byte, high nibble first. For example, bytes 0xF0 0x7E give
// "f07e", and an empty input appends nothing.
void appendHex(std::string& out, std::string_view bytes) {
    static const char hex[] = "0123456789abcdef";
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        out += hex[c >> 4];
        out += hex[c & 0xF];
    }
}

// Writes the buffered text to stdout and empties the string while keeping its capacity. The fwrite
// result is not checked here.
void flush(std::string& out) {
    std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
}

// Needs exactly one argument. It reads the song, reports its faults, refuses a song with no usable
// time base, then streams the JSON in chunks.
int events(const std::vector<std::string>& args) {
    if (args.size() != 1)
        return versilla::cli::usageError("events", args.empty() ? "missing FILE" : "exactly one FILE expected");

    // No playback here: the song object's thread only starts when playing.
    TMidiFile song;
    std::string error;
    if (!versilla::cli::readSongInput(args[0], song, error)) {
        std::fprintf(stderr, "versilla-cli events: %s\n", error.c_str());
        return 1;
    }
    // Faults are told before the time-base check, so they are reported even for a file that is
    // then refused.
    versilla::cli::printFaults("events", args[0], song.Faults());
    // Like every other command (lyrics among them), none of whose times could be
    // worked out.
    if (const auto refusal = versilla::song::timeBaseRefusal(song.Division())) {
        std::fprintf(stderr, "versilla-cli events: %s: %s\n", args[0].c_str(),
                     versilla::cli::messageText(refusal->message, refusal->appendText).c_str());
        return 1;
    }

    std::string out;
    // The buffer starts at 65536 bytes. The check after each event flushes it once it passes 64512
    // bytes, so a long song is written in pieces instead of being held whole.
    out.reserve(1 << 16);
    out += "{\"format\":" + std::to_string(song.Format());
    out += ",\"trackCount\":" + std::to_string(song.TrackCount());
    out += ",\"division\":" + std::to_string(song.Division());
    out += ",\"bpm\":" + std::to_string(song.Bpm());
    out += ",\"faults\":" + versilla::cli::faultsJson(song.Faults());
    out += ",\"tracks\":[";
    // Each track becomes {"name":…,"events":[…]}. The track name is converted from Windows-1252 to
    // UTF-8 before escaping.
    for (std::int32_t t = 0; t < song.TrackCount(); ++t) {
        const auto* track = song.GetTrack(t);
        if (t > 0)
            out += ',';
        out += "{\"name\":";
        appendJsonString(out, versilla::text::cp1252ToUtf8(track->GetName()));
        out += ",\"events\":[";
        for (std::int32_t i = 0; i < track->EventCount(); ++i) {
            const auto& ev = *track->GetEvent(i);
            if (i > 0)
                out += ',';
            // Each event is a five-element array [ticks,status,data1,data2,"hexdata"], for example
            // [480,144,60,100,""].
            out += '[';
            out += std::to_string(ev.Ticks);
            out += ',';
            out += std::to_string(ev.Status);
            out += ',';
            out += std::to_string(ev.Data1);
            out += ',';
            out += std::to_string(ev.Data2);
            out += ",\"";
            appendHex(out, ev.Data);
            out += "\"]";
            if (out.size() > (1 << 16) - 1024)
                flush(out);
        }
        out += "]}";
    }
    out += "]}\n";
    flush(out);
    // Exit status 1 when the final flush of stdout fails.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// A static object registers the command with its usage text when the program starts.
const versilla::cli::Command reg("events", "FILE   print the song's tracks and events as JSON", &events);

} // namespace
