#include "app/dialogs/TForm18.h"

#include "app/Localizer.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace versilla::app {

TForm18::TForm18(QWidget* parent, int current, const Localizer* localizer, std::optional<QColor> background)
    : OptionDialog(parent, "TForm18", 226, 115, background) {
    setWindowTitle(QStringLiteral("Text mit Takt synchronisieren"));
    const QList<QLabel*> labels = addLines({QStringLiteral("Legen Sie die Quantisierung fest:")});
    Label1 = labels.front();
    Quantisierung = new QComboBox(this);
    Quantisierung->setObjectName(QStringLiteral("Quantisierung"));
    Quantisierung->setEditable(false);
    static const char* const kItems[][2] = {{"viertel", "Viertel"},
                                            {"achtel", "Achtel"},
                                            {"achteltriolen", "Achteltriolen"},
                                            {"sechzehntel", "Sechzehntel"}};
    const CaptionLookup lookup = captionLookupFor(localizer, 18);
    for (const auto& item : kItems) {
        const QString text = lookup(QString::fromLatin1(item[0]));
        Quantisierung->addItem(text.isEmpty() ? QString::fromUtf8(item[1]) : text);
    }
    Quantisierung->setCurrentIndex(std::clamp(current, 0, 3));
    addSaveCancel(speichern, abbrechen);
    speichern->setText(QStringLiteral("&Start"));
    connect(speichern, &QPushButton::clicked, this, &TForm18::speichernClick);
    connect(abbrechen, &QPushButton::clicked, this, &TForm18::abbrechenClick);

    if (localizer) localizer->applyCaptions(18, this);
    placeListDialog(labels, Quantisierung, 0, 150, speichern, abbrechen);
}

void TForm18::speichernClick() {
    m_result = Quantisierung->currentIndex();
    accept();
}

void TForm18::abbrechenClick() {
    m_result.reset();
    reject();
}

std::optional<int> TForm18::choose(QWidget* parent, int current, const Localizer* localizer,
                                   std::optional<QColor> background) {
    TForm18 dialog(parent, current, localizer, background);
    dialog.exec();
    return dialog.result();
}

} // namespace versilla::app
