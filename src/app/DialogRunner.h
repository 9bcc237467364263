#pragma once
#include "core/Prompter.h"
#include "staff/StaffEditing.h"
#include "staff/StaffEditor.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace versilla {
class Prompter;
}

namespace versilla::player {
class TMidiOutput;
}

namespace versilla::app {

class Localizer;

/// An entry of the hyphenation language list after "Deutsch" and "English": a
/// dictionary language with the value "SPRACHE" stores for it.
struct HyphenationEntry {
    int value = 0;
    QString name;
};

/// Everything modal the main window opens besides message boxes: the option
/// dialogs, the colour dialog, the device and language dialogs, the about box
/// and help. Each call shows its dialog and returns what the user chose (empty
/// when cancelled); the main window stores the result in the settings. Tests
/// replace the whole runner so no dialog ever blocks them.
class DialogRunner {
public:
    virtual ~DialogRunner() = default;

    /// Device dialog (form 2): the chosen device number (-1 the mapper).
    /// `current` is the stored setting (nullopt: blank). The dialog closes the
    /// port while it is shown; on a cancel it calls `reopen` to put the old
    /// device back.
    virtual std::optional<int> chooseDevice(QWidget* parent, player::TMidiOutput& port, std::optional<int> current,
                                            std::function<void()> reopen) = 0;
    /// Text output channel dialog (form 12): channel 1..16; `current` 0 = not chosen.
    virtual std::optional<int> chooseTextChannel(QWidget* parent, int current) = 0;
    /// Melody channel dialog (form 13): channel 1..16; `current` 0 = not chosen.
    virtual std::optional<int> chooseMelodyChannel(QWidget* parent, int current) = 0;
    /// The melody channel dialog when a song is opened with none chosen:
    /// `suggested` preselected and `proposal` (which channel and track the song
    /// suggests) shown in it. The default shows the plain dialog.
    virtual std::optional<int> proposeMelodyChannel(QWidget* parent, int suggested, const QString& /*proposal*/) {
        return chooseMelodyChannel(parent, suggested);
    }
    /// Running mode dialog (form 17): true = with running status.
    virtual std::optional<bool> chooseRunningMode(QWidget* parent, bool current) = 0;
    /// Notes at equal times dialog (form 19): true = use them.
    virtual std::optional<bool> chooseEqualTime(QWidget* parent, bool current) = 0;
    /// The colour dialog for the read-only colour (stored colour values).
    virtual std::optional<qint64> chooseReadOnlyColour(QWidget* parent, qint64 current) = 0;
    /// Background colour dialog: the colour to store, only when it differs
    /// from `current` and the user saved.
    virtual std::optional<qint64> chooseBackgroundColour(QWidget* parent, qint64 current) = 0;
    /// Language dialog (form 22): the chosen language number.
    virtual std::optional<int> chooseLanguage(QWidget* parent, int current) = 0;
    /// About box (form 6).
    virtual void showAbout(QWidget* parent) = 0;
    /// Help window at a topic page (an HTML file).
    virtual void showHelp(QWidget* parent, const QString& page) = 0;
    /// A box with the table engine's own error text (error icon, OK).
    virtual void showEngineError(QWidget* parent, const QString& text) = 0;
    /// Tempo dialog (form 3 for one tempo, form 11 for several) opened with
    /// `current`: the accepted tempo (60..260). Out-of-range values are refused
    /// inside the dialog through `prompter`.
    /// `check` refuses a tempo in range that the song cannot take (its later
    /// tempi); its refusal is shown in the dialog, which stays open.
    virtual std::optional<int> chooseTempo(QWidget* parent, Prompter& prompter, int current, bool severalTempi,
                                           std::function<std::optional<Refusal>(int bpm)> check) = 0;
    /// Start time dialog (form 4) opened with `currentMs`: the accepted start
    /// time in ms (0..songLengthMs); refusals inside the dialog through `prompter`.
    virtual std::optional<int> chooseStartTime(QWidget* parent, Prompter& prompter, int currentMs,
                                               int songLengthMs) = 0;

    // The lyric text editor's dialogs. The defaults answer "cancelled", so a
    // runner that does not offer them leaves the text commands without effect.

    /// Text open dialog (filter "Text *.txt|*.txt", the file must exist): the
    /// chosen file name.
    virtual std::optional<QString> chooseTextToOpen(QWidget* /*parent*/) { return std::nullopt; }
    /// Text save dialog (filter "Text *.txt|*.txt") proposing `current` (the
    /// current text file, may be empty): the chosen file name.
    virtual std::optional<QString> chooseTextSaveName(QWidget* /*parent*/, const QString& /*current*/) {
        return std::nullopt;
    }
    /// Hyphenation language dialog (form 15) with `current` ("SPRACHE")
    /// preselected: 0 German, 1 English.
    virtual std::optional<int> chooseHyphenationLanguage(QWidget* /*parent*/, int /*current*/) {
        return std::nullopt;
    }

    // The word table's dialogs. The defaults answer "cancelled".

    /// Beat synchronisation dialog (form 18) with `current` ("QUANTISIER")
    /// preselected: the grid index 0..3.
    virtual std::optional<int> chooseQuantisation(QWidget* /*parent*/, int /*current*/) { return std::nullopt; }
    /// Replace dialog (form 23) for the current row's `oldText` (Windows-1252):
    /// "&Ersetzen" calls `apply` with the new text and the rule (0..2), which
    /// says whether the dialog closes; its boxes go through `prompter`.
    /// `readOnly`: colour of the old text's field.
    virtual void replaceWord(QWidget* /*parent*/, Prompter& /*prompter*/, const std::string& /*oldText*/,
                             std::function<bool(const std::string& newText, int rule)> /*apply*/,
                             std::optional<qint64> /*readOnly*/) {}
    /// Word dialog of the staff view (form 16) in `mode`, filled from
    /// `initial`; its refusals and the delete question go through `prompter`.
    /// The accepted entry (an empty word in edit mode: delete), or nullopt when
    /// cancelled. The default answers "cancelled".
    virtual std::optional<staff::WordEntry> editWord(QWidget* /*parent*/, Prompter& /*prompter*/,
                                                     staff::WordMode /*mode*/, const staff::WordEntry& /*initial*/) {
        return std::nullopt;
    }

    /// The same dialog offering `dictionaries` after the two built-in entries:
    /// the chosen entry's value (0, 1 or a dictionary's). The default shows the
    /// two-entry dialog.
    virtual std::optional<int> chooseHyphenationLanguage(QWidget* parent, int current,
                                                         const std::vector<HyphenationEntry>& /*dictionaries*/) {
        return chooseHyphenationLanguage(parent, current);
    }
    /// "Liedtext schreiben als" (form 25) with `current` ("LIEDTEXT")
    /// preselected: 0 lyric events, 1 Soft Karaoke text events, 2 both.
    virtual std::optional<int> chooseLyricKind(QWidget* /*parent*/, int /*current*/) { return std::nullopt; }
    /// Export dialog for the timed lyrics (filters "LRC (*.lrc)" and "Text
    /// (*.txt)") proposing `proposed`: the chosen file name.
    virtual std::optional<QString> chooseLyricsExportName(QWidget* /*parent*/, const QString& /*proposed*/) {
        return std::nullopt;
    }

    /// What the audio export dialog hands back.
    struct AudioExportChoice {
        QString name; ///< ends in .ogg, .wav or .flac
        bool lrc = false; ///< also write the timed lyrics beside it
    };
    /// Save dialog for audio (filters Ogg Vorbis, WAV, FLAC) titled `title`,
    /// proposing `proposed`, with the check box `lrcCaption` (off and disabled
    /// when `lrcPossible` is false). A name without one of the three
    /// extensions gets that of the chosen filter.
    virtual std::optional<AudioExportChoice> chooseAudioExportName(QWidget* /*parent*/, const QString& /*title*/,
                                                                   const QString& /*proposed*/,
                                                                   const QString& /*lrcCaption*/,
                                                                   bool /*lrcPossible*/) {
        return std::nullopt;
    }
    /// A long job: `work` gets a progress callback (share done, 0..1, from any
    /// thread) and the cancel flag. The editor runs it on a worker thread
    /// behind a modal progress dialog with "Cancel" (which sets the flag) and
    /// returns when `work` has returned. The default runs it here.
    using ProgressWork = std::function<void(const std::function<void(double)>& progress, std::atomic<bool>& cancel)>;
    virtual void runWithProgress(QWidget* /*parent*/, const QString& /*title*/, const QString& /*label*/,
                                 const ProgressWork& work) {
        std::atomic<bool> cancel{false};
        work([](double) {}, cancel);
    }
    /// The snapping tolerance in ms ("EINRASTMS", 1 to 2000) with `current`
    /// preset: the chosen value.
    virtual std::optional<int> chooseSnapTolerance(QWidget* /*parent*/, int /*current*/) { return std::nullopt; }
};

} // namespace versilla::app
