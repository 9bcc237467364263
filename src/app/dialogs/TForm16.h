#pragma once
#include "app/dialogs/OptionDialog.h"
#include "staff/StaffEditing.h"
#include "staff/StaffEditor.h"

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace versilla {
class Prompter;
}

namespace versilla::app {

class TNumEditVelk;


/// The word dialog of the staff view: one syllable with its marks, whether it
/// is the first sung word, and over how many notes it spans. Edit mode changes
/// an existing syllable (an empty word deletes it after a question), new mode
/// adds one. Typed "-" and space become the protected hyphen and space.
class TForm16 : public OptionDialog {
    Q_OBJECT
public:
    /// `initial` fills `wort`, `startwort` and `mehrfach`. Caption and prompt
    /// come from the form-16 rows "Caption1"/"text1" (edit) or
    /// "Caption2"/"text2" (new) of `localizer` (design texts without one);
    /// refusals are asked through `prompter`.
    TForm16(QWidget* parent, Prompter& prompter, staff::WordMode mode, const staff::WordEntry& initial,
            const Localizer* localizer = nullptr, std::optional<QColor> background = std::nullopt);

    /// What "&Speichern" accepted; nullopt until then and after "&Abbrechen".
    const std::optional<staff::WordEntry>& result() const { return m_result; }

    QLabel* text1 = nullptr;
    QLineEdit* wort = nullptr;
    QPushButton* zs = nullptr;
    QPushButton* schaltersilbe = nullptr;
    QCheckBox* startwort = nullptr;
    QLabel* anzahl = nullptr;
    TNumEditVelk* mehrfach = nullptr;
    QPushButton* speichern = nullptr;
    QPushButton* abbrechen = nullptr;

public slots:
    /// Validates; accepts with the entry or shows the first failing rule's message.
    void speichernClick();
    void abbrechenClick();
    /// `wort` becomes the line-break mark.
    void zsClick();
    /// Appends the no-space mark (16/7 when it cannot be appended).
    void schaltersilbeClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refuse(const Refusal& refusal);

    Prompter& m_prompter;
    staff::WordMode m_mode;
    std::optional<staff::WordEntry> m_result;
};

} // namespace versilla::app
