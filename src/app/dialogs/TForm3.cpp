/*
 * Implements the shared tempo dialog and its one-tempo variant TForm3. The constructor creates the
 * warning and prompt labels, the three-digit tempo field and the two buttons. It applies captions,
 * turns each label's '&' access key into underlined rich text and then computes the layout from
 * the final texts. On save, song::validateTempo checks the typed text first and the optional
 * setCheck callback second. A refusal from either is shown through the prompter and keeps the
 * dialog open; otherwise the value becomes result() and the dialog is accepted.
 */
#include "app/dialogs/TForm3.h"

#include "app/Localizer.h"
#include "app/Text.h"
#include "app/controls/TNumEditVelk.h"
#include "core/Prompter.h"
#include "song/TempoChange.h"

#include <QLabel>
#include <QPushButton>

#include <variant>

namespace versilla::app {

namespace {

// A label shows its access key underlined, as the button it names ("&Weiter") does.
void showAccessKey(QLabel* label) {
    const QString text = label->text();
    if (!text.contains(QLatin1Char('&'))) return;
    QString html;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "&&" becomes a literal "&amp;", and "&x" becomes "<u>x</u>". Example: "ist &Weiter"
        // turns into "ist <u>W</u>eiter". A lone '&' at the end is simply HTML-escaped.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
            html += text[i] == QLatin1Char('&') ? QStringLiteral("&amp;")
                                                : QStringLiteral("<u>") + QString(text[i]).toHtmlEscaped() + QStringLiteral("</u>");
        } else {
            html += QString(text[i]).toHtmlEscaped();
        }
    }
    // Rich text is set explicitly, so the markup is rendered and not guessed at.
    label->setTextFormat(Qt::RichText);
    label->setText(html);
}

} // namespace

TempoDialog::TempoDialog(QWidget* parent, const char* className, int formNumber, const QString& designCaption,
                         const QStringList& prompt, bool severalTempi, int current, Prompter& prompter,
                         const Localizer* localizer, std::optional<QColor> background)
    : OptionDialog(parent, className, 260, 150, background), m_prompter(prompter), m_severalTempi(severalTempi) {
    QList<QLabel*> labels;
    // The counter is captured by the lambda, so labels are named Label1, Label2, … in the order
    // they are added.
    int n = 1;
    const auto addLabel = [&](const QString& text, bool bold) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("Label%1").arg(n++));
        if (bold) {
            QFont font = label->font();
            font.setBold(true);
            label->setFont(font);
        }
        labels << label;
    };
    addLabel(QStringLiteral("Achtung: Nach Tempoänderung"), true);
    addLabel(QStringLiteral("ist &Weiter nicht mehr möglich!"), true);
    for (const QString& line : prompt) addLabel(line, false);

    NewTempo = new TNumEditVelk(this);
    NewTempo->setObjectName(QStringLiteral("NewTempo"));
    NewTempo->setVorkommastellen(3);
    NewTempo->setNachkommastellen(0);
    NewTempo->setMinimum(0);
    NewTempo->setMaxLength(3);
    // The field starts with the current tempo and is fully selected (below), so typing replaces
    // it.
    NewTempo->setText(QString::number(current));

    speichern = new QPushButton(QStringLiteral("&Speichern"), this);
    speichern->setObjectName(QStringLiteral("speichern"));
    speichern->setDefault(true);
    abbrechen = new QPushButton(QStringLiteral("&Abbrechen"), this);
    abbrechen->setObjectName(QStringLiteral("abbrechen"));
    connect(speichern, &QPushButton::clicked, this, &TempoDialog::speichernClick);
    connect(abbrechen, &QPushButton::clicked, this, &TempoDialog::abbrechenClick);

    if (localizer) localizer->applyCaptions(formNumber, this);
    // A caption from the localizer wins; the design caption is used only when none was set.
    if (windowTitle().isEmpty()) setWindowTitle(designCaption);

    // Placed once the texts are final, so longer translations widen the dialog.
    QStringList texts;
    for (QLabel* label : labels) {
        // The width is measured on the text without '&', and before showAccessKey replaces it with
        // HTML, whose tags would inflate the measured width.
        texts << label->text().remove(QLatin1Char('&'));
        showAccessKey(label);
    }
    const int line = lineHeight();
    // Example: two warning lines plus one prompt line with a line height of 16 give 8+48+6 = 62,
    // and the requested height is 62+67 = 129.
    const int fieldTop = 8 + line * static_cast<int>(labels.size()) + 6;
    growTo(textWidth(texts) + 24, fieldTop + 22 + 12 + 25 + 8);
    int y = 8;
    for (QLabel* label : labels) {
        label->setGeometry(12, y, width() - 24, line);
        y += line;
    }
    NewTempo->setGeometry(12, fieldTop, 50, 22);
    speichern->setGeometry(12, height() - 33, 90, 25);
    abbrechen->setGeometry(width() - 102, height() - 33, 90, 25);
    NewTempo->setFocus();
    NewTempo->selectAll();
}

void TempoDialog::speichernClick() {
    auto checked = song::validateTempo(fromQString(NewTempo->text()), m_severalTempi);
    // The extra check runs only on a value that passed validateTempo; its refusal replaces that
    // value in `checked`.
    if (m_check && std::holds_alternative<std::int32_t>(checked))
        if (std::optional<Refusal> later = m_check(std::get<std::int32_t>(checked))) checked = std::move(*later);
    if (const auto* refusal = std::get_if<Refusal>(&checked)) {
        Prompt prompt;
        prompt.message = refusal->message;
        prompt.appendText = refusal->appendText;
        prompt.icon = PromptIcon::Error;
        m_prompter.ask(prompt);
        NewTempo->setFocus();
        // The field is refocused and selected, so the next attempt overwrites the rejected value.
        NewTempo->selectAll();
        return;
    }
    // Reached only when `checked` holds a tempo.
    m_result = std::get<std::int32_t>(checked);
    accept();
}

void TempoDialog::abbrechenClick() {
    // result() reads nullopt after cancelling.
    m_result.reset();
    reject();
}

// Passes false for severalTempi to validateTempo, along with form 3's caption table and a single
// prompt line.
TForm3::TForm3(QWidget* parent, int current, Prompter& prompter, const Localizer* localizer,
               std::optional<QColor> background)
    : TempoDialog(parent, "TForm3", 3, QStringLiteral("Tempo eingeben"),
                  {QStringLiteral("Geben Sie das neue Midifile-Tempo ein:")}, false, current, prompter, localizer,
                  background) {}

} // namespace versilla::app
