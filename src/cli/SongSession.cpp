/*
 * Manages a per-run temporary data folder for the engine's workspace, and looks up message texts.
 * create() names the folder after the process id, a steady-clock stamp and a counter. It gives
 * that name to the signal handlers before making the folder, removes leftovers of dead processes,
 * then builds the template table, a song without playback and the workspace list. The handlers and
 * the destructor share only g_folder and g_folderSet.
 */
#include "SongSession.h"

#include "song/SongWriter.h"
#include "song/WorkingCopies.h"
#include "storage/Schemas.h"
#include "storage/Table.h"
#include "text/CodePage1252.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cerrno>
#include <cstddef>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstring>
#include <system_error>

namespace versilla::cli {

namespace {

// The folder of the running session, for the signal handler: a fixed buffer
// and a flag, since a handler may neither allocate nor take locks.
char g_folder[PATH_MAX];
// Set only while g_folder holds a complete path. It is cleared before the buffer is rewritten, so
// a handler never reads a half-copied path.
volatile sig_atomic_t g_folderSet = 0;

// Each handler blocks all four of these signals while it runs, so a second signal cannot start a
// second removal.
constexpr int kCaughtSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

/// Removes the files of a flat folder and the folder, with system calls only
/// (safe inside a signal handler). The session folder holds no subfolders.
void removeFlatFolder(const char* folder)
{
    const int dir = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        alignas(8) char buffer[4096];
        for (;;) {
            // Reads raw directory entries with the system call, because the library directory
            // functions are not async-signal-safe. n is the number of bytes filled: 0 at the end,
            // negative on error.
            const long n = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (long at = 0; at < n;) {
                // Matches the kernel's 64-bit directory record: inode, offset, record length, type
                // byte, then the NUL-terminated name.
                struct Entry {
                    unsigned long long ino;
                    long long off;
                    unsigned short reclen;
                    unsigned char type;
                    char name[1];
                };
                const auto* entry = reinterpret_cast<const Entry*>(buffer + at);
                const char* name = buffer + at + offsetof(Entry, name);
                // Skips "." and "..". Flag 0 means a subfolder would not unlink, and the final
                // rmdir would then fail.
                if (!(name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))))
                    ::unlinkat(dir, name, 0);
                at += entry->reclen;
            }
        }
        ::close(dir);
    }
    ::rmdir(folder);
}

// Removes the folder once, then restores the default action and raises the signal again, so the
// process ends with that signal's usual status.
extern "C" void removeFolderAndDie(int sig)
{
    if (g_folderSet) {
        g_folderSet = 0;
        removeFlatFolder(g_folder);
    }
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

/// Catches the signals that end a command early (interrupt, terminate, hang-up,
/// a closed output pipe), unless they are ignored, as under nohup.
void catchEndingSignals()
{
    // Handlers are installed at most once per process, however many sessions are created.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (const int sig : kCaughtSignals) {
        struct sigaction current {};
        if (::sigaction(sig, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = &removeFolderAndDie;
        sigemptyset(&action.sa_mask);
        for (const int other : kCaughtSignals)
            sigaddset(&action.sa_mask, other);
        ::sigaction(sig, &action, nullptr);
    }
}

constexpr std::string_view kFolderPrefix = "versilla-cli-";

/// Removes session folders of earlier runs whose process no longer exists
/// (killed beyond catching).
void removeLeftoverFolders(const std::filesystem::path& temp)
{
    std::error_code ec;
    for (std::filesystem::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, kFolderPrefix.size(), kFolderPrefix) != 0)
            continue;
        long pid = 0;
        const char* first = name.data() + kFolderPrefix.size();
        const auto [next, err] = std::from_chars(first, name.data() + name.size(), pid);
        // Accepts only names where a positive pid follows the prefix and is followed by '-'; for
        // example, "versilla-cli-1234-..." gives pid 1234. Folders of this process are skipped.
        if (err != std::errc() || next == name.data() + name.size() || *next != '-' || pid <= 0 ||
            pid == static_cast<long>(::getpid()))
            continue;
        // Signal 0 only probes the process. ESRCH means it is gone; EPERM means it exists under
        // another user, so its folder stays.
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            std::filesystem::remove_all(it->path(), ignored);
        }
    }
}

} // namespace

std::unique_ptr<SongSession> SongSession::create(std::string& error)
{
    std::unique_ptr<SongSession> session(new SongSession());
    // The counter keeps names apart for sessions made within one clock tick in the same process.
    static std::atomic<int> counter{0};
    std::error_code ec;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    session->m_folder = std::filesystem::temp_directory_path(ec) /
                        ("versilla-cli-" + std::to_string(::getpid()) + "-" + std::to_string(stamp) + "-" +
                         std::to_string(counter++));
    // The handlers know the folder before it exists, so no signal can come
    // between making it and being able to remove it.
    const std::string folder = session->m_folder.string();
    // A path too long for the buffer still gets a folder, but no cleanup on signals.
    if (!ec && folder.size() < sizeof g_folder) {
        g_folderSet = 0;
        std::memcpy(g_folder, folder.c_str(), folder.size() + 1);
        g_folderSet = 1;
        catchEndingSignals();
    }
    // create_directories returns false when the folder already exists, which also counts as
    // failure, so a session never shares a folder.
    if (ec || !std::filesystem::create_directories(session->m_folder, ec)) {
        error = "cannot create a temporary data folder: " + ec.message();
        // Withdraws the folder from the handlers and empties m_folder, so the destructor removes
        // nothing.
        g_folderSet = 0;
        session->m_folder.clear();
        return nullptr;
    }
    removeLeftoverFolders(session->m_folder.parent_path());
    if (auto st = storage::createTable(session->m_folder, storage::kAssignmentTemplateAlias,
                                       storage::schemas::assignmentTemplate());
        !st) {
        // Returning nullptr destroys the session, and its destructor removes the folder made
        // above.
        error = st.message();
        return nullptr;
    }
    // The workspace is given this song, so the song is made first and is destroyed after the
    // workspace.
    session->m_song = std::make_unique<core::TMidiFile>(core::PlaybackSetup{nullptr, nullptr, false});
    session->m_workspace = std::make_unique<song::Workspace>(*session->m_song, session->m_folder);
    if (auto st = session->m_workspace->createList(); !st) {
        error = st.message();
        return nullptr;
    }
    return session;
}

SongSession::~SongSession()
{
    m_workspace.reset(); // closes the table before its folder goes
    m_song.reset();
    if (!m_folder.empty()) {
        // Clears the handlers' copy only when it names this folder, so a later session's
        // registered folder stays.
        if (g_folderSet && m_folder.string() == g_folder)
            g_folderSet = 0;
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
}

std::string messageText(MessageId id, const std::string& append)
{
    // The program speaks English in every message, its own and the table's.
    constexpr std::int64_t kEnglish = 1;
    std::error_code ec;
    // Any failure on the way, from reading the link to a missing table or record, falls through to
    // the numeric form below.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path dataFolder = exe.parent_path().parent_path() / "data";
        storage::Table table;
        storage::OpenOptions options;
        options.exclusive = false;
        options.readOnly = true;
        if (std::filesystem::exists(dataFolder / (std::string(storage::kMessagesAlias) + ".dbf"), ec) &&
            table.open(dataFolder, storage::kMessagesAlias, options)) {
            // Scans every record in turn and takes the first English row with the matching group
            // and number. The text and `append` are both Windows-1252, so they are joined before
            // conversion.
            for (table.goTop(); !table.eof(); table.skip()) {
                if (table.fieldAsInteger("SPRACHE") == kEnglish && table.fieldAsInteger("GRUPPE") == id.group &&
                    table.fieldAsInteger("NUMMER") == id.number)
                    return text::cp1252ToUtf8(table.fieldAsString("NACHRICHT") + append);
            }
        }
    }
    // For example, group 1 number 77 gives "message 1/77" followed by the converted append text.
    return "message " + std::to_string(id.group) + "/" + std::to_string(id.number) + text::cp1252ToUtf8(append);
}

std::string writeLyricsAndSave(song::Workspace& ws, const char* name, const std::filesystem::path& out) {
    const song::CommandResult written = ws.writeLyrics();
    if (written.outcome == song::Outcome::Failed)
        return written.error;
    if (written.outcome == song::Outcome::Refused)
        return messageText(written.message->message, written.message->appendText);
    // A message with an outcome that is neither Failed nor Refused is a notice: it is printed and
    // the save goes on.
    if (written.message)
        std::fprintf(stderr, "versilla-cli %s: %s\n", name,
                     messageText(written.message->message, written.message->appendText).c_str());

    std::string bytes;
    // What is saved is the working copy sylo1 after writing, not the input song. An empty return
    // means success.
    if (song::SongStatus s = song::readFileBytes(ws.workingCopies().sylo1(), bytes); !s)
        return s.message();
    if (song::SongStatus s = song::writeFileAtomically(out, bytes); !s)
        return s.message();
    return {};
}

} // namespace versilla::cli
