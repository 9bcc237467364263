// Render speed: seconds of audio per second of wall time for a corpus song
// (Mozart's "Ave verum", about three minutes, a choir and strings), synthesis
// alone and the whole job to Ogg Vorbis in memory.
#include "core/TMidiFile.h"
#include "player/FluidSynthPort.h"
#include "render/AudioRender.h"
#include "song/TempoList.h"

#include <benchmark/benchmark.h>

namespace {

using namespace versilla;

const char* const kSong = VERSILLA_CORPUS_DIR "/real/dmidiplayer/mozart_aveverum.mid";

// Reads the corpus file from disk and schedules it at the given sample rate; both benchmarks call
// it before their timed loop, so file reading stays out of the figures.
render::RenderSchedule schedule(int rate) {
    core::TMidiFile song;
    song.SetFileName(kSong);
    song.ReadFile();
    return render::scheduleSong(song, song::buildTempoList(song), rate);
}

// The iteration-invariant rate multiplies by the iteration count and divides by elapsed time: 180
// s of audio rendered in 30 s of wall time reports 6.
void setRate(benchmark::State& state, double audioSeconds) {
    state.counters["audio_s_per_s"] =
        benchmark::Counter(audioSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Synthesize(benchmark::State& state) {
    const std::string sf = player::findGeneralMidiSoundFont();
    // An empty path means no SoundFont was found, and the benchmark is then reported as skipped
    // with an error.
    if (sf.empty()) {
        state.SkipWithError("no General MIDI SoundFont installed");
        return;
    }
    const render::RenderSchedule s = schedule(44100);
    double seconds = 0;
    for (auto _ : state) {
        render::AudioBuffer audio;
        seconds = render::synthesize(s, sf, audio).seconds;
        benchmark::DoNotOptimize(audio.left.data());
    }
    setRate(state, seconds);
}
// A single iteration timed by the wall clock, so the rate counter divides by real elapsed time.
BENCHMARK(BM_Synthesize)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_SynthesizeAndEncodeOgg(benchmark::State& state) {
    const std::string sf = player::findGeneralMidiSoundFont();
    if (sf.empty()) {
        state.SkipWithError("no General MIDI SoundFont installed");
        return;
    }
    const render::RenderSchedule s = schedule(44100);
    double seconds = 0;
    for (auto _ : state) {
        render::AudioBuffer audio;
        seconds = render::synthesize(s, sf, audio).seconds;
        // Normalising is timed along with synthesis and encoding, as part of the whole job.
        render::normalise(audio);
        std::string bytes;
        render::encode(audio, render::AudioFormat::Ogg, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    setRate(state, seconds);
}
BENCHMARK(BM_SynthesizeAndEncodeOgg)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
