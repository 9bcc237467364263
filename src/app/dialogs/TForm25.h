#pragma once
#include "app/dialogs/ListDialog.h"

class QComboBox;

namespace versilla::app {

/// "Liedtext schreiben als": what writing puts into the song (setting
/// "LIEDTEXT"): entry 0 lyric events, 1 Soft Karaoke text events, 2 both. The
/// entries' texts are the captions of "item0" .. "item2" of form 25 where the
/// caption table has them, the design texts otherwise. It only chooses; the
/// caller stores the choice.
class TForm25 : public ListDialog {
    Q_OBJECT
public:
    TForm25(QWidget* parent, int current, const Localizer* localizer = nullptr,
            std::optional<QColor> background = std::nullopt, CaptionLookup entries = {});

    /// The entry chosen with "&Speichern"; nullopt until then and after "&Abbrechen".
    std::optional<int> result() const { return chosenEntry(); }

    QComboBox* liedtext = nullptr;

    /// Shows the dialog modally; the chosen entry, or nullopt when cancelled.
    static std::optional<int> choose(QWidget* parent, int current, const Localizer* localizer,
                                     std::optional<QColor> background = std::nullopt);
};

} // namespace versilla::app
