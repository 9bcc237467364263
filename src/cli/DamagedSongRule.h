#pragma once
// The one rule for every versilla-cli command that writes a song: a song read
// with faults is written only when --salvage asks for it, so a damaged input
// never turns into a shorter output without the user saying so.
//
// A new command that writes a song registers as a SongWritingCommand (see
// Command.h). The program then takes "--salvage" out of its arguments, adds
// "[--salvage]" to its usage, names it in the list of writing commands, and
// hands the command this rule; the command asks refuses() right after reading
// its input song and stops with exit 1 when it says so.
#include "core/ReadFault.h"

#include <string>

namespace versilla::cli {

class DamagedSongRule {
public:
    explicit DamagedSongRule(bool salvage) : m_salvage(salvage) {}

    bool salvage() const { return m_salvage; }

    /// Names each fault of the song read from `path` on standard error
    /// ("versilla-cli COMMAND: PATH is damaged: ..."). True when the command must
    /// stop: the song has faults and --salvage was not given; a last line then
    /// says that nothing was written and how to write what could be read.
    bool refuses(const char* command, const std::string& path, const core::ReadFaults& faults) const;

private:
    bool m_salvage = false;
};

} // namespace versilla::cli
