#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace versilla::core {

class TMidiFile;

/// The playback thread. It runs in one of two ways:
/// - driven by a play timer: takes the timer messages (elapsed play time in ms)
///   the timer posts and runs one clock step of its song object per message,
///   sleeping until a message is posted;
/// - timed by itself (`dueTimed`): lets the song object run a clock step and
///   say when its next event falls due, then sleeps until that moment or until
///   woken (Stop, a tempo change, a new start), whichever comes first.
class TMidiThread {
public:
    explicit TMidiThread(TMidiFile& song, bool dueTimed = false) : m_song(song), m_dueTimed(dueTimed) {}
    /// Ends the thread (waits for the step in progress).
    ~TMidiThread();
    TMidiThread(const TMidiThread&) = delete;
    TMidiThread& operator=(const TMidiThread&) = delete;

    /// Queues a timer message and wakes the thread. Safe from any thread; never
    /// blocks for long.
    void post(std::int32_t elapsedMs, std::uint32_t generation);
    /// Takes the oldest waiting message; false when none is waiting.
    bool take(std::int32_t& elapsedMs, std::uint32_t& generation);
    /// Starts the thread body unless it already runs.
    void start();
    /// Asks the thread body to end and waits for it. Idempotent.
    void terminate();
    /// Makes a thread timed by itself look at the song object again now (the next
    /// due time may have changed). Safe from any thread; never blocks for long.
    void wake();
    /// True on the thread itself.
    bool isCurrent() const { return m_id.load() == std::this_thread::get_id(); }

private:
    void body();
    void dueBody();

    TMidiFile& m_song;
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::pair<std::int32_t, std::uint32_t>> m_queue;
    std::thread m_thread;
    std::atomic<std::thread::id> m_id{};
    std::atomic<bool> m_end{false};
    const bool m_dueTimed;
    std::uint64_t m_wakes = 0;  // counts wake() calls, under m_mutex
};

} // namespace versilla::core
