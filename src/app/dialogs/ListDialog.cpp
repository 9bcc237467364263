/*
 * Builds a one-list dialog from a ListDialogDesign in three steps: lines, drop-down and buttons
 * first, then captions and entry texts, then placement. The click slots store or clear the chosen
 * index before closing, and chosenEntry() reports that value.
 */
#include "app/dialogs/ListDialog.h"

#include "app/Localizer.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace versilla::app {

ListDialog::ListDialog(QWidget* parent, const ListDialogDesign& design, int current, const Localizer* localizer,
                       std::optional<QColor> background, CaptionLookup entries)
    : OptionDialog(parent, design.className, design.width, design.height, background) {
    setWindowTitle(design.title);
    m_labels = addLines(design.lines);
    m_list = new QComboBox(this);
    m_list->setObjectName(QString::fromLatin1(design.listName));

    addSaveCancel(speichern, abbrechen);
    if (!design.saveText.isEmpty()) speichern->setText(design.saveText);
    connect(speichern, &QPushButton::clicked, this, &ListDialog::speichernClick);
    connect(abbrechen, &QPushButton::clicked, this, &ListDialog::abbrechenClick);

    // Captions are applied before the entries are measured, so placement sees the localized texts.
    if (localizer) localizer->applyCaptions(design.form, this);
    if (!entries) entries = captionLookupFor(localizer, design.form);
    QStringList entryTexts;
    for (int i = 0; i < design.entries.size(); ++i) {
        const QString object =
            i < design.entryObjects.size() ? design.entryObjects[i] : QStringLiteral("item%1").arg(i);
        const QString text = entries(object);
        entryTexts << (text.isEmpty() ? design.entries[i] : text);
    }
    m_list->addItems(entryTexts);
    // Clamping turns -3 into 0 and 9 into 1 for a two-entry list; an empty list clamps to 0.
    m_list->setCurrentIndex(std::clamp(current, 0, std::max(0, static_cast<int>(entryTexts.size()) - 1)));

    // With the default of -1, a widest entry of 180 pixels gives a minimum list width of 220.
    const int minWidth = design.minListWidth >= 0 ? design.minListWidth : textWidth(entryTexts) + 40;
    placeListDialog(m_labels, m_list, design.listWidth, minWidth, speichern, abbrechen);
}

void ListDialog::speichernClick() {
    m_chosen = m_list->currentIndex();
    accept();
}

void ListDialog::abbrechenClick() {
    m_chosen.reset();
    reject();
}

} // namespace versilla::app
