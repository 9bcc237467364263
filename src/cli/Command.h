#pragma once
#include "DamagedSongRule.h"

#include <string>
#include <vector>

namespace versilla::cli {

/// A subcommand: gets the arguments after its name, returns the exit code
/// (0 success, 1 refused or failed, 2 wrong command line).
using CommandFn = int (*)(const std::vector<std::string>& args);

/// A subcommand that writes a song: gets its arguments without "--salvage" and
/// the rule for a damaged input song (DamagedSongRule.h), which it must ask.
using SongWritingFn = int (*)(const std::vector<std::string>& args, const DamagedSongRule& rule);

/// Registers a subcommand at static-initialisation time; each cmd_*.cpp holds one.
struct Command {
    Command(const char* name, const char* usage, CommandFn fn);
};

/// Registers a subcommand that writes a song. Its usage gets " [--salvage]"
/// and the program's usage names it among the commands that write a song.
struct SongWritingCommand {
    SongWritingCommand(const char* name, const char* usage, SongWritingFn fn);
};

/// Prints "usage: versilla-cli <name> <usage>" on standard error and returns 2.
int usageError(const char* name, const std::string& detail = {});

/// An option's whole-number value: true when `text` is all digits (an optional
/// leading '-') and lies in [low, high]; `out` is then that value.
bool parseInt(const std::string& text, int& out, int low, int high);

} // namespace versilla::cli
