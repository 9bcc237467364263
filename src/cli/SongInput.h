#pragma once
// Reading the song file a command is given, with one wording for every way it
// can fail.
#include "core/ReadFault.h"
#include "core/TMidiFile.h"

#include <string>

namespace versilla::cli {

/// Reads `path` into `song`. Fails, with the reason in `error` (naming the
/// file), when the file cannot be opened or read (missing, a folder, no
/// permission), is empty, or holds no MIDI track (not a Standard MIDI File).
bool readSongInput(const std::string& path, core::TMidiFile& song, std::string& error);

} // namespace versilla::cli
