#include "core/PlayClock.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#endif

namespace versilla::core {

namespace {

using Nanos = std::chrono::nanoseconds;
constexpr std::int64_t kNsPerMs = 1'000'000;

// The counter reads the nearest whole millisecond, so it turns at every half
// millisecond of steady_clock. A reading is then off by at most half a
// millisecond either way instead of up to a whole one late.
std::int64_t nearestMs(std::int64_t ns) {
    return (ns + kNsPerMs / 2) / kNsPerMs;
}

// The first instant after `t` at which the counter has turned to a multiple of
// `periodMs`, plus a small guard so a reading taken on waking sees the new value.
std::chrono::steady_clock::time_point nextTurn(std::chrono::steady_clock::time_point t, unsigned periodMs) {
    constexpr std::int64_t kGuardNs = 20'000;
    const std::int64_t ns = std::chrono::duration_cast<Nanos>(t.time_since_epoch()).count();
    const std::int64_t step = static_cast<std::int64_t>(periodMs) * kNsPerMs;
    // Turning points lie at k * step - kNsPerMs / 2.
    std::int64_t k = (ns + kNsPerMs / 2) / step + 1;
    return std::chrono::steady_clock::time_point(Nanos(k * step - kNsPerMs / 2 + kGuardNs));
}

} // namespace

bool requestTimelyScheduling() {
#if defined(__linux__)
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO);
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
#else
    return false;
#endif
}

std::uint32_t SteadyClock::nowMs() {
    const std::int64_t ns =
        std::chrono::duration_cast<Nanos>(std::chrono::steady_clock::now().time_since_epoch()).count();
    // A wrapping 32-bit counter, like a system tick count; callers subtract.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(nearestMs(ns)));
}

struct ThreadTimer::State {
    std::mutex mutex;
    std::condition_variable wake;
    bool stopRequested = false;
    std::thread thread;
};

ThreadTimer::ThreadTimer() : m_state(std::make_unique<State>()) {}

ThreadTimer::~ThreadTimer() { stop(); }

bool ThreadTimer::start(unsigned periodMs, std::function<void()> callback) {
    stop();
    if (periodMs == 0 || !callback)
        return false;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopRequested = false;
    }
    State* state = m_state.get();
    try {
        m_state->thread = std::thread([state, periodMs, callback = std::move(callback)] {
            using clock = std::chrono::steady_clock;
#if defined(__linux__)
            // The default slack of 50 us would add to every wake-up.
            prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
            requestTimelyScheduling();
            // Wake-ups fall just after the millisecond counter turns, so a step
            // sees each new millisecond as soon as it begins.
            auto next = nextTurn(clock::now(), periodMs);
            std::unique_lock lock(state->mutex);
            for (;;) {
                if (state->wake.wait_until(lock, next, [state] { return state->stopRequested; }))
                    return;
                lock.unlock();
                callback();
                lock.lock();
                // Scheduled against the clock, so a late wake-up is not carried
                // forward; after a long stall the timer resumes from now.
                next = nextTurn(std::max(next, clock::now()), periodMs);
            }
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void ThreadTimer::stop() {
    if (!m_state->thread.joinable())
        return;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopRequested = true;
    }
    m_state->wake.notify_all();
    if (m_state->thread.get_id() == std::this_thread::get_id())
        m_state->thread.detach();  // stopped from its own callback: it ends by itself
    else
        m_state->thread.join();
}

} // namespace versilla::core
