#pragma once
#include "app/dialogs/OptionDialog.h"

#include <functional>
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace versilla {
class Prompter;
}

namespace versilla::app {

/// "Text ersetzen": the current row's text (`Edit1`, read-only) and the new
/// text (`wort`, prefilled and focused), the rules (`regeln`, "alle ersetzen
/// ohne Anfrage" preselected), `zs` (the new text becomes "¶"), `schaltersilbe`
/// (appends the no-space mark, or shows 16/7) and "&Ersetzen"/"&Abbrechen".
/// A typed "-" becomes "¬" and a typed blank "·" in the dialog.
class TForm23 : public OptionDialog {
    Q_OBJECT
public:
    /// Runs the replacement for the new text (Windows-1252) and the chosen
    /// rule (0..2); true closes the dialog, false keeps it open with `wort`
    /// focused (a check failed; the callee showed why).
    using Apply = std::function<bool(const std::string& newText, int rule)>;

    TForm23(QWidget* parent, Prompter& prompter, const std::string& oldText, Apply apply,
            const Localizer* localizer = nullptr, std::optional<QColor> background = std::nullopt,
            std::optional<QColor> readOnly = std::nullopt);

    /// The rule selected in `regeln` (0..2).
    int rule() const;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* wort = nullptr;
    QGroupBox* regeln = nullptr;
    QRadioButton* regel[3] = {nullptr, nullptr, nullptr};
    QPushButton* zs = nullptr;
    QPushButton* schaltersilbe = nullptr;
    QPushButton* speichern = nullptr;
    QPushButton* abbrechen = nullptr;

public slots:
    void speichernClick();
    void abbrechenClick();
    void zsClick();
    void schaltersilbeClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Prompter& m_prompter;
    Apply m_apply;
};

} // namespace versilla::app
