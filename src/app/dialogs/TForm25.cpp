#include "app/dialogs/TForm25.h"

#include "app/Localizer.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace versilla::app {

TForm25::TForm25(QWidget* parent, int current, const Localizer* localizer, std::optional<QColor> background,
                 CaptionLookup entries)
    : OptionDialog(parent, "TForm25", 300, 135, background) {
    setWindowTitle(QStringLiteral("Liedtext schreiben als"));
    const QList<QLabel*> labels = addLines({QStringLiteral("Wie soll der Liedtext in das Midifile"),
                                           QStringLiteral("geschrieben werden?")});
    liedtext = new QComboBox(this);
    liedtext->setObjectName(QStringLiteral("liedtext"));
    addSaveCancel(speichern, abbrechen);
    connect(speichern, &QPushButton::clicked, this, &TForm25::speichernClick);
    connect(abbrechen, &QPushButton::clicked, this, &TForm25::abbrechenClick);

    if (localizer) localizer->applyCaptions(25, this);
    if (!entries) entries = captionLookupFor(localizer, 25);
    const QStringList design = {QStringLiteral("Lyric-Events (Standard)"), QStringLiteral("Soft-Karaoke-Texte (.kar)"),
                                QStringLiteral("Beides")};
    QStringList texts;
    for (int i = 0; i < design.size(); ++i) {
        const QString text = entries(QStringLiteral("item%1").arg(i));
        texts << (text.isEmpty() ? design[i] : text);
    }
    liedtext->addItems(texts);
    liedtext->setCurrentIndex(std::clamp(current, 0, 2));
    placeListDialog(labels, liedtext, 0, textWidth(texts) + 40, speichern, abbrechen);
}

void TForm25::speichernClick() {
    m_result = liedtext->currentIndex();
    accept();
}

void TForm25::abbrechenClick() {
    m_result.reset();
    reject();
}

std::optional<int> TForm25::choose(QWidget* parent, int current, const Localizer* localizer,
                                   std::optional<QColor> background) {
    TForm25 dialog(parent, current, localizer, background);
    dialog.exec();
    return dialog.result();
}

} // namespace versilla::app
