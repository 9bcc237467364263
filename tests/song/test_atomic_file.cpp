// Atomic replacement of a user's file: permission bits kept, nothing left behind.
#include "song/SongWriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
                ("versilla-atomic-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    static std::string slurp(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> all;
        for (const auto& e : fs::directory_iterator(m_dir))
            all.push_back(e.path().filename().string());
        std::sort(all.begin(), all.end());
        return all;
    }

    fs::path m_dir;
};

TEST_F(AtomicFileTest, ReplacedFileKeepsItsPermissionBits)
{
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0755}, mode_t{0444}}) {
        const fs::path target = m_dir / "song.mid";
        std::ofstream(target) << "old";
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        const auto status = versilla::song::writeFileAtomically(target, "new bytes");
        ASSERT_TRUE(status) << status.message();
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(slurp(target), "new bytes");
        EXPECT_EQ(names(), std::vector<std::string>{"song.mid"});
        fs::remove(target);
    }
}

TEST_F(AtomicFileTest, NewFileFollowsTheUmask)
{
    const mode_t old = ::umask(027);
    const auto status = versilla::song::writeFileAtomically(m_dir / "new.mid", "x");
    ::umask(old);
    ASSERT_TRUE(status) << status.message();
    struct stat st {};
    ASSERT_EQ(::stat((m_dir / "new.mid").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Temporary files of a writer that was killed are removed by the next write of
// the same file; those of a process still running are left alone.
TEST_F(AtomicFileTest, LeftoversOfEndedProcessesAreRemoved)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    const std::string dead = "out.mid.tmp-" + std::to_string(child) + "-3";
    const std::string alive = "out.mid.tmp-" + std::to_string(::getppid()) + "-0";
    const std::string other = "other.mid.tmp-" + std::to_string(child) + "-1";
    const std::string notOurs = "out.mid.tmp-notes";
    for (const std::string& name : {dead, alive, other, notOurs})
        std::ofstream(m_dir / name) << "left";
    const auto written = versilla::song::writeFileAtomically(m_dir / "out.mid", "song");
    ASSERT_TRUE(written) << written.message();
    EXPECT_FALSE(fs::exists(m_dir / dead));
    EXPECT_TRUE(fs::exists(m_dir / alive));
    EXPECT_TRUE(fs::exists(m_dir / other));
    EXPECT_TRUE(fs::exists(m_dir / notOurs));
    EXPECT_EQ(slurp(m_dir / "out.mid"), "song");
}

// A writer killed while it writes leaves no file with a name behind.
TEST_F(AtomicFileTest, WriterKilledWhileWritingLeavesNothing)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        // A file large enough that the kill lands while it is written or synced.
        std::string big(64u << 20, 'x');
        (void)::write(ready[1], "g", 1);
        (void)versilla::song::writeFileAtomically(m_dir / "big.mid", big);
        ::_exit(0);
    }
    ::close(ready[1]);
    char go = 0;
    ASSERT_EQ(::read(ready[0], &go, 1), 1);
    ::close(ready[0]);
    ::usleep(20000);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Either the write finished before the kill (the complete file alone) or
    // nothing is there at all.
    const std::vector<std::string> left = names();
    if (!left.empty()) {
        EXPECT_EQ(left, std::vector<std::string>{"big.mid"});
        EXPECT_EQ(fs::file_size(m_dir / "big.mid"), 64u << 20);
    }
}

} // namespace
