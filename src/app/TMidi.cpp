/*
 * Forwards each song event that falls due to the current playback hook; destruction stops playback
 * first.
 */
#include "app/TMidi.h"

#include "player/PlaybackHook.h"

namespace versilla::app {

TMidi::~TMidi() {
    ShutdownPlayback();
}

void TMidi::MidiEvent(const core::TMidiEvent& event) {
    if (player::PlaybackHook* hook = m_hook.load()) hook->onEvent(*this, event);
}

} // namespace versilla::app
