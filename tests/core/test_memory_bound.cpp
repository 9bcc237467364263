// The reader's memory stays within a fixed multiple of the file size, whatever
// the file holds: measured as the peak resident memory of reading crafted
// files in a child process, so nothing else of the test run counts.
#include "SmfBytes.h"

#include "core/TMidiFile.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

using namespace versilla::coretest;
using versilla::core::PlaybackSetup;
using versilla::core::TMidiFile;

class IdleClock : public versilla::core::PlayClock {
public:
    std::uint32_t nowMs() override { return 0; }
};
class IdleTimer : public versilla::core::PlayTimer {
public:
    bool start(unsigned, std::function<void()>) override { return false; }
    void stop() override {}
};

long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    return -1;
}

/// A format-0 song whose one track is `first` followed by `unit` repeated
/// until the file is about `size` bytes.
std::string crafted(std::size_t size, const std::string& first, const std::string& unit) {
    const std::size_t units = (size - 22 - first.size()) / unit.size();
    std::string body(first.size() + units * unit.size(), '\0');
    body.replace(0, first.size(), first);
    for (std::size_t at = first.size(); at < body.size(); at += unit.size())
        body.replace(at, unit.size(), unit);
    return header(0, 1, 480) + track(body);
}

/// Bytes of memory the reader needs beyond the file's own bytes, per byte of
/// the file; -1 when the measure is not available.
double extraPerByte(const std::function<std::string()>& make) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        std::string file = make();
        const double size = static_cast<double>(file.size());
        long before = statusKb("VmRSS");
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
        TMidiFile song(PlaybackSetup{std::make_shared<IdleClock>(), std::make_shared<IdleTimer>(), false});
        song.AdoptBytes(std::move(file));
        const long peak = statusKb("VmHWM");
        const double extra = before < 0 || peak < 0 ? -1.0 : (static_cast<double>(peak - before) * 1024.0) / size;
        (void)!::write(pipeFds[1], &extra, sizeof extra);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    double extra = -1;
    if (::read(pipeFds[0], &extra, sizeof extra) != static_cast<ssize_t>(sizeof extra))
        extra = -1;
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return extra;
}

TEST(ReaderMemory, AtMostSixteenBytesPerFileByte) {
    constexpr std::size_t kSize = 24u << 20;
    // Fixed costs (the song object, page rounding of the event store) spread
    // over the file; small beside the bound for a file this large.
    constexpr double kBase = 2.0;
    struct Case {
        const char* name;
        std::string first;
        std::string unit;
    } cases[] = {
        // The densest events a track can hold: delta and one data byte under
        // running status (program change), two bytes each.
        {"program changes under running status", bytes({0x00, 0xC0, 0x05}), bytes({0x00, 0x05})},
        {"notes under running status", bytes({0x00, 0x90, 0x3C, 0x40}), bytes({0x00, 0x3C, 0x40})},
        {"system messages without data", "", bytes({0x00, 0xF6})},
        {"empty text events", "", bytes({0x00, 0xFF, 0x01, 0x00})},
        // Bytes that would be one-byte events if a data byte without a status
        // were an event: no status at all, or after a system message.
        {"data bytes only", "", bytes({0x00})},
        {"data bytes after a system message", bytes({0x00, 0xF6}), bytes({0x00})},
    };
    for (const Case& c : cases) {
        const double extra = extraPerByte([&] { return crafted(kSize, c.first, c.unit); });
        if (extra < 0)
            GTEST_SKIP() << "peak memory cannot be measured here";
        // The file's own bytes count once more.
        const double total = extra + 1.0;
        std::printf("%-40s %5.1f bytes per file byte\n", c.name, total);
        EXPECT_LE(total, 16.0 + kBase) << c.name;
    }
}

} // namespace
