/*
 * Lets the user pick an interface language from the language table, shown with its flag and name
 * and ordered by the name tag. The list is filled once in the constructor, and the entry whose
 * number matches the current language is preselected. The navigator below it moves the list's
 * current row. Save accepts and Cancel rejects the dialog, and afterwards selectedLanguage gives
 * the number of the chosen row.
 */
#include "app/TForm22.h"

#include "app/Localizer.h"
#include "app/Text.h"
#include "app/Widgets.h"
#include "app/controls/NavigatorDataSet.h"
#include "app/controls/TDBNavigatorVelk.h"
#include "storage/Schemas.h"
#include "storage/Table.h"

#include <QListWidget>
#include <QToolButton>

namespace versilla::app {

// Returns an empty list when the table cannot be opened or the name tag set, so the dialog then
// shows no rows. A row's flag is loaded only when its memo can be copied.
std::vector<LanguageEntry> readLanguages(const QString& dataDir) {
    std::vector<LanguageEntry> result;
    storage::Table table;
    storage::OpenOptions options;
    options.exclusive = false;
    options.readOnly = true;
    if (!table.open(dataDir.toStdString(), storage::kLanguagesAlias, options)) return result;
    if (!table.setTag(storage::kLanguageNameTag)) return result;
    for (table.goTop(); !table.eof(); table.skip()) {
        LanguageEntry entry;
        entry.number = static_cast<int>(table.fieldAsInteger("NR"));
        entry.name = toQString(table.fieldAsString("SPRACHE"));
        std::string bytes;
        if (table.copyMemoField("FLAGGE", bytes))
            entry.flag.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<uint>(bytes.size()));
        result.push_back(std::move(entry));
    }
    return result;
}

TForm22::TForm22(const Localizer& localizer, int currentLanguage, const QColor& background, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TForm22"));
    setWindowTitle(QStringLiteral("Sprache einstellen"));
    // CustomizeWindowHint with only WindowTitleHint asks for a title bar without the default
    // window buttons, so the dialog ends through its two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(226, 166);
    setModal(true);

    Panel1 = placed<QFrame>(this, "Panel1", 0, 0, 130, 166);
    grid = placed<QListWidget>(Panel1, "wwDBGrid1", 6, 6, 118, 122);
    grid->setIconSize(QSize(28, 20));
    DBNavigator1 = placed<TDBNavigatorVelk>(Panel1, "DBNavigator1", 6, 134, 118, 25);
    DBNavigator1->setMoveBy(10);
    DBNavigator1->setVisibleButtons({false, false, true, true, false, false});
    prior = DBNavigator1->button(TDBNavigatorVelk::Prior);
    next = DBNavigator1->button(TDBNavigatorVelk::Next);

    Panel2 = placed<QFrame>(this, "Panel2", 130, 0, 96, 166);
    Panel2->setAutoFillBackground(true);
    if (background.isValid()) {
        QPalette palette = Panel2->palette();
        palette.setColor(QPalette::Window, background);
        Panel2->setPalette(palette);
    }
    speichern = placeButton(Panel2, "speichern", QStringLiteral("&Speichern"), 8, 30, 80, 26);
    abbrechen = placeButton(Panel2, "abbrechen", QStringLiteral("&Abbrechen"), 8, 66, 80, 26);
    speichern->setDefault(true);

    m_languages = readLanguages(localizer.dataDir());
    const int rowHeight = 2 * fontMetrics().height();
    // Row 0 stays selected when no entry has the current language's number.
    int selected = 0;
    for (std::size_t i = 0; i < m_languages.size(); ++i) {
        auto* item = new QListWidgetItem(QIcon(m_languages[i].flag), m_languages[i].name, grid);
        item->setSizeHint(QSize(0, rowHeight));
        if (m_languages[i].number == currentLanguage) selected = static_cast<int>(i);
    }
    // With no languages no row is made current, and selectedLanguage then returns nothing.
    if (!m_languages.empty()) grid->setCurrentRow(selected);

    // The navigator moves the list's current row and greys Prior on the first
    // row and Next on the last, as it does below the grids of the main window.
    DBNavigator1->setDataSource(new ItemViewDataSet(grid, this));
    connect(speichern, &QPushButton::clicked, this, &QDialog::accept);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);

    localizer.applyCaptions(22, this);
    // The German title is restored when the caption table leaves it blank.
    if (windowTitle().isEmpty()) setWindowTitle(QStringLiteral("Sprache einstellen"));
}

// Gives nothing when no row is current or the row lies outside the entries read, for example with
// an empty list.
std::optional<int> TForm22::selectedLanguage() const {
    const int row = grid->currentRow();
    if (row < 0 || row >= static_cast<int>(m_languages.size())) return std::nullopt;
    return m_languages[static_cast<std::size_t>(row)].number;
}

} // namespace versilla::app
