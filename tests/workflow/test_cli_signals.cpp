// versilla-cli leaves no temporary data folder behind when it is interrupted.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lists entries directly inside temp whose names start with "versilla-cli-". The fixture's own
// folder shares that prefix, but it is never inside the folder being searched.
std::vector<fs::path> sessionFolders(const fs::path& temp)
{
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(temp))
        if (e.path().filename().string().rfind("versilla-cli-", 0) == 0)
            found.push_back(e.path());
    return found;
}

class CliSignals : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep parallel runs and the two tests apart; anything
        // left by an earlier run is cleared first.
        m_dir = fs::temp_directory_path() /
                ("versilla-cli-signals-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "tmp");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    /// Starts `versilla-cli lyrics FIFO` with its own temporary folder; it
    /// blocks opening the FIFO, after making its data folder.
    pid_t startBlocked(const fs::path& fifo)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv("TMPDIR", (m_dir / "tmp").c_str(), 1);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            const std::string cli = std::string(VERSILLA_BIN_DIR) + "/versilla-cli";
            ::execl(cli.c_str(), cli.c_str(), "lyrics", fifo.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return child;
    }
    /// Waits until a data folder other than `known` exists.
    bool waitForFolder(const fs::path& known = {})
    {
        // Polls every 10 ms for at most 500 rounds, about five seconds.
        for (int i = 0; i < 500; ++i) {
            for (const fs::path& folder : sessionFolders(m_dir / "tmp"))
                if (folder != known)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    fs::path m_dir;
};

TEST_F(CliSignals, DataFolderIsRemovedOnEveryCatchableEnd)
{
    // SIGKILL is left out because it cannot be caught; the next test covers it.
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        SCOPED_TRACE(sig);
        const fs::path fifo = m_dir / "song.mid";
        // The FIFO is made anew for each signal. Opening it for reading blocks while no writer
        // exists, which holds the child after it has made its folder.
        fs::remove(fifo);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const pid_t child = startBlocked(fifo);
        ASSERT_GT(child, 0);
        ASSERT_TRUE(waitForFolder()) << "the command made no data folder";
        ASSERT_EQ(::kill(child, sig), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // It still ends by the signal, as a caller expects.
        EXPECT_TRUE(WIFSIGNALED(status));
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), sig);
        }
        // The folder must be gone by the time waitpid returns, so cleanup has to finish before the
        // signal ends the process.
        EXPECT_TRUE(sessionFolders(m_dir / "tmp").empty());
    }
}

// A folder left by a run killed beyond catching is removed by the next run.
TEST_F(CliSignals, FolderOfAKilledRunIsRemovedByTheNextRun)
{
    const fs::path fifo = m_dir / "song.mid";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t killed = startBlocked(fifo);
    ASSERT_TRUE(waitForFolder());
    ::kill(killed, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    const std::vector<fs::path> left = sessionFolders(m_dir / "tmp");
    ASSERT_EQ(left.size(), 1u);

    const pid_t next = startBlocked(fifo);
    // A folder other than the leftover shows that the next run has started; the old folder then
    // gets up to about five seconds to vanish.
    ASSERT_TRUE(waitForFolder(left[0]));
    for (int i = 0; i < 500 && fs::exists(left[0]); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(fs::exists(left[0]));
    ::kill(next, SIGTERM);
    ASSERT_EQ(::waitpid(next, &status, 0), next);
    // Ending the second run with SIGTERM must remove its own folder too, leaving none.
    EXPECT_TRUE(sessionFolders(m_dir / "tmp").empty());
}

} // namespace
