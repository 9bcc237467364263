/*
 * Builds the channel-picking dialogs on top of ListDialog. The base constructor fills the
 * drop-down with the sixteen entries "1" to "16", and result() turns the chosen zero-based entry
 * back into a channel number. TForm12 and TForm13 supply only their form number, title, size and
 * lines, and their static choose() runs the dialog modally and returns result() afterwards.
 * TForm13 can also add a bold proposal line below the list, which grows the dialog and moves its
 * buttons, so showProposal() runs after construction and before exec().
 */
#include "app/dialogs/ChannelDialog.h"

#include "app/Localizer.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace versilla::app {

namespace {

/// The entries "1" to "16".
QStringList channelNumbers() {
    QStringList numbers;
    // Entry index i holds channel i + 1, the mapping that both the constructor's preselection and
    // result() rely on.
    for (int channel = 1; channel <= 16; ++channel) numbers << QString::number(channel);
    return numbers;
}

} // namespace

// A current value outside 1 to 16, such as 0 for a blank setting, preselects index 0 ("1");
// channel 5 preselects index 4. minListWidth 0 means no widest-entry measure, so the list keeps
// its fixed width of 60.
ChannelDialog::ChannelDialog(QWidget* parent, const char* className, int formNumber, const QString& title,
                             int width, int height, const QStringList& lines, int current,
                             const Localizer* localizer, std::optional<QColor> background)
    : ListDialog(parent,
                 {.className = className,
                  .form = formNumber,
                  .title = title,
                  .listName = "TextSpur",
                  .width = width,
                  .height = height,
                  .lines = lines,
                  .entries = channelNumbers(),
                  .listWidth = 60,
                  .minListWidth = 0},
                 current >= 1 && current <= 16 ? current - 1 : 0, localizer, background, {}) {
    // TextSpur is the combo box the base created, exposed under this form's own object name.
    TextSpur = list();
}

std::optional<int> ChannelDialog::result() const {
    const std::optional<int> entry = chosenEntry();
    if (!entry) return std::nullopt;
    // Index 4 comes back as channel 5; a cancelled or still open dialog gives nullopt.
    return *entry + 1;
}

TForm12::TForm12(QWidget* parent, int current, const Localizer* localizer, std::optional<QColor> background)
    : ChannelDialog(parent, "TForm12", 12, QStringLiteral("Text-Ausgabekanal festlegen"), 215, 115,
                    {QStringLiteral("Wählen Sie den Text-Ausgabekanal"),
                     QStringLiteral("für Midifiles im Format 1 aus:")},
                    current, localizer, background) {}

std::optional<int> TForm12::choose(QWidget* parent, int current, const Localizer* localizer,
                                   std::optional<QColor> background) {
    // The dialog exists only for this call, and result() is read before it goes out of scope.
    TForm12 dialog(parent, current, localizer, background);
    dialog.exec();
    return dialog.result();
}

TForm13::TForm13(QWidget* parent, int current, const Localizer* localizer, std::optional<QColor> background)
    : ChannelDialog(parent, "TForm13", 13, QStringLiteral("Melodiekanal festlegen"), 215, 105,
                    {QStringLiteral("Wählen Sie den Melodiekanal aus:")}, current, localizer, background) {}

std::optional<int> TForm13::choose(QWidget* parent, int current, const Localizer* localizer,
                                   std::optional<QColor> background) {
    TForm13 dialog(parent, current, localizer, background);
    dialog.exec();
    return dialog.result();
}

} // namespace versilla::app

namespace versilla::app {

void TForm13::showProposal(const QString& text) {
    // The label is created only once, so a second call replaces its text and places it again.
    if (!vorschlagtext) {
        vorschlagtext = new QLabel(this);
        vorschlagtext->setObjectName(QStringLiteral("vorschlagtext"));
        QFont bold = vorschlagtext->font();
        bold.setBold(true);
        vorschlagtext->setFont(bold);
    }
    vorschlagtext->setText(text);
    const int line = lineHeight();
    const int top = TextSpur->geometry().bottom() + 6;
    const int textWidth = vorschlagtext->fontMetrics().horizontalAdvance(text);
    // Asks for room for the text plus 12 pixels on each side and, below the label's top, for the
    // line, a 6-pixel gap, the 25-pixel button row and an 8-pixel margin.
    growTo(textWidth + 24, top + line + 6 + 25 + 8);
    vorschlagtext->setGeometry(12, top, width() - 24, line);
    // The buttons are placed from the new height, 33 pixels above the bottom edge, so they stay
    // below the added line.
    speichern->move(12, height() - 33);
    abbrechen->move(width() - 102, height() - 33);
}

std::optional<int> TForm13::propose(QWidget* parent, int suggested, const QString& proposal,
                                    const Localizer* localizer, std::optional<QColor> background) {
    TForm13 dialog(parent, suggested, localizer, background);
    // An empty proposal leaves the plain TForm13 layout untouched.
    if (!proposal.isEmpty()) dialog.showProposal(proposal);
    dialog.exec();
    return dialog.result();
}

} // namespace versilla::app
