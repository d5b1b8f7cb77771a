// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TFileListView.h"

#include "ui/TFileListModel.h"

#include <QHeaderView>
#include <QMouseEvent>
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
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (FileRows)
            FileRows->ColumnClick(column);
    });
}

void TFileListView::SetRows(TFileListModel *rows)
{
    FileRows = rows;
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
    columns->resizeSection(0, 20);
    columns->setSectionResizeMode(1, QHeaderView::Stretch);
    columns->setSectionResizeMode(2, QHeaderView::Stretch);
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
    return QStringLiteral("文件总数：%1个，选定：%2个").arg(total).arg(SelectedRowCount());
}

void TFileListView::UpdateCounts()
{
    emit CountsChanged(CountsText());
}

void TFileListView::SelectFirstRow()
{
    TFileInfo *first = FileRows ? FileRows->Record(0) : nullptr;
    if (!first) {
        emit DetailsRequested(nullptr);
        return;
    }
    selectionModel()->select(FileRows->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    emit DetailsRequested(first);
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
    {
        setUpdatesEnabled(false);
        const auto resume = qScopeGuard([this] { setUpdatesEnabled(true); });
        FileRows->RemoveRowsAndRecords(rows);
    }
    SelectFirstRow();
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
    if (index.isValid() && FileRows)
        emit DetailsRequested(FileRows->Record(index.row()));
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
