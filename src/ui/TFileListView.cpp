#include "ui/TFileListView.h"

#include "ui/TFileListModel.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>

#include <algorithm>

TFileListView::TFileListView(QWidget *parent) : QTreeView(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Every row has the same height, which lets the view lay out 100,000 rows without asking
    // each one for its size.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    setIconSize(QSize(16, 16));
    // The selection stays visible when the view loses the focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (FileRows)
            FileRows->ColumnClick(column);
    });
}

void TFileListView::SetRows(TFileListModel *rows)
{
    FileRows = rows;
    setModel(rows);
    if (!rows)
        return;
    header()->setMinimumSectionSize(1);
    header()->setSectionResizeMode(0, QHeaderView::Fixed);
    header()->resizeSection(0, 20);
    header()->setSectionResizeMode(1, QHeaderView::Stretch);
    header()->setSectionResizeMode(2, QHeaderView::Stretch);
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
    return selectionModel() ? static_cast<int>(selectionModel()->selectedRows().size()) : 0;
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
    QTreeView::mousePressEvent(event);
    if (index.isValid() && FileRows)
        emit DetailsRequested(FileRows->Record(index.row()));
}

void TFileListView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    if (!selected.isEmpty())
        UpdateCounts();
}

void TFileListView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QTreeView::rowsInserted(parent, start, end);
    UpdateCounts();
}

void TFileListView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QTreeView::drawRow(painter, option, index);
    // Grid lines: one under the row and one at the right edge of every column.
    const QColor grid = QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    painter->save();
    painter->setPen(grid);
    const QRect row = option.rect;
    painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
    for (int column = 0; column < header()->count(); ++column) {
        const int x = header()->sectionViewportPosition(column) + header()->sectionSize(column) - 1;
        painter->drawLine(x, row.top(), x, row.bottom());
    }
    painter->restore();
}
