#include "SongInput.h"

#include "Faults.h"

#include "song/WorkingCopies.h"

#include <cstdio>

namespace versilla::cli {

bool readSongInput(const std::string& path, core::TMidiFile& song, std::string& error)
{
    std::string bytes;
    if (song::SongStatus s = song::readFileBytes(path, bytes); !s) {
        error = s.message();
        return false;
    }
    if (bytes.empty()) {
        error = path + ": the file is empty";
        return false;
    }
    song.SetFileName(path);
    song.AdoptBytes(std::move(bytes));
    if (song.TrackCount() == 0) {
        error = path + ": not a Standard MIDI File (no MIDI track could be read)";
        return false;
    }
    return true;
}

bool stopForFaults(const char* command, const std::string& path, const core::ReadFaults& faults, bool salvage)
{
    printFaults(command, path, faults);
    if (faults.empty() || salvage)
        return false;
    std::fprintf(stderr,
                 "versilla-cli %s: %s: nothing written, the output would lose what could not be read; "
                 "--salvage writes what could be read\n",
                 command, path.c_str());
    return true;
}

} // namespace versilla::cli
