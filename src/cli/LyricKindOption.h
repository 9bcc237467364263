#pragma once
// The --as option of the commands that write lyrics into a song.
#include "song/SoftKaraoke.h"

#include <string>

namespace versilla::cli {

/// "lyric", "text" or "both" as the lyric kind; false for anything else.
inline bool parseLyricKind(const std::string& text, song::LyricKind& out)
{
    if (text == "lyric")
        out = song::LyricKind::LyricEvents;
    else if (text == "text")
        out = song::LyricKind::SoftKaraoke;
    else if (text == "both")
        out = song::LyricKind::Both;
    else
        return false;
    return true;
}

} // namespace versilla::cli
