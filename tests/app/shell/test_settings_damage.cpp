// A damaged settings table is kept beside a fresh one, and the user is told.
#include "ShellFixture.h"

#include "app/Settings.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

namespace versilla::app::testing {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// trunc makes sure a damaged copy that is shorter than the old file leaves none of the old tail
// behind.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

/// Files in the folder named like a kept settings table.
std::vector<fs::path> keptTables(const fs::path& folder) {
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The dash in the prefix excludes the live Versilla.dbf itself, so only recovered copies
        // are counted.
        if (name.rfind("Versilla-", 0) == 0 && entry.path().extension() == ".dbf") kept.push_back(entry.path());
    }
    return kept;
}

class SettingsDamageTest : public ShellTest {
protected:
    // Known values are stored first and the file is then snapshotted into good, so every damage
    // case starts from the same bytes and a recovered table can be told apart from the user's
    // choices.
    void SetUp() override {
        ShellTest::SetUp();
        // The user's own choices, which must never be lost.
        setSetting("MELODIE", "7");
        setSetting("FARBE", "255");
        setSetting("INSTLANG", "1");
        setSetting("COPYRIGHT", "T");
        good = readBytes(dbf());
        // In the dBase header, bytes 8 and 9 hold the header length, low byte first; bytes 0x41
        // and 0x03 would give 0x0341 = 833. Records begin right after the header, so the size
        // check ensures at least one record byte exists.
        headerLength = static_cast<unsigned char>(good[8]) | (static_cast<unsigned char>(good[9]) << 8);
        ASSERT_GT(good.size(), headerLength);
    }
public:
    fs::path dbf() const { return folder() / "Versilla.dbf"; }
    /// Offset of a field's bytes in the first record.
    std::size_t fieldAt(const char* name) const {
        // Each record starts with one delete-flag byte, so the first field's data sits one byte
        // past the header.
        std::size_t offset = headerLength + 1;
        // Field descriptors are 32 bytes each, begin at offset 32 and end at a 0x0D byte. The name
        // is compared together with its terminating NUL, so "FARBE" does not match a longer name
        // that starts the same way. Byte 16 of a descriptor is the field length, which is added to
        // walk the offset; a first field 10 bytes long puts the second at headerLength + 11.
        for (std::size_t pos = 32; good[pos] != '\x0D'; pos += 32) {
            if (good.compare(pos, std::strlen(name) + 1, std::string(name) + '\0') == 0) return offset;
            offset += static_cast<unsigned char>(good[pos + 16]);
        }
        // ADD_FAILURE marks the test failed but lets it go on; the 0 it returns then points into
        // the header, not at field data.
        ADD_FAILURE() << "no field " << name;
        return 0;
    }

    std::string good;
    std::size_t headerLength = 0;
};

// The second parameter gives a case access to headerLength and fieldAt; each case changes only the
// copy of the bytes it is handed.
struct Damage {
    const char* name;
    std::function<void(std::string&, const SettingsDamageTest&)> apply;
};

TEST_F(SettingsDamageTest, DamagedTableIsKeptTheUserToldAndDefaultsUsed) {
    // Each case breaks one thing. Byte 4 is the low byte of the record count. The first record
    // byte is the delete flag, where '*' marks a row as deleted and 'Q' is neither marker. Field
    // contents are reached through fieldAt. 32 + 4 and 32 + 11 are the fifth name character and
    // the type byte of the first descriptor. Byte 0 is the version. The last cases cut the file
    // inside the record, inside the header, or to nothing.
    const Damage cases[] = {
        {"record count 0", [](std::string& f, auto&) { f[4] = 0; }},
        {"row marked deleted", [](std::string& f, auto& t) { f[t.headerLength] = '*'; }},
        {"bad delete flag", [](std::string& f, auto& t) { f[t.headerLength] = 'Q'; }},
        {"two rows", [](std::string& f, auto& t) {
             // Bytes 10 and 11 hold the record length; copying the first record directly after it
             // and setting the count to 2 gives a two-row table that is otherwise well formed.
             const std::size_t record = static_cast<unsigned char>(f[10]) | (static_cast<unsigned char>(f[11]) << 8);
             f.insert(t.headerLength + record, f.substr(t.headerLength, record));
             f[4] = 2;
         }},
        {"colour not a number", [](std::string& f, auto& t) { f.replace(t.fieldAt("FARBE"), 10, "   12ab345"); }},
        {"colour blank", [](std::string& f, auto& t) { f.replace(t.fieldAt("FARBE"), 10, std::string(10, ' ')); }},
        {"colour out of range", [](std::string& f, auto& t) { f.replace(t.fieldAt("FARBE"), 10, "  99999999"); }},
        {"number not a number", [](std::string& f, auto& t) { f.replace(t.fieldAt("MELODIE"), 3, "x7 "); }},
        {"logical neither true nor false", [](std::string& f, auto& t) { f[t.fieldAt("GLEICH")] = 'Q'; }},
        {"field renamed", [](std::string& f, auto&) { f[32 + 4] = 'X'; }}, // FARBE -> FARBX
        {"field retyped", [](std::string& f, auto&) { f[32 + 11] = 'C'; }},
        {"version byte", [](std::string& f, auto&) { f[0] = '\x42'; }},
        {"cut inside the row", [](std::string& f, auto& t) { f.resize(t.headerLength + 5); }},
        {"cut inside the header", [](std::string& f, auto&) { f.resize(40); }},
        {"empty file", [](std::string& f, auto&) { f.clear(); }},
    };
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.name);
        // Copies kept by the previous case are deleted first, so the check for exactly one kept
        // copy applies to this case alone.
        for (const fs::path& old : keptTables(folder())) fs::remove(old);
        std::string bytes = good;
        damage.apply(bytes, *this);
        writeBytes(dbf(), bytes);

        // The prompt count is taken before the window is made, so exactly one box, message 1/150,
        // is required per case.
        prompter.expect(MessageId{1, 150});
        const std::size_t before = prompter.asked().size();
        auto window = makeWindow();
        ASSERT_TRUE(window->startUp());
        prompter.verify();
        ASSERT_EQ(prompter.asked().size(), before + 1);

        const std::vector<fs::path> kept = keptTables(folder());
        ASSERT_EQ(kept.size(), 1u);
        // The kept copy is compared with the damaged bytes, not with good, so recovery must move
        // the file without rewriting it.
        EXPECT_EQ(readBytes(kept[0]), bytes) << "the damaged bytes survive unchanged";
        const std::string& told = prompter.asked().back().appendText;
        EXPECT_NE(told.find(kept[0].filename().string()), std::string::npos) << told;
        EXPECT_NE(told.find("Versilla.dbf"), std::string::npos) << told;

        // Defaults replace every stored value: the colour is 12632256 instead of 255, melody is 0
        // instead of 7, and INSTLANG is blank instead of 1.
        EXPECT_EQ(window->state().readOnlyColour, 12632256);
        EXPECT_EQ(window->settings().integer("MELODIE"), 0);
        EXPECT_TRUE(window->settings().isBlank("INSTLANG"));
        window->close();
        // The window is destroyed before the table is opened here, so the table is no longer held
        // by it.
        window.reset();

        storage::Table fresh = openTable("Versilla");
        EXPECT_EQ(fresh.recCount(), 1u);
        EXPECT_EQ(fresh.fieldAsInteger("FARBE"), 12632256);
    }
}

// The detail line is in the language the box speaks, not in the table layer's own.
TEST_F(SettingsDamageTest, DamageDetailIsInTheInterfaceLanguage) {
    // A record count of 0 is the damage; the detail has to appear in the German wording, and the
    // English wording must be absent.
    std::string bytes = good;
    bytes[4] = 0;
    writeBytes(dbf(), bytes);
    prompter.expect(MessageId{1, 150});
    auto window = makeWindow();
    ASSERT_TRUE(window->startUp());
    prompter.verify();
    const std::string& told = prompter.asked().back().appendText;
    EXPECT_NE(told.find("Zeilen von 0 statt genau einer"), std::string::npos) << told;
    EXPECT_EQ(told.find("valid rows"), std::string::npos) << told;
}

TEST_F(SettingsDamageTest, KeptNameCarriesTheDateAndNeverReplacesAnEarlierOne) {
    std::string bytes = good;
    bytes[4] = 0;
    // A fixed time point is passed to both rounds, so both recoveries fall in the same second.
    const auto when = std::chrono::system_clock::from_time_t(1'800'000'000);
    std::vector<fs::path> names;
    // The same damaged bytes are written again in the second round; the second recovery must pick
    // a new name instead of overwriting the first copy.
    for (int round = 0; round < 2; ++round) {
        writeBytes(dbf(), bytes);
        Settings settings;
        const Settings::Recovery result = settings.openOrRecover(folder(), when);
        ASSERT_TRUE(result.status) << result.status.message();
        ASSERT_FALSE(result.keptAs.empty());
        EXPECT_EQ(readBytes(result.keptAs), bytes);
        EXPECT_NE(result.damage.find("Versilla.dbf"), std::string::npos) << result.damage;
        names.push_back(result.keptAs);
    }
    // Same second twice: the second copy gets its own name.
    EXPECT_NE(names[0], names[1]);
    // The first name begins with "Versilla-20" and has the 30-character length of the sample name,
    // so it holds a date and time stamp of that shape.
    const std::string first = names[0].filename().string();
    EXPECT_EQ(first.rfind("Versilla-20", 0), 0u) << first;
    EXPECT_EQ(first.size(), std::string("Versilla-2027-01-15-083000.dbf").size()) << first;
}

TEST_F(SettingsDamageTest, ValidRowIsKeptAsItIs) {
    // Without damage, openOrRecover keeps no copy and reads the values stored in SetUp.
    Settings settings;
    const Settings::Recovery result = settings.openOrRecover(folder());
    ASSERT_TRUE(result.status) << result.status.message();
    EXPECT_TRUE(result.keptAs.empty());
    EXPECT_EQ(settings.integer("FARBE"), 255);
    EXPECT_EQ(settings.integer("MELODIE"), 7);
    settings.close();
    EXPECT_TRUE(keptTables(folder()).empty());
}

// A table someone else holds is not damaged: it is neither renamed nor replaced,
// and the box names the file in the interface language's table message.
TEST_F(SettingsDamageTest, LockedTableIsLeftAloneAndTheErrorNamesTheFile) {
    // holder keeps the table open while the window starts, so start-up fails with message 1/151
    // instead of the damage message 1/150, and the window ends.
    storage::Table holder;
    ASSERT_TRUE(holder.open(folder(), "Versilla").ok());
    prompter.expect(MessageId{1, 151});
    auto window = makeWindow();
    EXPECT_FALSE(window->startUp());
    EXPECT_TRUE(window->hasEnded());
    prompter.verify();
    ASSERT_FALSE(prompter.asked().empty());
    EXPECT_NE(prompter.asked().back().appendText.find("Versilla.dbf"), std::string::npos);
    // The window is destroyed before holder closes the table; afterwards there is no kept copy and
    // the file is byte for byte as SetUp left it.
    window.reset();
    ASSERT_TRUE(holder.close().ok());
    EXPECT_TRUE(keptTables(folder()).empty());
    EXPECT_EQ(readBytes(dbf()), good);
}

} // namespace
} // namespace versilla::app::testing
