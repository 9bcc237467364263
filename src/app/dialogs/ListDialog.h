#pragma once
#include "app/dialogs/OptionDialog.h"

#include <QList>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

namespace versilla::app {

/// How one one-list dialog looks: its form, lines, list and entries.
struct ListDialogDesign {
    const char* className = "";
    int form = 0;
    /// Window title without a localizer (with one, the form's caption).
    QString title{};
    const char* listName = "";
    int width = 0;
    int height = 0;
    QStringList lines{};
    /// The entries' design texts, shown where the caption lookup has none.
    QStringList entries{};
    /// The caption objects of the entries; empty: "item0", "item1", ...
    QStringList entryObjects{};
    /// Width of the list; 0: the dialog's full width.
    int listWidth = 0;
    /// Width the list needs at least; negative: the widest entry plus 40.
    int minListWidth = -1;
    /// Text of the accepting button; empty: "&Speichern".
    QString saveText{};
};

/// A dialog that chooses one entry of a drop-down list: lines of text, the
/// list, "&Speichern" (accept) and "&Abbrechen" (reject). The entries' texts
/// are the captions of their objects of the dialog's form where the caption
/// table has them, the design texts otherwise.
class ListDialog : public OptionDialog {
    Q_OBJECT
public:
    /// The entry chosen with the accepting button; nullopt until then and
    /// after "&Abbrechen".
    std::optional<int> chosenEntry() const { return m_chosen; }
    /// The drop-down list.
    QComboBox* list() const { return m_list; }
    /// The labels of the lines, in order.
    const QList<QLabel*>& lineLabels() const { return m_labels; }

    QPushButton* speichern = nullptr;
    QPushButton* abbrechen = nullptr;

public slots:
    /// Takes the selected entry as the result and closes with accept.
    void speichernClick();
    /// Closes with reject; the result stays empty.
    void abbrechenClick();

protected:
    /// `current`: the entry preselected, clamped to the list. `entries`
    /// overrides where the entry texts come from (default: the caption table
    /// of the form through `localizer`).
    ListDialog(QWidget* parent, const ListDialogDesign& design, int current, const Localizer* localizer,
               std::optional<QColor> background, CaptionLookup entries);

private:
    QList<QLabel*> m_labels;
    QComboBox* m_list = nullptr;
    std::optional<int> m_chosen;
};

} // namespace versilla::app
