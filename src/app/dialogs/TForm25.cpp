/*
 * Builds the lyrics-output chooser by passing ListDialog a description: caption table of form 25,
 * a list named "liedtext", two prompt lines and three design entries. The caller's caption lookup
 * for the entries is moved through unchanged. The list is then published as `liedtext`, and choose
 * runs the dialog modally.
 */
#include "app/dialogs/TForm25.h"

namespace versilla::app {

TForm25::TForm25(QWidget* parent, int current, const Localizer* localizer, std::optional<QColor> background,
                 CaptionLookup entries)
    : ListDialog(parent,
                 {.className = "TForm25",
                  .form = 25,
                  .title = QStringLiteral("Liedtext schreiben als"),
                  .listName = "liedtext",
                  .width = 300,
                  .height = 135,
                  .lines = {QStringLiteral("Wie soll der Liedtext in das Midifile"),
                            QStringLiteral("geschrieben werden?")},
                  .entries = {QStringLiteral("Lyric-Events (Standard)"), QStringLiteral("Soft-Karaoke-Texte (.kar)"),
                              QStringLiteral("Beides")}},
                 current, localizer, background, std::move(entries)) {
    liedtext = list();
}

std::optional<int> TForm25::choose(QWidget* parent, int current, const Localizer* localizer,
                                   std::optional<QColor> background) {
    // choose passes no caption lookup, so the constructor's default argument is used.
    TForm25 dialog(parent, current, localizer, background);
    dialog.exec();
    // nullopt when the dialog was cancelled, otherwise the index of the chosen entry.
    return dialog.result();
}

} // namespace versilla::app
