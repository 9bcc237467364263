/*
 * Implements DialogRunner on Qt. Each method builds a TForm dialog or a standard Qt dialog, runs
 * it modally and returns its outcome, usually as an optional. The localizer and the background
 * callback are held for the runner's lifetime. The callback is called again for every dialog, so
 * each one gets the colour in effect at that moment. Only the help window survives between calls,
 * tracked by a guarded pointer. runWithProgress runs the caller's work on a worker thread while a
 * timer feeds its progress to a progress dialog.
 */
#include "app/QtDialogRunner.h"

#include "app/HelpWindow.h"
#include "app/Localizer.h"
#include "app/QtTranslations.h"
#include "app/TForm22.h"
#include "app/Text.h"
#include "app/Widgets.h"
#include "app/dialogs/ChannelDialog.h"
#include "app/dialogs/ChoiceDialog.h"
#include "app/dialogs/TForm2.h"
#include "app/dialogs/TForm11.h"
#include "app/dialogs/TForm24.h"
#include "app/dialogs/TForm25.h"
#include "app/dialogs/TForm3.h"
#include "app/dialogs/TForm4.h"
#include "app/dialogs/TForm15.h"
#include "app/dialogs/TForm18.h"
#include "app/dialogs/TForm23.h"
#include "app/dialogs/TForm16.h"
#include "app/dialogs/TForm6.h"
#include "player/TMidiOutput.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>

#include <thread>

namespace versilla::app {

// Example: a lead of "Error:" and a detail of "x.txt" give "Error:\nx.txt"; when message 1/112 is
// empty, only "x.txt" is returned.
QString engineErrorText(const Localizer& localizer, const QString& detail) {
    const QString lead = localizer.message(1, 112).text;
    return lead.isEmpty() ? detail : lead + QLatin1Char('\n') + detail;
}

QtDialogRunner::QtDialogRunner(const Localizer& localizer, std::function<std::optional<QColor>()> background)
    : m_localizer(localizer), m_background(std::move(background)) {}

// The help window may already have gone with its owner; the QPointer then reads null, and deleting
// null does nothing.
QtDialogRunner::~QtDialogRunner() {
    delete m_help.data();
}

std::optional<int> QtDialogRunner::chooseDevice(QWidget* parent, player::TMidiOutput& port,
                                                std::optional<int> current, std::function<void()> reopen) {
    return TForm2::choose(parent, port, current, &m_localizer, m_background(), std::move(reopen));
}

std::optional<int> QtDialogRunner::chooseTextChannel(QWidget* parent, int current) {
    return TForm12::choose(parent, current, &m_localizer, m_background());
}

std::optional<int> QtDialogRunner::chooseMelodyChannel(QWidget* parent, int current) {
    return TForm13::choose(parent, current, &m_localizer, m_background());
}

std::optional<int> QtDialogRunner::proposeMelodyChannel(QWidget* parent, int suggested, const QString& proposal) {
    return TForm13::propose(parent, suggested, proposal, &m_localizer, m_background());
}

std::optional<bool> QtDialogRunner::chooseRunningMode(QWidget* parent, bool current) {
    return TForm17::choose(parent, current, &m_localizer, m_background());
}

std::optional<bool> QtDialogRunner::chooseEqualTime(QWidget* parent, bool current) {
    return TForm19::choose(parent, current, &m_localizer, m_background());
}

std::optional<qint64> QtDialogRunner::chooseReadOnlyColour(QWidget* parent, qint64 current) {
    // QColorDialog returns an invalid colour when cancelled, which becomes nullopt.
    const QColor colour = QColorDialog::getColor(colourFromInt(current), parent);
    if (!colour.isValid()) return std::nullopt;
    return colourToInt(colour);
}

std::optional<qint64> QtDialogRunner::chooseBackgroundColour(QWidget* parent, qint64 current) {
    return TForm24::choose(parent, current);
}

std::optional<int> QtDialogRunner::chooseLanguage(QWidget* parent, int current) {
    const std::optional<QColor> background = m_background();
    // Without a theme background, TForm22 gets an invalid QColor.
    TForm22 dialog(m_localizer, current, background.value_or(QColor()), parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedLanguage();
}

void QtDialogRunner::showAbout(QWidget* parent) {
    TForm6::showAbout(parent, &m_localizer, m_background());
}

void QtDialogRunner::showHelp(QWidget* parent, const QString& page) {
    // The help window belongs to the window it was opened from: it closes and
    // goes with it, so it never keeps the program running on its own.
    // Opened from a dialog it belongs to the dialog, so it takes input while
    // the dialog is open and goes with it.
    QWidget* owner = parent ? parent->window() : nullptr;
    // A window left from another owner is deleted and rebuilt so it shares the lifetime of its new
    // owner; opening again from the same owner reuses it.
    if (m_help && m_help->parentWidget() != owner) delete m_help.data();
    if (!m_help) m_help = new HelpWindow(owner);
    // Placed 40 px right of and below the owner's top-left corner; with no owner, the position is
    // left unchanged.
    if (owner) m_help->move(owner->geometry().topLeft() + QPoint(40, 40));
    const QString title = m_localizer.caption(1, QStringLiteral("hilfetitel"));
    m_help->setWindowTitle(title.isEmpty() ? QStringLiteral("Versilla") : title);
    m_help->showPage(page);
}

void QtDialogRunner::showEngineError(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QString(), engineErrorText(m_localizer, text), QMessageBox::Ok, parent);
    const QString caption = m_localizer.message(1, 112).caption;
    // As for the help window, an empty caption falls back to "Versilla" as the title.
    box.setWindowTitle(caption.isEmpty() ? QStringLiteral("Versilla") : caption);
    captionBoxButtons(box, m_localizer);
    box.exec();
}

namespace {
const QString kTextFilter = QStringLiteral("Text (*.txt)");
}

std::optional<QString> QtDialogRunner::chooseTextToOpen(QWidget* parent) {
    const QString name = QFileDialog::getOpenFileName(parent, QString(), QString(), kTextFilter);
    if (name.isEmpty()) return std::nullopt;
    return name;
}

std::optional<QString> QtDialogRunner::chooseTextSaveName(QWidget* parent, const QString& current) {
    // The overwrite question is the editor's own (1/27), asked after the ".txt" rule.
    const QString name = QFileDialog::getSaveFileName(parent, QString(), current, kTextFilter, nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (name.isEmpty()) return std::nullopt;
    return name;
}

std::optional<int> QtDialogRunner::chooseHyphenationLanguage(QWidget* parent, int current) {
    return TForm15::choose(parent, current, &m_localizer, m_background());
}

std::optional<staff::WordEntry> QtDialogRunner::editWord(QWidget* parent, Prompter& prompter, staff::WordMode mode,
                                                        const staff::WordEntry& initial) {
    // The result is read after exec whatever exec returned, so TForm16 alone decides what
    // cancelling yields.
    TForm16 dialog(parent, prompter, mode, initial, &m_localizer, m_background());
    dialog.exec();
    return dialog.result();
}

std::optional<int> QtDialogRunner::chooseHyphenationLanguage(QWidget* parent, int current,
                                                             const std::vector<HyphenationEntry>& dictionaries) {
    return TForm15::choose(parent, current, &m_localizer, m_background(), dictionaries);
}

std::optional<int> QtDialogRunner::chooseLyricKind(QWidget* parent, int current) {
    return TForm25::choose(parent, current, &m_localizer, m_background());
}

std::optional<QString> QtDialogRunner::chooseLyricsExportName(QWidget* parent, const QString& proposed) {
    // No DontConfirmOverwrite option is passed here, so the file dialog itself asks before
    // replacing a file.
    const QString name = QFileDialog::getSaveFileName(parent, QString(), proposed,
                                                      QStringLiteral("LRC (*.lrc);;Text (*.txt)"));
    if (name.isEmpty()) return std::nullopt;
    return name;
}

std::optional<DialogRunner::AudioExportChoice> QtDialogRunner::chooseAudioExportName(QWidget* parent,
                                                                                    const QString& title,
                                                                                    const QString& proposed,
                                                                                    const QString& lrcCaption,
                                                                                    bool lrcPossible) {
    // The two lists are parallel: filter i belongs to suffix i, and every lookup below relies on
    // that order.
    static const QStringList filters{QStringLiteral("Ogg Vorbis (*.ogg)"), QStringLiteral("WAV (*.wav)"),
                                     QStringLiteral("FLAC (*.flac)")};
    static const QStringList suffixes{QStringLiteral("ogg"), QStringLiteral("wav"), QStringLiteral("flac")};
    QFileDialog dialog(parent, title);
    // The toolkit's own dialog, so the check box can sit in it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setObjectName(QStringLiteral("AudioExportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    // indexOf gives -1 for an unknown suffix, and the clamp turns that into 0, so Ogg is the
    // fallback. Example: "take.WAV" lowercases to "wav", index 1, WAV filter; "take.mp3" gives -1,
    // then 0, Ogg.
    const int proposedFormat = std::max<qsizetype>(0, suffixes.indexOf(QFileInfo(proposed).suffix().toLower()));
    dialog.selectNameFilter(filters.at(proposedFormat));
    dialog.setDefaultSuffix(suffixes.at(proposedFormat));
    dialog.setDirectory(QFileInfo(proposed).absolutePath());
    dialog.selectFile(QFileInfo(proposed).fileName());
    // Keeps the default suffix in step with the filter the user switches to; an unknown filter
    // text falls back to index 0.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        const QString suffix = suffixes.at(std::max<qsizetype>(0, filters.indexOf(filter)));
        dialog.setDefaultSuffix(suffix);
    });
    auto* lrc = new QCheckBox(lrcCaption, &dialog);
    lrc->setObjectName(QStringLiteral("lrc"));
    lrc->setChecked(lrcPossible);
    lrc->setEnabled(lrcPossible);
    // The check box goes in a new bottom row spanning all columns, but only when the dialog's
    // layout is a grid.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(lrc, grid->rowCount(), 0, 1, grid->columnCount());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    QString name = dialog.selectedFiles().constFirst();
    // Qt adds the default suffix only to names that have none, so a name with some other suffix
    // gets the chosen filter's suffix appended: "take.mp3" under the FLAC filter becomes
    // "take.mp3.flac".
    if (!suffixes.contains(QFileInfo(name).suffix().toLower())) {
        const qsizetype chosen = std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter()));
        name += QLatin1Char('.') + suffixes.at(chosen);
    }
    // The LRC flag counts only when the box was enabled, which is when lrcPossible was true.
    return AudioExportChoice{name, lrc->isEnabled() && lrc->isChecked()};
}

void QtDialogRunner::runWithProgress(QWidget* parent, const QString& title, const QString& label,
                                     const ProgressWork& work) {
    QProgressDialog dialog(label, QProgressDialog::tr("Cancel"), 0, 1000, parent);
    dialog.setObjectName(QStringLiteral("ProgressDialog"));
    dialog.setWindowTitle(title);
    dialog.setWindowModality(Qt::WindowModal);
    // A zero minimum duration shows the dialog at once. With auto close and auto reset off,
    // reaching 1000 neither hides nor resets it before the work returns.
    dialog.setMinimumDuration(0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);

    // The worker captures these locals by reference; the join at the end keeps them alive until
    // the worker has finished.
    std::atomic<int> permille{0};
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    QEventLoop loop;
    // Cancel only raises the flag the work reads; the dialog stays until the work returns and sets
    // done.
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&cancel] { cancel = true; });
    QTimer poll;
    poll.setInterval(50);
    // Runs on the GUI thread every 50 ms and is the only place progress reaches the dialog, so the
    // worker never touches widgets. The loop quits on the first tick after done, up to about 50 ms
    // late.
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        dialog.setValue(permille.load());
        if (done.load()) loop.quit();
    });
    dialog.show();
    std::thread worker([&] {
        // The fraction is clamped to 0..1, scaled to per mille and truncated: 0.4567 becomes 456,
        // 1.3 becomes 1000 and -0.2 becomes 0.
        work([&permille](double f) { permille = static_cast<int>(std::clamp(f, 0.0, 1.0) * 1000.0); }, cancel);
        done = true;
    });
    poll.start();
    // Blocks in a nested event loop, which keeps the interface responsive, until the timer sees
    // done.
    loop.exec();
    worker.join();
}

std::optional<int> QtDialogRunner::chooseSnapTolerance(QWidget* parent, int current) {
    const Localizer::Message text = m_localizer.message(21, 5);
    bool ok = false;
    // Range is 1 to 2000 with a step of 10; ok stays false when the dialog is cancelled.
    const int value = QInputDialog::getInt(parent, text.caption, text.text, current, 1, 2000, 10, &ok);
    if (!ok) return std::nullopt;
    return value;
}

std::optional<int> QtDialogRunner::chooseTempo(QWidget* parent, Prompter& prompter, int current,
                                               bool severalTempi, std::function<std::optional<Refusal>(int)> check) {
    // Several tempi use TForm11 and a single tempo uses TForm3; both get the same check, and the
    // result is read after exec either way.
    if (severalTempi) {
        TForm11 dialog(parent, current, prompter, &m_localizer, m_background());
        dialog.setCheck(std::move(check));
        dialog.exec();
        return dialog.result();
    }
    TForm3 dialog(parent, current, prompter, &m_localizer, m_background());
    dialog.setCheck(std::move(check));
    dialog.exec();
    return dialog.result();
}

std::optional<int> QtDialogRunner::chooseStartTime(QWidget* parent, Prompter& prompter, int currentMs,
                                                   int songLengthMs) {
    TForm4 dialog(parent, currentMs, songLengthMs, prompter, &m_localizer, m_background());
    dialog.exec();
    return dialog.result();
}

std::optional<int> QtDialogRunner::chooseQuantisation(QWidget* parent, int current) {
    return TForm18::choose(parent, current, &m_localizer, m_background());
}

void QtDialogRunner::replaceWord(QWidget* parent, Prompter& prompter, const std::string& oldText,
                                 std::function<bool(const std::string& newText, int rule)> apply,
                                 std::optional<qint64> readOnly) {
    std::optional<QColor> colour;
    // The read-only colour is converted only when one is given; otherwise the dialog gets nullopt.
    if (readOnly) colour = colourFromInt(*readOnly);
    TForm23 dialog(parent, prompter, oldText, std::move(apply), &m_localizer, m_background(), colour);
    dialog.exec();
}

} // namespace versilla::app
