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

/// Tells the faults of a damaged song file on standard error. Returns true when
/// the command must stop: the file has faults and `salvage` was not given
/// (then a last line says that nothing was written and how to write what
/// could be read anyway).
bool stopForFaults(const char* command, const std::string& path, const core::ReadFaults& faults, bool salvage);

} // namespace versilla::cli
