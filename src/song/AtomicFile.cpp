#include "song/SongWriter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

namespace versilla::song {

namespace {

namespace fs = std::filesystem;

std::string describe(const fs::path& path, const std::string& what, int err)
{
    std::string text = path.string() + ": " + what;
    if (err != 0)
        text += ": " + std::string(std::strerror(err));
    return text;
}

// Temporary names are "<target>.tmp-<pid>-<n>"; the pid lets a later run tell
// the leftovers of a process that was killed from those of one still writing.
std::string tempPrefix(const fs::path& path) { return path.filename().string() + ".tmp-"; }

bool processIsGone(long pid)
{
    if (pid <= 0 || pid == static_cast<long>(::getpid()))
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

/// Removes temporary files of earlier writes of `path` whose process no longer exists.
void removeLeftovers(const fs::path& folder, const fs::path& path)
{
    const std::string prefix = tempPrefix(path);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const char* first = name.data() + prefix.size();
        const char* last = name.data() + name.size();
        long pid = 0;
        const auto [next, err] = std::from_chars(first, last, pid);
        if (err != std::errc() || next == last || *next != '-')
            continue;
        long n = 0;
        const auto [rest, err2] = std::from_chars(next + 1, last, n);
        if (err2 != std::errc() || rest != last)
            continue;
        if (processIsGone(pid)) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

bool writeAll(int fd, std::string_view bytes, int& err)
{
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

SongStatus writeFileAtomically(const fs::path& path, std::string_view bytes)
{
    static std::atomic<std::uint64_t> counter{0};
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    removeLeftovers(folder, path);

    // A replaced file keeps its permission bits (and its owner, where we may set it).
    struct stat target {};
    const bool replacing = ::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode);

    // The file is written without a name, so a process killed while writing
    // leaves nothing; it gets a name only when complete, just before the rename.
    int err = 0;
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    const bool unnamed = fd >= 0;
    fs::path temp;
    auto nextTemp = [&] {
        return folder / (tempPrefix(path) + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)));
    };
    if (!unnamed) {
        // File systems without unnamed files: a fresh name in the target's folder.
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temp = nextTemp();
            fd = ::open(temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            err = errno;
            if (fd < 0 && err != EEXIST)
                break;
        }
        if (fd < 0)
            return SongStatus::failure(describe(path, "cannot create a temporary file", err));
    }
    auto abandon = [&](const std::string& what) {
        ::close(fd);
        if (!temp.empty()) {
            std::error_code ignored;
            fs::remove(temp, ignored);
        }
        return SongStatus::failure(describe(path, what, err));
    };

    if (!writeAll(fd, bytes, err))
        return abandon("cannot write");
    if (replacing) {
        if (::fchmod(fd, target.st_mode & 07777) != 0) {
            err = errno;
            return abandon("cannot keep the permissions of the file it replaces");
        }
        // Only the owner's superuser may give a file away; otherwise it stays ours.
        if (::fchown(fd, target.st_uid, target.st_gid) != 0 && errno != EPERM) {
            err = errno;
            return abandon("cannot keep the owner of the file it replaces");
        }
    }
    if (::fsync(fd) != 0) {
        err = errno;
        return abandon("cannot write");
    }
    if (unnamed) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        bool linked = false;
        for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
            temp = nextTemp();
            linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0;
            err = errno;
            if (!linked && err != EEXIST)
                break;
        }
        if (!linked) {
            temp.clear();
            return abandon("cannot give the new file its name");
        }
    }
    if (::close(fd) != 0) {
        err = errno;
        std::error_code ignored;
        fs::remove(temp, ignored);
        return SongStatus::failure(describe(path, "cannot write", err));
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return SongStatus::failure(path.string() + ": cannot replace: " + ec.message());
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return SongStatus::success();
}

} // namespace versilla::song
