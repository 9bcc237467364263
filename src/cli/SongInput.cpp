/*
 * Loads a song file into a TMidiFile. A read error, an empty file and a file without any readable
 * track each become a message that names the path.
 */
#include "SongInput.h"

#include "song/WorkingCopies.h"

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
    // Zero tracks after adopting the bytes means nothing could be read as MIDI.
    if (song.TrackCount() == 0) {
        error = path + ": not a Standard MIDI File (no MIDI track could be read)";
        return false;
    }
    return true;
}

} // namespace versilla::cli
