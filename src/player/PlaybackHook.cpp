#include "player/PlaybackHook.h"

#include "core/TMidiFile.h"
#include "player/KaraokePanes.h"
#include "player/TMidiOutput.h"
#include "song/LyricImport.h"
#include "song/SoftKaraoke.h"

#include <cmath>

namespace versilla::player {

namespace {

constexpr std::uint8_t kMetaText = 0x01;
constexpr std::uint8_t kMetaLyric = 0x05;
constexpr std::uint8_t kMetaEndOfTrack = 0x2F;
constexpr std::uint8_t kMetaTempo = 0x51;
constexpr std::uint8_t kMetaTimeSignature = 0x58;

// 60,000,000 / usPerQuarter to the nearest integer, halves to the even one.
std::int32_t roundedBpm(std::uint32_t usPerQuarter) {
    return static_cast<std::int32_t>(std::nearbyint(60000000.0 / usPerQuarter));
}

} // namespace

PlaybackHook::PlaybackHook(TMidiOutput* port, PlaybackSink& sink) : m_port(port), m_sink(sink) {}

void PlaybackHook::preparePlay(PlayPage page) {
    m_endOfTrackCount.store(0);
    m_skipFirstAdvance.store(true);
    m_failureReported.store(false);
    m_page.store(page);
}

void PlaybackHook::prepareContinue(PlayPage page) {
    m_endOfTrackCount.store(0);
    m_failureReported.store(false);
    m_page.store(page);
}

std::int32_t PlaybackHook::applyTempo(core::TMidiFile& song, std::uint32_t usPerQuarter) {
    if (usPerQuarter == 0)
        return 0;
    const std::int32_t offset = m_bpmOffset.load();
    const std::int32_t bpm = roundedBpm(usPerQuarter) + offset;
    // Without a pending tempo change the clock runs at the song's own tempo,
    // exactly as the tempo list converts times; a rounded BPM would run it off
    // the times of tapped syllables.
    if (offset == 0)
        song.SetTempo(usPerQuarter);
    else if (bpm > 0)
        song.SetBpm(static_cast<std::uint32_t>(bpm));
    return bpm;
}

void PlaybackHook::requestDisplayUpdate() {
    // Several events before the window gets to it give one update.
    if (!m_displayUpdate.exchange(true))
        m_sink.displayUpdate();
}

std::vector<std::string> PlaybackHook::lyricTexts(const core::TMidiEvent& event) {
    std::vector<song::ImportedLyric> rows;
    song::importEventLyric(core::EventText(event), rows);
    std::vector<std::string> texts;
    texts.reserve(rows.size());
    for (const song::ImportedLyric& row : rows)
        texts.push_back(paneEntry(row.text));
    return texts;
}

std::unordered_map<const core::TMidiEvent*, std::vector<std::string>>
PlaybackHook::softKaraokeLyrics(const core::TMidiFile& song, const song::TempoList& tempoList) {
    std::unordered_map<const core::TMidiEvent*, std::vector<std::string>> rows;
    if (song::hasLyricEvents(song)) {
        if (!song::lyricEventsFollowKaraokeConvention(song))
            return rows;
        // Lyric events read as karaoke texts: each hands over the rows opening
        // made of it, and one that made none (a label, a blank) hands over nothing.
        for (const song::SoftKaraokeSet& set : song::karaokeLyricSets(song)) {
            const core::TMidiTrack* track = song.GetTrack(set.track);
            for (const core::TMidiEvent& ev : track->Events)
                if (ev.isMeta(kMetaLyric))
                    rows.emplace(&ev, std::vector<std::string>{});
            const song::SoftKaraokeImport imported = song::importKaraokeLyrics(song, set, tempoList);
            std::size_t row = 0;
            for (std::size_t e = 0; e < set.syllableEvents.size(); ++e) {
                std::vector<std::string>& texts = rows[&track->Events[static_cast<std::size_t>(set.syllableEvents[e])]];
                for (int k = 0; k < imported.rowsPerEvent[e] && row < imported.rows.size(); ++k, ++row)
                    texts.push_back(paneEntry(imported.rows[row].text));
            }
        }
        return rows;
    }
    const std::optional<song::SoftKaraokeSet> set = song::findSoftKaraoke(song);
    const core::TMidiTrack* track = set ? song.GetTrack(set->track) : nullptr;
    if (!track)
        return rows;
    // The same rows opening made of them, so the highlight keeps step with the panes.
    const song::SoftKaraokeImport imported = song::importSoftKaraoke(song, *set, tempoList);
    std::size_t row = 0;
    for (std::size_t e = 0; e < set->syllableEvents.size(); ++e) {
        std::vector<std::string> texts;
        for (int k = 0; k < imported.rowsPerEvent[e] && row < imported.rows.size(); ++k, ++row)
            texts.push_back(paneEntry(imported.rows[row].text));
        const std::int32_t index = set->syllableEvents[e];
        if (!texts.empty() && index >= 0 && index < track->EventCount())
            rows.emplace(&track->Events[static_cast<std::size_t>(index)], std::move(texts));
    }
    return rows;
}

std::string PlaybackHook::paneEntry(const std::string& rowText) {
    std::string text = songLyricEntry(rowText);
    if (text.size() == 1 && static_cast<unsigned char>(text[0]) == 0xB6)
        text = " ";
    return text;
}

void PlaybackHook::handOver(PlayPage page, const std::vector<std::string>& texts, std::int32_t tick) {
    for (const std::string& text : texts) {
        if (page == PlayPage::Words && !m_skipFirstAdvance.exchange(false))
            m_sink.advanceCursor();
        m_pending.push(text, tick);
    }
    if (!texts.empty())
        requestDisplayUpdate();
}

void PlaybackHook::send(const core::TMidiEvent& event) {
    std::uint8_t status = event.Status;
    std::uint8_t data2 = event.Data2;
    // Bytes before any status byte, the escape event 0xF7, and system common or
    // real-time bytes a file should not hold (a clock or reset would upset the
    // device) are left out rather than counted as a failed send.
    if (status < 0x80 || status > 0xF0)
        return;
    std::vector<std::uint8_t> block;
    if (status == 0xF0) {
        // Data is the byte count (a variable-length quantity) and the bytes.
        std::size_t i = 0;
        while (i < event.Data.size() && (static_cast<std::uint8_t>(event.Data[i]) & 0x80))
            ++i;
        ++i;
        if (i >= event.Data.size())
            return;  // an empty block
        block.reserve(event.Data.size() - i + 1);
        block.push_back(0xF0);
        for (std::size_t k = i; k < event.Data.size(); ++k)
            block.push_back(static_cast<std::uint8_t>(event.Data[k]));
    } else if ((status & 0xF0) == 0x90 && data2 == 0) {
        status = static_cast<std::uint8_t>(0x80 | (status & 0x0F));
        data2 = 64;
    }
    if (!m_soundOn.load() || !m_port)
        return;
    const bool sent = m_port->send(status, event.Data1, data2, block.empty() ? nullptr : &block);
    if (!sent && !m_failureReported.exchange(true)) {
        // One report per run; what follows until the stop stays silent.
        m_sink.sendFailed();
    }
}

void PlaybackHook::onEvent(core::TMidiFile& song, const core::TMidiEvent& event) {
    const std::int32_t now = song.GetPlayMs();
    m_currentTime.store(now);
    m_sink.showTime(now);
    const PlayPage page = m_page.load();

    if (event.Status != 0xFF) {
        if (!m_failureReported.load())
            send(event);
    } else {
        switch (event.Data1) {
        case kMetaTempo: {
            if (event.Data.size() < 3)
                break;
            const std::uint32_t usPerQuarter = (std::uint32_t{static_cast<std::uint8_t>(event.Data[0])} << 16) |
                                               (std::uint32_t{static_cast<std::uint8_t>(event.Data[1])} << 8) |
                                               static_cast<std::uint8_t>(event.Data[2]);
            if (usPerQuarter == 0)
                break;
            m_sink.showTempo(applyTempo(song, usPerQuarter));
            return;
        }
        case kMetaTimeSignature: {
            if (event.Data.size() < 2)
                break;
            const int numerator = static_cast<std::uint8_t>(event.Data[0]);
            switch (static_cast<std::uint8_t>(event.Data[1])) {
            case 1: m_denominator.store(2); break;
            case 2: m_denominator.store(4); break;
            case 3: m_denominator.store(8); break;
            case 4: m_denominator.store(16); break;
            default: break;  // keeps the previous denominator
            }
            m_sink.showTimeSignature(numerator, m_denominator.load());
            return;
        }
        case kMetaLyric: {
            if (page != PlayPage::Karaoke && page != PlayPage::Words)
                break;
            if (const auto it = m_textLyrics.find(&event); it != m_textLyrics.end())
                handOver(page, it->second, event.Ticks);
            else
                handOver(page, lyricTexts(event), event.Ticks);
            break;
        }
        case kMetaText: {
            if (m_textLyrics.empty() || (page != PlayPage::Karaoke && page != PlayPage::Words))
                break;
            const auto it = m_textLyrics.find(&event);
            if (it != m_textLyrics.end())
                handOver(page, it->second, event.Ticks);
            break;
        }
        case kMetaEndOfTrack:
            if (m_endOfTrackCount.fetch_add(1) + 1 == song.TrackCount())
                m_sink.songEnded();
            break;
        default:
            break;
        }
    }
    if (page == PlayPage::Staff) {
        m_pending.setLastEventTick(event.Ticks);
        requestDisplayUpdate();
    }
}

} // namespace versilla::player
