#pragma once
#include "core/TMidiFile.h"

#include <atomic>

namespace versilla::player {
class PlaybackHook;
}

namespace versilla::app {

/// The window's song object. Its event hook is where playback reaches the
/// window: every event goes to the playback hook the window sets.
class TMidi : public core::TMidiFile {
public:
    TMidi() = default;
    explicit TMidi(core::PlaybackSetup setup) : core::TMidiFile(std::move(setup)) {}
    /// Stops the player first, so the hook never runs on a half-destroyed object.
    ~TMidi() override;

    /// The hook events go to (null: they pass unheard). Set while stopped.
    void setHook(player::PlaybackHook* hook) { m_hook.store(hook); }

    /// Called for every event that falls due. Never throws.
    void MidiEvent(const core::TMidiEvent& event) override;

private:
    std::atomic<player::PlaybackHook*> m_hook{nullptr};
};

} // namespace versilla::app
