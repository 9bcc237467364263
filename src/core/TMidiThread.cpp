/*
 * Runs the playback thread in one of two loops and keeps its message queue. post appends an
 * (elapsed ms, generation) pair under the mutex and signals the condition variable. body takes one
 * pair at a time and hands it to the song object's runTimerMessage. dueBody instead lets the song
 * object step and name its next due time, then waits until that time, until wake bumps the wake
 * counter, or until terminate sets the end flag. take drains the same queue on the caller's
 * thread.
 */
#include "core/TMidiThread.h"

#include "core/TMidiFile.h"

#include <chrono>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace versilla::core {

// The loops call into the song object by reference, so the thread must end before this object
// does.
TMidiThread::~TMidiThread() { terminate(); }

void TMidiThread::post(std::int32_t elapsedMs, std::uint32_t generation) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.emplace_back(elapsedMs, generation);
    }
    m_posted.notify_one();
}

bool TMidiThread::take(std::int32_t& elapsedMs, std::uint32_t& generation) {
    std::lock_guard lock(m_mutex);
    if (m_queue.empty())
        return false;
    elapsedMs = m_queue.front().first;
    generation = m_queue.front().second;
    m_queue.pop_front();
    return true;
}

void TMidiThread::start() {
    if (m_thread.joinable())
        return;
    m_end.store(false);
    m_thread = std::thread([this] {
        // Stored on the thread itself so that isCurrent answers true there and only there.
        m_id.store(std::this_thread::get_id());
        if (m_dueTimed)
            dueBody();
        else
            body();
    });
}

void TMidiThread::wake() {
    {
        std::lock_guard lock(m_mutex);
        ++m_wakes;
    }
    m_posted.notify_one();
}

void TMidiThread::terminate() {
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex so a waiter cannot test its predicate and then miss the notify that
        // follows.
        m_end.store(true);
    }
    m_posted.notify_all();
    if (m_thread.joinable()) {
        // Joining its own thread would deadlock when terminate runs on the playback thread, for
        // example from the hook. Detaching lets the loop see m_end and return by itself.
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

void TMidiThread::body() {
#if defined(__linux__)
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
    requestTimelyScheduling();
    for (;;) {
        std::int32_t elapsed = 0;
        std::uint32_t generation = 0;
        {
            std::unique_lock lock(m_mutex);
            m_posted.wait(lock, [this] { return m_end.load() || !m_queue.empty(); });
            if (m_end.load())
                return;
            elapsed = m_queue.front().first;
            generation = m_queue.front().second;
            m_queue.pop_front();
        }
        // Runs outside the lock, so post and terminate never wait for a clock step to finish.
        m_song.runTimerMessage(elapsed, generation);
    }
}

void TMidiThread::dueBody() {
#if defined(__linux__)
    // The default slack of 50 us would add to every wake-up.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
    requestTimelyScheduling();
    for (;;) {
        std::uint64_t seen = 0;
        {
            std::lock_guard lock(m_mutex);
            if (m_end.load())
                return;
            seen = m_wakes;
        }
        // A wake() from here on is not lost: it changes m_wakes before the wait.
        const auto next = m_song.stepWhenDue();
        // The predicate also ends the wait early on terminate. When the due time passes with no
        // wake, the loop simply steps again.
        std::unique_lock lock(m_mutex);
        m_posted.wait_until(lock, next, [&] { return m_end.load() || m_wakes != seen; });
    }
}

} // namespace versilla::core
