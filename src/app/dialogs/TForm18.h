#pragma once
#include "app/dialogs/ListDialog.h"

class QComboBox;
class QLabel;

namespace versilla::app {

/// "Text mit Takt synchronisieren": chooses the grid the assigned times are
/// snapped to (drop-down list `Quantisierung`: quarters, eighths, eighth
/// triplets, sixteenths; the items are the captions of the form-18 objects
/// "viertel", "achtel", "achteltriolen", "sechzehntel"). It only chooses; the
/// caller stores the choice in "QUANTISIER" and runs the pass.
class TForm18 : public ListDialog {
    Q_OBJECT
public:
    /// `current`: the entry preselected (clamped to 0..3).
    TForm18(QWidget* parent, int current, const Localizer* localizer = nullptr,
            std::optional<QColor> background = std::nullopt);

    /// The entry chosen with "&Start"; nullopt until then and after "&Abbrechen".
    std::optional<int> result() const { return chosenEntry(); }

    /// Shows the dialog modally; the chosen entry, or nullopt when cancelled.
    static std::optional<int> choose(QWidget* parent, int current, const Localizer* localizer,
                                     std::optional<QColor> background = std::nullopt);

    QLabel* Label1 = nullptr;
    QComboBox* Quantisierung = nullptr;
};

} // namespace versilla::app
