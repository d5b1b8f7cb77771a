#include "ui/TFileListModel.h"

#include "model/TextCompare.h"

#include <QColor>

#include <algorithm>
#include <numeric>

TFileListModel::TFileListModel(TFileInfoList &list, QObject *parent) : QAbstractTableModel(parent), List(list) {}

void TFileListModel::SetImageList(QList<QIcon> images)
{
    Images = std::move(images);
    if (!Rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

int TFileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(Rows.size());
}

int TFileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

int TFileListModel::ImageIndexOf(const TRow &row) const
{
    if (row.Record) {
        if (row.Record->Status == TFileStatus::fsDone)
            row.ImageIndex = DoneImage;
        else if (row.Record->Status == TFileStatus::fsFailed)
            row.ImageIndex = FailedImage;
    }
    return row.ImageIndex;
}

QVariant TFileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TRow &row = Rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 1)
            return QString::fromStdString(row.OldText);
        if (index.column() == 2)
            return QString::fromStdString(row.NewText);
        return {};
    case Qt::ForegroundRole:
        if (!row.Record)
            return {};
        switch (row.Record->Status) {
        case TFileStatus::fsDone:
            return QColor(128, 128, 128);
        case TFileStatus::fsPending:
            return QColor(Qt::black);
        case TFileStatus::fsFailed:
            return QColor(Qt::red);
        }
        return {};
    case Qt::DecorationRole:
        if (index.column() == 0) {
            const int image = ImageIndexOf(row);
            if (image >= 0 && image < Images.size())
                return Images[image];
        }
        return {};
    case Qt::ToolTipRole:
        // A failed row says why its file was not moved.
        if (row.Record && row.Record->Status == TFileStatus::fsFailed && !row.Record->FailReason.empty())
            return QString::fromStdString(row.Record->FailReason);
        return {};
    case ImageIndexRole:
        return ImageIndexOf(row);
    default:
        return {};
    }
}

QVariant TFileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == 1)
        return QStringLiteral("旧文件名称");
    if (section == 2)
        return QStringLiteral("新文件名称");
    return QString();
}

Qt::ItemFlags TFileListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void TFileListModel::ItemChanged(TFileInfo *record, TListChange change)
{
    if (change == TListChange::lcAdded)
        AddRow(record);
    else if (change == TListChange::lcRenamed)
        UpdateRow(record);
}

int TFileListModel::AddRow(TFileInfo *record)
{
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    Rows.push_back(TRow{record, record->FullPath(), record->NewFileName()});
    RowOf.emplace(record, row);
    endInsertRows();
    return row;
}

int TFileListModel::FindRow(const TFileInfo *record) const
{
    const auto it = RowOf.find(record);
    return it == RowOf.end() ? -1 : it->second;
}

int TFileListModel::UpdateRow(const TFileInfo *record)
{
    const int row = FindRow(record);
    if (row < 0)
        return -1;
    TRow &target = Rows[static_cast<std::size_t>(row)];
    target.OldText = record->FullPath();
    target.NewText = record->NewFileName();
    emit dataChanged(index(row, 1), index(row, 2), {Qt::DisplayRole});
    return row;
}

int TFileListModel::RestoreRow(const TFileInfo *record)
{
    const int row = UpdateRow(record);
    if (row < 0)
        return -1;
    Rows[static_cast<std::size_t>(row)].ImageIndex = -1;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    return row;
}

TFileInfo *TFileListModel::Record(int row) const
{
    return row >= 0 && row < rowCount() ? Rows[static_cast<std::size_t>(row)].Record : nullptr;
}

QString TFileListModel::OldName(int row) const
{
    return data(index(row, 1), Qt::DisplayRole).toString();
}

QString TFileListModel::NewName(int row) const
{
    return data(index(row, 2), Qt::DisplayRole).toString();
}

void TFileListModel::IndexRowsFrom(int first)
{
    for (auto it = RowOf.begin(); it != RowOf.end();) {
        if (it->second >= first)
            it = RowOf.erase(it);
        else
            ++it;
    }
    for (int row = first; row < rowCount(); ++row)
        RowOf.emplace(Rows[static_cast<std::size_t>(row)].Record, row);
}

void TFileListModel::Rearrange(const std::vector<int> &order, QAbstractItemModel::LayoutChangeHint hint)
{
    emit layoutAboutToBeChanged({}, hint);
    std::vector<int> newRowOf(Rows.size(), -1);
    std::vector<TRow> arranged;
    arranged.reserve(order.size());
    for (int oldRow : order) {
        newRowOf[static_cast<std::size_t>(oldRow)] = static_cast<int>(arranged.size());
        arranged.push_back(std::move(Rows[static_cast<std::size_t>(oldRow)]));
    }
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &old : before) {
        const int row = newRowOf[static_cast<std::size_t>(old.row())];
        after.append(row < 0 ? QModelIndex() : createIndex(row, old.column()));
    }
    Rows = std::move(arranged);
    // The first row whose place changed: rows before it keep their index entries.
    int first = 0;
    while (first < static_cast<int>(order.size()) && order[static_cast<std::size_t>(first)] == first)
        ++first;
    IndexRowsFrom(first);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, hint);
}

void TFileListModel::RebuildPendingRows()
{
    const auto isOpen = [](const TFileInfo *record) {
        return record
            && (record->Status == TFileStatus::fsPending || record->Status == TFileStatus::fsFailed);
    };
    std::vector<int> kept;
    kept.reserve(Rows.size());
    for (int row = 0; row < rowCount(); ++row) {
        if (!isOpen(Rows[static_cast<std::size_t>(row)].Record))
            kept.push_back(row);
    }
    if (kept.size() != Rows.size())
        Rearrange(kept, QAbstractItemModel::NoLayoutChangeHint);

    std::vector<TFileInfo *> open;
    for (int i = 0; i < List.Count(); ++i) {
        if (List.Item(i)->Status != TFileStatus::fsDone)
            open.push_back(List.Item(i));
    }
    if (open.empty())
        return;
    const int first = rowCount();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(open.size()) - 1);
    Rows.reserve(Rows.size() + open.size());
    for (TFileInfo *record : open) {
        RowOf.emplace(record, rowCount());
        Rows.push_back(TRow{record, record->FullPath(), record->NewFileName()});
    }
    endInsertRows();
}

void TFileListModel::RemoveRowsAndRecords(const std::vector<int> &rows)
{
    std::vector<bool> doomed(Rows.size(), false);
    for (int row : rows) {
        if (row >= 0 && row < rowCount())
            doomed[static_cast<std::size_t>(row)] = true;
    }
    std::vector<int> kept;
    std::vector<TFileInfo *> released; // from the last row to the first
    for (int row = rowCount() - 1; row >= 0; --row) {
        if (!doomed[static_cast<std::size_t>(row)])
            kept.push_back(row);
        else if (Rows[static_cast<std::size_t>(row)].Record)
            released.push_back(Rows[static_cast<std::size_t>(row)].Record);
    }
    if (kept.size() == Rows.size())
        return;
    std::reverse(kept.begin(), kept.end());
    Rearrange(kept, QAbstractItemModel::NoLayoutChangeHint);
    List.RemoveRecords(released);
}

void TFileListModel::RemoveAll()
{
    beginResetModel();
    Rows.clear();
    RowOf.clear();
    endResetModel();
    List.ClearAll();
}

void TFileListModel::ColumnClick(int column)
{
    if (column < 0 || column >= ColumnCount)
        return;
    LastSortColumn = column;
    bool &ascending = Ascending[static_cast<std::size_t>(column)];
    // The image column's rows have no text: every pair is equal and the order stays.
    if (column != 0 && Rows.size() > 1) {
        std::vector<int> order(Rows.size());
        std::iota(order.begin(), order.end(), 0);
        const auto text = [this, column](int row) -> const std::string & {
            const TRow &r = Rows[static_cast<std::size_t>(row)];
            return column == 1 ? r.OldText : r.NewText;
        };
        const int sign = ascending ? 1 : -1;
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return sign * CompareTextBlind(text(a), text(b)) < 0; });
        Rearrange(order, QAbstractItemModel::VerticalSortHint);
    }
    ascending = !ascending;
}
