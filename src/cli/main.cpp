/*
 * Runs versilla-cli's subcommands. Each command file defines a static Command or
 * SongWritingCommand, whose constructor stores the command's usage text and function in a registry
 * keyed by name. main looks up argv[1] there and passes the remaining arguments on. For a
 * song-writing command it first strips every --salvage and turns it into a DamagedSongRule.
 * usageError and parseInt are shared helpers: usageError returns exit status 2, and parseInt
 * accepts only a whole in-range number.
 */
#include "Command.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <string>

namespace versilla::cli {
namespace {
constexpr const char* kSalvage = "--salvage";

struct Entry {
    std::string usage;
    CommandFn fn = nullptr;
    SongWritingFn writes = nullptr;
};
// The map is a function-local static so that registrations made by other files' static objects
// find it constructed, whatever order the translation units are initialised in.
std::map<std::string, Entry>& registry() {
    static std::map<std::string, Entry> commands;
    return commands;
}
void printUsage() {
    std::fprintf(stderr, "usage: versilla-cli <command> [arguments]\ncommands:\n");
    std::string writing;
    // std::map keeps the names sorted, so commands are listed alphabetically, and the writing ones
    // appear in that same order in the closing line.
    for (const auto& [name, entry] : registry()) {
        std::fprintf(stderr, "  %s %s\n", name.c_str(), entry.usage.c_str());
        if (entry.writes)
            writing += " " + name;
    }
    std::fprintf(stderr, "commands that write a song:%s\n", writing.c_str());
    std::fprintf(stderr, "they refuse a damaged song (exit 1, nothing written) unless %s asks them to write what "
                         "could be read\n", kSalvage);
}
} // namespace

Command::Command(const char* name, const char* usage, CommandFn fn) { registry()[name] = {usage, fn, nullptr}; }

SongWritingCommand::SongWritingCommand(const char* name, const char* usage, SongWritingFn fn) {
    // The option goes after the arguments, before a note set off by three blanks.
    std::string text(usage);
    // For example, "SONG -o OUT   see below" becomes "SONG -o OUT [--salvage]   see below"; a
    // usage without three blanks gets the option appended at its end.
    const std::size_t note = text.find("   ");
    text.insert(note == std::string::npos ? text.size() : note, std::string(" [") + kSalvage + "]");
    registry()[name] = {std::move(text), nullptr, fn};
}

int usageError(const char* name, const std::string& detail) {
    if (!detail.empty())
        std::fprintf(stderr, "versilla-cli %s: %s\n", name, detail.c_str());
    auto it = registry().find(name);
    std::fprintf(stderr, "usage: versilla-cli %s %s\n", name, it == registry().end() ? "" : it->second.usage.c_str());
    // Exit status 2 marks a usage error. A name missing from the registry still prints the usage
    // line, with nothing after the name.
    return 2;
}

// The whole text must be consumed and lie in [low, high]: "12" passes for 1..16, while "12a", "
// 12", "+12", "" and "17" fail.
bool parseInt(const std::string& text, int& out, int low, int high) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && out >= low && out <= high;
}

} // namespace versilla::cli

int main(int argc, char** argv) {
    using namespace versilla::cli;
    if (argc < 2) {
        printUsage();
        return 2;
    }
    auto it = registry().find(argv[1]);
    if (it == registry().end()) {
        std::fprintf(stderr, "versilla-cli: unknown command '%s'\n", argv[1]);
        printUsage();
        return 2;
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    if (!it->second.writes)
        return it->second.fn(args);
    // Every command that writes a song takes --salvage, anywhere among its arguments.
    const auto salvage = std::remove(args.begin(), args.end(), std::string(kSalvage));
    const DamagedSongRule rule(salvage != args.end());
    args.erase(salvage, args.end());
    return it->second.writes(args, rule);
}
