/*
 * Adapts the lyrics assignment list to a Qt table model and keeps grids and navigators on the
 * list's cursor. A nested Listener turns the list's notifications into Qt's begin/end calls and
 * the model's own signals. The model's moveTo and post save a row in edit state before its cursor
 * leaves it. AssignmentDataSet gives a navigator that cursor, forwards its moves to moveTo and
 * re-emits the model's row, reset and state signals as changed(). AssignmentGridBinding puts a
 * table view on the list's row through followList, with m_syncing set so the view's echo is
 * ignored, and applies user moves later through a queued moveTo.
 */
#include "app/AssignmentModel.h"

#include "app/Text.h"
#include "app/controls/TDBNavigatorVelk.h"
#include "core/Prompter.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace versilla::app {

// ---- list notifications ---------------------------------------------------------

class AssignmentModel::Listener : public lyrics::ListListener {
public:
    // The model owns this listener and removes it from the list in its destructor and in setList,
    // so the list stops calling it once the model lets go of the list.
    explicit Listener(AssignmentModel& model) : m(model) {}

    // m_resetting is set before beginResetModel so that currentChanged calls arriving during the
    // bulk change are dropped; reset() then reports the row once the views have the new rows.
    void aboutToReset() override {
        m.m_resetting = true;
        m.beginResetModel();
    }
    void reset() override {
        m.endResetModel();
        m.m_resetting = false;
        // Positions from before the reset mean nothing afterwards, so the indicator row is read
        // from the list again.
        m.m_indicatorRow = m.currentRow();
        emit m.currentRowChanged(m.currentRow());
        emit m.stateChanged();
    }
    // Each insert is a single row at pos, announced before the list changes so the views still see
    // the old count.
    void aboutToInsert(int pos) override { m.beginInsertRows(QModelIndex(), pos, pos); }
    void inserted(int) override {
        m.endInsertRows();
        emit m.stateChanged();
    }
    void aboutToRemove(int pos) override { m.beginRemoveRows(QModelIndex(), pos, pos); }
    void removed(int pos) override {
        m.endRemoveRows();
        // The indicator row may now be past the end; currentChanged follows.
        if (m.m_indicatorRow >= pos) m.m_indicatorRow = -1;
        emit m.stateChanged();
    }
    void aboutToMove(int from, int to) override {
        // Qt expects the destination as the old-numbering row before which the moved row lands. So
        // moving down from 2 to 5 passes 6, and moving up from 5 to 2 passes 2.
        m.beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    }
    void moved(int from, int to) override {
        m.endMoveRows();
        // The marker follows the moved row only when that row was the indicator row.
        if (m.m_indicatorRow == from) m.m_indicatorRow = to;
    }
    void changed(int pos) override {
        // Out-of-range positions are ignored so no invalid index reaches dataChanged.
        if (pos < 0 || pos >= m.rowCount()) return;
        emit m.dataChanged(m.index(pos, 0), m.index(pos, ColumnCount - 1));
        // The vertical header is refreshed as well, because its marker depends on the list's edit
        // state, which a field change can switch.
        emit m.headerDataChanged(Qt::Vertical, pos, pos);
        emit m.stateChanged();
    }
    void currentChanged(int pos) override {
        // Inside a bulk bracket the views wait for the reset, which reports
        // the current row itself.
        if (m.m_resetting) return;
        // Repaints the old and new header sections and records pos as the indicator row.
        m.indicatorChanged(m.m_indicatorRow, pos);
        emit m.currentRowChanged(pos);
        emit m.stateChanged();
    }
    void marksChanged() override {
        emit m.listMarksChanged();
        emit m.stateChanged();
    }
    void listDestroyed() override {
        // The list is being destroyed, so the model drops its pointer without calling
        // removeListener. m_resetting is cleared in case the list went away between aboutToReset
        // and reset.
        m.beginResetModel();
        m.m_list = nullptr;
        m.m_indicatorRow = -1;
        m.endResetModel();
        m.m_resetting = false;
        emit m.currentRowChanged(-1);
        emit m.stateChanged();
    }

private:
    AssignmentModel& m;
};

// ---- model ------------------------------------------------------------------------

const char* AssignmentModel::fieldName(int column) {
    // These are the names handed to AssignmentList::setField; any other column gives an empty
    // name.
    switch (column) {
    case Zeit: return "ZEIT";
    case Text: return "TEXT";
    case Strzeit: return "STRZEIT";
    default: return "";
    }
}

int AssignmentModel::columnChars(int column) {
    // Character widths for ZEIT, TEXT and STRZEIT, used by applyColumnWidths; an out-of-range
    // column gets 0.
    static constexpr int chars[ColumnCount] = {10, 41, 11};
    return column >= 0 && column < ColumnCount ? chars[column] : 0;
}

AssignmentModel::AssignmentModel(QObject* parent)
    : QAbstractTableModel(parent), m_listener(std::make_unique<Listener>(*this)) {
    // Default titles, kept until setTitles or setHeaderData replaces them.
    m_titles = {QStringLiteral("Zeit in ms"), QStringLiteral("Text"), QStringLiteral("Zeit in Sek.")};
}

AssignmentModel::~AssignmentModel() {
    // After listDestroyed m_list is null, so a destroyed list is never touched here.
    if (m_list) m_list->removeListener(m_listener.get());
}

void AssignmentModel::setList(lyrics::AssignmentList* list, Prompter* prompter) {
    // The prompter is stored even when the list is unchanged, so a call with the same list only
    // changes who is asked.
    m_prompter = prompter;
    if (list == m_list) return;
    beginResetModel();
    if (m_list) m_list->removeListener(m_listener.get());
    m_list = list;
    if (m_list) m_list->addListener(m_listener.get());
    // Cleared in case the old list had opened a reset that never closed.
    m_resetting = false;
    endResetModel();
    // The indicator row and all signals are refreshed after endResetModel, so views already hold
    // the new rows. listMarksChanged is included because marks belong to the list.
    m_indicatorRow = currentRow();
    emit currentRowChanged(currentRow());
    emit listMarksChanged();
    emit stateChanged();
}

void AssignmentModel::setTitles(const QString& zeit, const QString& text, const QString& strzeit) {
    m_titles = {zeit, text, strzeit};
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int AssignmentModel::rowCount(const QModelIndex& parent) const {
    // A flat table: valid parents have no children, and without a list there are no rows.
    if (parent.isValid() || !m_list) return 0;
    return m_list->rowCount();
}

int AssignmentModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AssignmentModel::data(const QModelIndex& index, int role) const {
    // Rows past the list's count return an empty value instead of reading the list.
    if (!m_list || !index.isValid() || index.row() >= m_list->rowCount() || index.column() >= ColumnCount)
        return {};
    const lyrics::Row& row = m_list->row(index.row());
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
        // ZEIT is stored as a number and shown as its decimal text; TEXT and STRZEIT are converted
        // from the list's strings.
        case Zeit: return QString::number(row.zeit);
        case Text: return toQString(row.text);
        case Strzeit: return toQString(row.strzeit);
        default: return {};
        }
    }
    // Only the ZEIT column is right-aligned.
    if (role == Qt::TextAlignmentRole && index.column() == Zeit)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
}

QVariant AssignmentModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < ColumnCount ? QVariant(m_titles[static_cast<std::size_t>(section)])
                                                      : QVariant();
    // The row indicator: the current row, marked by its edit state.
    if (!m_list || section != m_list->currentPosition()) return QString();
    // Insert state shows "*" and edit state shows "I"; browse falls through to the marker
    // character below. Every other row gets an empty string.
    switch (m_list->state()) {
    case lyrics::EditState::Insert: return QStringLiteral("*");
    case lyrics::EditState::Edit: return QStringLiteral("I");
    case lyrics::EditState::Browse: break;
    }
    return QString(QChar(0x25B8));
}

bool AssignmentModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    // Only horizontal titles can be set. Vertical sections are computed from the cursor, and a
    // title change also makes the grid binding recompute column widths.
    if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0 || section >= ColumnCount)
        return false;
    m_titles[static_cast<std::size_t>(section)] = value.toString();
    emit headerDataChanged(Qt::Horizontal, section, section);
    return true;
}

Qt::ItemFlags AssignmentModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // STRZEIT is never editable, and setData refuses it as well.
    if (index.column() == Zeit || index.column() == Text) f |= Qt::ItemIsEditable;
    return f;
}

bool AssignmentModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only EditRole writes are accepted, and only with a list.
    if (!m_list || !index.isValid() || role != Qt::EditRole) return false;
    const int column = index.column();
    if (column != Zeit && column != Text) return false;
    std::string text = fromQString(value.toString());
    if (column == Zeit) {
        const auto first = text.find_first_not_of(' ');
        // Trims spaces at both ends of ZEIT. For example, "  42 " has its first non-space at 2 and
        // last at 3, giving length 2 and the result "42".
        text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
    }
    // An editor closed without a change leaves the row alone.
    const lyrics::Row& shown = m_list->row(index.row());
    // TEXT equal to the shown text counts as success without touching the list.
    if (column == Text && text == shown.text) return true;
    // " 1500 " against a stored zeit of 1500 trims to "1500" and matches, and an empty ZEIT
    // against 0 matches on the next line. In both cases the row never enters edit state.
    if (column == Zeit && text == std::to_string(shown.zeit)) return true;
    if (column == Zeit && text.empty() && shown.zeit == 0) return true;
    // The row is made current first so the field lands on the intended row; a refused move writes
    // nothing.
    if (index.row() != m_list->currentPosition() && !moveTo(index.row())) return false;
    return m_list->setField(fieldName(column), text);
}

int AssignmentModel::currentRow() const {
    return m_list ? m_list->currentPosition() : -1;
}

bool AssignmentModel::isEditing() const {
    return m_list && m_list->isEditing();
}

bool AssignmentModel::moveTo(int row) {
    // Fails without a list or for a row outside 0..rowCount-1.
    if (!m_list || row < 0 || row >= m_list->rowCount()) return false;
    // Staying on the current row succeeds without saving, even while it is in edit state.
    if (row == m_list->currentPosition()) return true;
    if (m_list->isEditing()) {
        // The save may move rows: find the target again by its record.
        const std::uint32_t target = m_list->row(row).recNo;
        if (!post()) return false;
        // A result of -1 means the target record was not found after the save; the move then fails
        // even though the save succeeded.
        row = m_list->positionOfRecNo(target);
        if (row < 0) return false;
    }
    return m_list->setCurrentPosition(row);
}

bool AssignmentModel::next() {
    const int row = currentRow();
    // Returns false at the last row or with no current row, without calling moveTo.
    if (row < 0 || row + 1 >= rowCount()) return false;
    return moveTo(row + 1);
}

bool AssignmentModel::post() {
    // No list or nothing in edit state counts as success.
    if (!m_list || !m_list->isEditing()) return true;
    const std::optional<Refusal> refusal = m_list->post();
    if (!refusal) return true;
    // The message is shown only when a prompter is set, but refused is always emitted so bindings
    // can move the focus.
    if (m_prompter) showRefusal(*m_prompter, *refusal);
    emit refused(QString::fromStdString(refusal->focusField));
    return false;
}

bool AssignmentModel::cancel(bool ask) {
    if (!m_list || !m_list->isEditing()) return true;
    // With ask and a prompter, the list's cancelAsked decides the result; without a prompter, ask
    // is ignored and the edit is cancelled outright.
    if (ask && m_prompter) return m_list->cancelAsked(*m_prompter);
    m_list->cancel();
    return true;
}

void AssignmentModel::indicatorChanged(int oldRow, int newRow) {
    const int rows = rowCount();
    // Both sections are repainted so the marker leaves the old row. For example, with old 4, new 5
    // and 5 rows, only section 4 is repainted; with old -1, only new is tried.
    for (int row : {oldRow, newRow})
        if (row >= 0 && row < rows) emit headerDataChanged(Qt::Vertical, row, row);
    m_indicatorRow = newRow;
}

// ---- navigator data set --------------------------------------------------------------

AssignmentDataSet::AssignmentDataSet(AssignmentModel* model, QObject* parent)
    : NavigatorDataSet(parent), m_model(model) {
    // Without a model no signals are connected, and isOpen reports closed.
    if (!model) return;
    // Every model signal that may change the row count, current row or state becomes changed(), so
    // the navigator refreshes its buttons.
    const auto notify = [this] { emit changed(); };
    connect(model, &AssignmentModel::currentRowChanged, this, notify);
    connect(model, &AssignmentModel::stateChanged, this, notify);
    connect(model, &QAbstractItemModel::rowsInserted, this, notify);
    connect(model, &QAbstractItemModel::rowsRemoved, this, notify);
    connect(model, &QAbstractItemModel::rowsMoved, this, notify);
    connect(model, &QAbstractItemModel::modelReset, this, notify);
}

bool AssignmentDataSet::isOpen() const {
    // m_model is a QPointer and so reads null once the model is deleted. The list must exist and
    // be open.
    return m_model && m_model->list() && m_model->list()->isOpen();
}

int AssignmentDataSet::rowCount() const {
    return isOpen() ? m_model->rowCount() : 0;
}

int AssignmentDataSet::currentRow() const {
    return isOpen() ? m_model->currentRow() : -1;
}

void AssignmentDataSet::moveTo(int row) {
    // The result of moveTo is dropped; a refusal has already been shown and emitted by the model.
    if (isOpen()) m_model->moveTo(row);
}

// ---- grid binding -----------------------------------------------------------------------

AssignmentGridBinding::AssignmentGridBinding(QTableView* view, AssignmentModel* model, TDBNavigatorVelk* navigator,
                                             int moveBy, QObject* parent)
    : QObject(parent), m_view(view), m_model(model) {
    // The data set exists even without a view or model, so a navigator always gets a source.
    m_dataSet = new AssignmentDataSet(model, this);
    if (view && model) {
        // setModel must come before connecting view->selectionModel(), because setting the model
        // gives the view its selection model.
        view->setModel(model);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setAlternatingRowColors(true);
        // AnyKeyPressed starts an editor as soon as the user types in a cell.
        view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
        view->verticalHeader()->setDefaultSectionSize(18);
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // A narrow, fixed vertical header holds only the one-character row marker.
        view->verticalHeader()->setFixedWidth(14);
        view->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
        applyColumnWidths();
        connect(model, &AssignmentModel::currentRowChanged, this, &AssignmentGridBinding::followList);
        connect(model, &AssignmentModel::refused, this, &AssignmentGridBinding::focusRefused);
        // Title changes recompute widths, because the short columns must fit their titles.
        connect(model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation orientation) {
            if (orientation == Qt::Horizontal) applyColumnWidths();
        });
        connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                &AssignmentGridBinding::viewMoved);
        // Puts the view on the list's current row right away.
        followList(model->currentRow());
    }
    if (navigator) {
        navigator->setMoveBy(moveBy);
        navigator->setDataSource(m_dataSet);
    }
}

void AssignmentGridBinding::applyColumnWidths() {
    if (!m_view || !m_model) return;
    // Pixels come from the view font's average character width plus 4.
    const int charWidth = m_view->fontMetrics().averageCharWidth();
    const QFontMetrics header = m_view->horizontalHeader()->fontMetrics();
    int widths[AssignmentModel::ColumnCount];
    int total = 0;
    for (int column = 0; column < AssignmentModel::ColumnCount; ++column) {
        // The short columns also fit their titles (drawn in the header's font).
        const QString title = m_model->headerData(column, Qt::Horizontal).toString();
        widths[column] = AssignmentModel::columnChars(column) * charWidth + 4;
        if (column != AssignmentModel::Text)
            widths[column] = std::max(widths[column], header.horizontalAdvance(title) + 12);
        total += widths[column];
    }
    // The text column gives up what the grid lacks, so every column shows.
    const int room = m_view->width() - 2 * m_view->frameWidth() - m_view->verticalHeader()->width() -
                     m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (total > room)
        widths[AssignmentModel::Text] = std::max(20 * charWidth, widths[AssignmentModel::Text] - (total - room));
    for (int column = 0; column < AssignmentModel::ColumnCount; ++column) m_view->setColumnWidth(column, widths[column]);
}

void AssignmentGridBinding::followList(int row) {
    if (!m_view || !m_model) return;
    QItemSelectionModel* selection = m_view->selectionModel();
    if (!selection) return;
    // m_syncing makes viewMoved ignore the currentRowChanged that the selection model raises
    // below.
    m_syncing = true;
    if (row < 0 || row >= m_model->rowCount()) {
        selection->clearCurrentIndex();
        // With no valid row the current index is cleared; in multi-select the marks are kept.
        if (!m_multi) selection->clearSelection();
    } else {
        const QModelIndex current = m_view->currentIndex();
        // Keeps the column the user is in, so edits stay in the same column while the row changes.
        const QModelIndex index = m_model->index(row, current.isValid() ? current.column() : 0);
        const QItemSelectionModel::SelectionFlags flags =
            m_multi ? QItemSelectionModel::NoUpdate
                    : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        selection->setCurrentIndex(index, flags);
        m_view->scrollTo(index);
    }
    m_syncing = false;
}

void AssignmentGridBinding::viewMoved(const QModelIndex& current, const QModelIndex&) {
    if (m_syncing || !m_model || !current.isValid()) return;
    if (current.row() == m_model->currentRow()) return;
    // The move (and a save it may need, with its box) runs once the view has
    // finished handling the click or key, so the view never keeps a selection
    // that the list refused.
    if (m_pending) return;
    // Only one call is queued at a time, and syncFromView reads the view's current index when it
    // runs, so the last of several quick moves wins.
    m_pending = true;
    QMetaObject::invokeMethod(this, &AssignmentGridBinding::syncFromView, Qt::QueuedConnection);
}

void AssignmentGridBinding::syncFromView() {
    m_pending = false;
    if (!m_view || !m_model) return;
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid() || current.row() == m_model->currentRow()) return;
    // A refused or failed move puts the view back on the list's row.
    if (!m_model->moveTo(current.row())) followList(m_model->currentRow());
}

void AssignmentGridBinding::focusRefused(const QString& field) {
    // Works only when enabled and the view is visible, so a grid on a hidden tab never takes the
    // focus.
    if (!m_focusOnRefusal || !m_view || !m_model || !m_view->isVisible()) return;
    const int row = m_model->currentRow();
    if (row < 0) return;
    // "ZEIT" in any case chooses the ZEIT column; anything else, empty included, chooses TEXT.
    const int column = field.compare(QLatin1String("ZEIT"), Qt::CaseInsensitive) == 0 ? AssignmentModel::Zeit
                                                                                      : AssignmentModel::Text;
    m_syncing = true;
    // NoUpdate moves the current cell without changing the selection.
    m_view->selectionModel()->setCurrentIndex(m_model->index(row, column), QItemSelectionModel::NoUpdate);
    m_syncing = false;
    m_view->setFocus(Qt::OtherFocusReason);
}

void AssignmentGridBinding::setMultiSelect(bool on) {
    m_multi = on;
    if (!m_view) return;
    m_view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // Marking starts with no row marked; the current row alone is no mark.
    m_view->clearSelection();
    // Switching marking off puts the single selection back on the list's row.
    if (!on && m_model) followList(m_model->currentRow());
}

std::vector<int> AssignmentGridBinding::markedRows() const {
    std::vector<int> rows;
    if (!m_multi || !m_view || !m_view->selectionModel()) return rows;
    // selectedRows lists only rows whose every column is selected. They are sorted because the
    // selection keeps the order in which rows were marked.
    for (const QModelIndex& index : m_view->selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void AssignmentGridBinding::setMarkedRows(const std::vector<int>& rows) {
    if (!m_multi || !m_view || !m_model || !m_view->selectionModel()) return;
    QItemSelection marks;
    // Out-of-range rows are skipped. Each mark spans all columns so that markedRows reports it.
    for (int row : rows)
        if (row >= 0 && row < m_model->rowCount())
            marks.select(m_model->index(row, 0), m_model->index(row, AssignmentModel::ColumnCount - 1));
    m_syncing = true;
    // ClearAndSelect replaces the previous marks; the current index is left as it is.
    m_view->selectionModel()->select(marks, QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
}

AssignmentGridBinding* bindAssignmentGrid(QTableView* view, AssignmentModel* model, TDBNavigatorVelk* navigator,
                                          int moveBy) {
    // The view is the parent, so the binding is deleted together with the view.
    return new AssignmentGridBinding(view, model, navigator, moveBy, view);
}

} // namespace versilla::app
