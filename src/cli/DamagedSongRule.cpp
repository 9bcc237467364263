/*
 * Prints a read song's faults on standard error and decides, from the salvage flag, whether a
 * song-writing command must stop.
 */
#include "DamagedSongRule.h"

#include "Faults.h"

#include <cstdio>

namespace versilla::cli {

bool DamagedSongRule::refuses(const char* command, const std::string& path, const core::ReadFaults& faults) const
{
    printFaults(command, path, faults);
    // Faults are printed even in salvage mode, so the user still sees what was lost.
    if (faults.empty() || m_salvage)
        return false;
    std::fprintf(stderr,
                 "versilla-cli %s: %s: nothing written, the output would lose what could not be read; "
                 "--salvage writes what could be read\n",
                 command, path.c_str());
    return true;
}

} // namespace versilla::cli
