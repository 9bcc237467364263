#pragma once
#include "app/DialogRunner.h"

#include <QColor>
#include <QPointer>

#include <functional>
#include <optional>

namespace versilla::app {

/// The text of the box for a file or table engine error: message 1/112 of the
/// language, then `detail` (what failed, the file and the system's reason) on
/// a line of its own; `detail` alone when the message is missing.
QString engineErrorText(const Localizer& localizer, const QString& detail);

/// The editor's dialogs: the option dialogs, the colour dialog, the device and
/// language dialogs, the about box and the help window.
class QtDialogRunner : public DialogRunner {
public:
    /// `background`: the colour dialogs take in theme mode (nullopt otherwise).
    QtDialogRunner(const Localizer& localizer, std::function<std::optional<QColor>()> background);
    ~QtDialogRunner() override;

    std::optional<int> chooseDevice(QWidget* parent, player::TMidiOutput& port, std::optional<int> current,
                                    std::function<void()> reopen) override;
    std::optional<int> chooseTextChannel(QWidget* parent, int current) override;
    std::optional<int> chooseMelodyChannel(QWidget* parent, int current) override;
    std::optional<int> proposeMelodyChannel(QWidget* parent, int suggested, const QString& proposal) override;
    std::optional<bool> chooseRunningMode(QWidget* parent, bool current) override;
    std::optional<bool> chooseEqualTime(QWidget* parent, bool current) override;
    std::optional<qint64> chooseReadOnlyColour(QWidget* parent, qint64 current) override;
    std::optional<qint64> chooseBackgroundColour(QWidget* parent, qint64 current) override;
    std::optional<int> chooseLanguage(QWidget* parent, int current) override;
    void showAbout(QWidget* parent) override;
    void showHelp(QWidget* parent, const QString& page) override;
    void showEngineError(QWidget* parent, const QString& text) override;
    std::optional<int> chooseTempo(QWidget* parent, Prompter& prompter, int current, bool severalTempi,
                                   std::function<std::optional<Refusal>(int bpm)> check) override;
    std::optional<int> chooseStartTime(QWidget* parent, Prompter& prompter, int currentMs, int songLengthMs) override;
    std::optional<QString> chooseTextToOpen(QWidget* parent) override;
    std::optional<QString> chooseTextSaveName(QWidget* parent, const QString& current) override;
    std::optional<int> chooseHyphenationLanguage(QWidget* parent, int current) override;
    std::optional<int> chooseQuantisation(QWidget* parent, int current) override;
    void replaceWord(QWidget* parent, Prompter& prompter, const std::string& oldText,
                     std::function<bool(const std::string& newText, int rule)> apply,
                     std::optional<qint64> readOnly) override;
    std::optional<staff::WordEntry> editWord(QWidget* parent, Prompter& prompter, staff::WordMode mode,
                                             const staff::WordEntry& initial) override;
    std::optional<int> chooseHyphenationLanguage(QWidget* parent, int current,
                                                 const std::vector<HyphenationEntry>& dictionaries) override;
    std::optional<int> chooseLyricKind(QWidget* parent, int current) override;
    std::optional<QString> chooseLyricsExportName(QWidget* parent, const QString& proposed) override;
    std::optional<AudioExportChoice> chooseAudioExportName(QWidget* parent, const QString& title,
                                                           const QString& proposed, const QString& lrcCaption,
                                                           bool lrcPossible) override;
    void runWithProgress(QWidget* parent, const QString& title, const QString& label,
                         const ProgressWork& work) override;
    std::optional<int> chooseSnapTolerance(QWidget* parent, int current) override;

private:
    const Localizer& m_localizer;
    std::function<std::optional<QColor>()> m_background;
    // Owned by the main window it was opened for; gone with it.
    QPointer<class HelpWindow> m_help;
};

} // namespace versilla::app
