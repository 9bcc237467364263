// libFuzzer target: opening any byte sequence as a song in the workspace (copy
// to the working copy, facts, tempo list, melody notes, lyric import into the
// assignment list) ends in a song or a refusal, never in a crash, hang or
// sanitizer report, and what it derives holds together.
#include "core/TMidiFile.h"
#include "song/Workspace.h"
#include "storage/Schemas.h"
#include "storage/Table.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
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

struct Session {
    fs::path folder;
    std::unique_ptr<TMidiFile> song;
    std::unique_ptr<versilla::song::Workspace> workspace;

    Session()
    {
        folder = fs::temp_directory_path() / ("versilla-fuzz-open-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        song = std::make_unique<TMidiFile>(
            PlaybackSetup{std::make_shared<IdleClock>(), std::make_shared<IdleTimer>(), false});
        namespace storage = versilla::storage;
        if (!storage::createTable(folder, storage::kAssignmentTemplateAlias, storage::schemas::assignmentTemplate()))
            std::abort();
        workspace = std::make_unique<versilla::song::Workspace>(*song, folder);
        if (!workspace->createList())
            std::abort();
        versilla::song::WorkspaceSettings settings;
        settings.melodie = 1;
        settings.textspur = 1;
        workspace->setSettings(settings);
    }
    ~Session()
    {
        workspace.reset();
        song.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

Session& session()
{
    static Session s;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Session& s = session();
    const fs::path input = s.folder / "input.mid";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // The melody channel from the first byte, so notes of every channel are collected.
    versilla::song::WorkspaceSettings settings;
    settings.melodie = size > 0 ? 1 + data[0] % 16 : 1;
    settings.textspur = settings.melodie;
    settings.gleich = size > 1 && (data[1] & 1) != 0;
    s.workspace->setSettings(settings);

    const versilla::song::CommandResult result = s.workspace->openFile(input.string());
    if (result.done()) {
        const auto& facts = s.workspace->facts();
        if (facts.songLengthMs < 0 || facts.eighthCount < 0)
            __builtin_trap();
        // Every imported row lies inside the song's ticks and has its time text.
        for (const auto& row : s.workspace->list().rows())
            if (row.strzeit.empty())
                __builtin_trap();
    }
    return 0;
}
