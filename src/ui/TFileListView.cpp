// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TFileListView.h"

#include "ui/TFileListModel.h"
#include "ui/TListFocus.h"
#include "ui/TPathItemDelegate.h"

#include <QHeaderView>
#include <QLocale>
#include <QScrollBar>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScopeGuard>

#include <algorithm>

TFileListView::TFileListView(QWidget *parent) : QTableView(parent)
{
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setIconSize(QSize(16, 16));
    // A new name keeps its extension when cut; a path keeps its whole file name.
    setTextElideMode(Qt::ElideMiddle);
    setItemDelegateForColumn(1, new TPathItemDelegate(this));
    // The selection stays visible when the view loses the focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);
    // Every row has the same fixed height, so that no row is ever asked for its size.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(std::max(fontMetrics().height(), iconSize().height()) + 4);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(-1, Qt::DescendingOrder);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The header flips its indicator by itself on a click; the rows' own order replaces that.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!FileRows)
            return;
        FileRows->ColumnClick(column);
        const bool sortedAscending = !FileRows->SortAscending(column);
        horizontalHeader()->setSortIndicator(column, sortedAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        const int names = viewport()->width() - columnWidth(0);
        if (column == 1 && !SplittingColumns && names > 0)
            OldNameShare = std::clamp(static_cast<double>(width) / names, 0.0, 1.0);
    });

    DetailsTimer.setSingleShot(true);
    DetailsTimer.setInterval(DetailsDelayMs);
    connect(&DetailsTimer, &QTimer::timeout, this, &TFileListView::ShowCurrentDetails);
}

void TFileListView::SetRows(TFileListModel *rows)
{
    FileRows = rows;
    DetailsTimer.stop();
    SelectedCount = -1;
    LayoutClean = false;
    setModel(rows);
    if (!rows)
        return;
    // Rows that leave or move may take selected rows with them without a selection signal,
    // and the next layout must draw every row again.
    const auto recount = [this] {
        SelectedCount = -1;
        LayoutClean = false;
    };
    connect(rows, &QAbstractItemModel::rowsRemoved, this, recount);
    connect(rows, &QAbstractItemModel::layoutChanged, this, recount);
    connect(rows, &QAbstractItemModel::modelReset, this, recount);
    QHeaderView *columns = horizontalHeader();
    columns->setMinimumSectionSize(1);
    columns->setSectionResizeMode(0, QHeaderView::Fixed);
    columns->resizeSection(0, StatusColumnWidth);
    columns->setSectionResizeMode(1, QHeaderView::Interactive);
    columns->setSectionResizeMode(2, QHeaderView::Stretch);
    columns->setSortIndicator(-1, Qt::DescendingOrder);
    SplitNameColumns();
}

void TFileListView::SetNameShare(double share)
{
    if (share <= 0.0 || share >= 1.0)
        return;
    OldNameShare = share;
    SplitNameColumns();
}

void TFileListView::SplitNameColumns()
{
    if (!FileRows)
        return;
    const QScopedValueRollback splitting(SplittingColumns, true);
    const int names = viewport()->width() - StatusColumnWidth;
    horizontalHeader()->resizeSection(1, std::max(1, static_cast<int>(names * OldNameShare)));
}

void TFileListView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    SplitNameColumns();
}

std::vector<int> TFileListView::SelectedRows() const
{
    std::vector<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

int TFileListView::SelectedRowCount() const
{
    if (!selectionModel())
        return 0;
    if (SelectedCount < 0)
        SelectedCount = static_cast<int>(selectionModel()->selectedRows().size());
    return SelectedCount;
}

QString TFileListView::CountsText() const
{
    const int total = FileRows ? FileRows->rowCount() : 0;
    return tr("文件总数：%1个，选定：%2个").arg(QLocale().toString(total), QLocale().toString(SelectedRowCount()));
}

void TFileListView::UpdateCounts()
{
    emit CountsChanged(CountsText());
}

bool TFileListView::AppendedRowsInSight() const
{
    return verticalScrollBar()->maximum() == 0;
}

void TFileListView::SelectFirstRow()
{
    SelectRow(0);
}

void TFileListView::SelectRow(int row)
{
    DetailsTimer.stop();
    TFileInfo *record = FileRows && row >= 0 ? FileRows->Record(row) : nullptr;
    if (!record) {
        emit DetailsRequested(nullptr);
        return;
    }
    // The path cell is the current one, so that the focus frame shows on a cell of some width.
    selectionModel()->setCurrentIndex(FileRows->index(row, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Shown at once; the current row's change has nothing left to show.
    DetailsTimer.stop();
    emit DetailsRequested(record);
}

void TFileListView::RebuildPendingRows()
{
    const auto selectFirst = qScopeGuard([this] { SelectFirstRow(); });
    FileRows->RebuildPendingRows();
}

void TFileListView::acRemoveExecute()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    const int rowsBefore = FileRows->rowCount();
    {
        setUpdatesEnabled(false);
        const auto resume = qScopeGuard([this] { setUpdatesEnabled(true); });
        FileRows->RemoveRowsAndRecords(rows);
    }
    // The row after the removed ones, in their place: the list stays where the user was.
    SelectRow(TListFocus::RowAfterRemoval(rows, rowsBefore));
}

void TFileListView::acRemoveAllExecute()
{
    {
        setUpdatesEnabled(false);
        const auto resume = qScopeGuard([this] { setUpdatesEnabled(true); });
        FileRows->RemoveAll();
    }
    SelectFirstRow();
}

void TFileListView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mousePressEvent(event);
    if (index.isValid() && FileRows) {
        DetailsTimer.stop();
        emit DetailsRequested(FileRows->Record(index.row()));
    }
}

void TFileListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (current.row() != previous.row())
        DetailsTimer.start();
}

QModelIndex TFileListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // The rows are the items here, as in a list: Home and End go to the first and last row
    // (a table's Home and End would stay in the row and go to its first or last cell).
    if (cursorAction == MoveHome || cursorAction == MoveEnd)
        modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(cursorAction, modifiers);
}

void TFileListView::ShowCurrentDetails()
{
    const QModelIndex current = currentIndex();
    emit DetailsRequested(FileRows && current.isValid() ? FileRows->Record(current.row()) : nullptr);
}

void TFileListView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTableView::selectionChanged(selected, deselected);
    SelectedCount = -1;
    if (!selected.isEmpty())
        UpdateCounts();
}

void TFileListView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QTableView::rowsInserted(parent, start, end);
    if (!parent.isValid() && end == model()->rowCount() - 1) {
        if (FirstAppendedRow < 0)
            FirstAppendedRow = start;
    } else {
        LayoutClean = false;
    }
    UpdateCounts();
}

void TFileListView::doItemsLayout()
{
    const int first = FirstAppendedRow;
    FirstAppendedRow = -1;
    if (LayoutClean && first >= 0) {
        updateGeometries();
        const int top = std::max(rowViewportPosition(first), 0);
        if (top < viewport()->height())
            viewport()->update(0, top, viewport()->width(), viewport()->height() - top);
        return;
    }
    QTableView::doItemsLayout();
    LayoutClean = true;
}

bool TFileListView::event(QEvent *event)
{
    // A new style or font lays out and draws every row again.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        LayoutClean = false;
    return QTableView::event(event);
}
