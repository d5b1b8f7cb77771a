// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TFileListModel.h"

#include "ui/CompanionTexts.h"

#include "ui/DateSourceTexts.h"
#include "ui/FailureTexts.h"
#include "ui/ReadableColours.h"
#include "base/ReserveAhead.h"
#include "base/TextCompare.h"

#include <QColor>
#include <QApplication>
#include <QGuiApplication>
#include <QStyle>
#include <QPalette>

#include <algorithm>
#include <initializer_list>
#include <numeric>

namespace {

// A group's row names the files that travel with it under what the cell says.
QString WithCompanions(const QString &tip, const TFileInfo &record)
{
    const QString names = CompanionNames(record);
    if (names.isEmpty())
        return tip;
    return (tip.isEmpty() ? QString() : tip + u'\n') + TFileListModel::tr("附属文件：") + names;
}

} // namespace

TFileListModel::TFileListModel(TFileInfoList &list, QObject *parent) : QAbstractTableModel(parent), List(list)
{
}

void TFileListModel::SetImageList(QList<QIcon> images)
{
    Images = std::move(images);
    if (!Rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

int TFileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(Announced);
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
        return row.Record ? QVariant(StatusColour(row.Record->Status)) : QVariant();
    case Qt::DecorationRole:
        if (index.column() == 0) {
            const int image = ImageIndexOf(row);
            if (image >= 0 && image < Images.size())
                return Images[image];
        }
        if (index.column() == 2 && SuspiciousDate(row.Record))
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        return {};
    case Qt::AccessibleTextRole:
        if (index.column() == 0 && row.Record)
            return OutcomeText(row);
        if (index.column() == 2 && SuspiciousDate(row.Record))
            return QString::fromStdString(row.NewText) + tr("（日期可疑）");
        return {};
    case Qt::ToolTipRole:
        if (!row.Record)
            return {};
        if (index.column() == 0)
            return OutcomeText(row);
        // The cell may show the path cut in the middle.
        if (index.column() == 1)
            return WithCompanions(QString::fromStdString(row.OldText), *row.Record);
        // The new name's cell: why a failed file was not moved, and where the date of a name
        // still to be given comes from.
        return WithCompanions(ToolTip(row.Record), *row.Record);
    case ImageIndexRole:
        return ImageIndexOf(row);
    default:
        return {};
    }
}

QString TFileListModel::OutcomeText(const TRow &row)
{
    // Listed as what it is, before and after a run: a run leaves a link alone.
    if (row.Record->IsLink)
        return tr("链接，不改名");
    switch (row.Record->Status) {
    case TFileStatus::fsPending:
        return tr("待处理");
    case TFileStatus::fsFailed:
        return tr("失败：") + FailureText(row.Record->Failure);
    case TFileStatus::fsDone:
        break;
    }
    switch (row.Outcome) {
    case TStepOutcome::soRenamed:
        return tr("已改名");
    case TStepOutcome::soCopied:
        return tr("已复制");
    case TStepOutcome::soAlreadyThere:
        return tr("已有相同文件");
    case TStepOutcome::soLeftAlone:
    case TStepOutcome::soFailed:
    case TStepOutcome::soLinkSkipped:
        break;
    }
    return tr("未处理");
}

QColor TFileListModel::StatusColour(TFileStatus status)
{
    const QPalette colours = QGuiApplication::palette();
    const QColor text = colours.color(QPalette::Text);
    const QColor base = colours.color(QPalette::Base);
    switch (status) {
    case TFileStatus::fsPending:
        break;
    case TFileStatus::fsDone:
        return ReadableOn(Blend(text, base), base);
    case TFileStatus::fsFailed:
        return ReadableOn(QColor(Qt::red), base);
    }
    return text;
}

bool TFileListModel::SuspiciousDate(const TFileInfo *record) const
{
    // A done record's name is made; the mark is for a name still to be given.
    return record && record->Status != TFileStatus::fsDone && List.DateOf(*record).Suspicious;
}

QString TFileListModel::ToolTip(const TFileInfo *record) const
{
    // A done record's name is made: its source would be read from its new name.
    if (!record || record->Status == TFileStatus::fsDone)
        return {};
    const QString source = tr("日期来源：") + DateSourceText(List.DateOf(*record), record->DateOrigin);
    // A failed row says first why its file was not moved.
    if (record->Status == TFileStatus::fsFailed && record->Failure.Failed())
        return FailureText(record->Failure) + u'\n' + source;
    return source;
}

QVariant TFileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == 1)
        return tr("旧文件名称");
    if (section == 2)
        return tr("新文件名称");
    return QString();
}

Qt::ItemFlags TFileListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void TFileListModel::AddingBegins(std::size_t count)
{
    ReserveAhead(Rows, count);
    ReserveAhead(RowOf, count);
    Gathering = true;
}

void TFileListModel::AddingEnded()
{
    Gathering = false;
    AnnounceRows();
}

void TFileListModel::AnnounceRows()
{
    if (Announced == Rows.size())
        return;
    beginInsertRows(QModelIndex(), static_cast<int>(Announced), static_cast<int>(Rows.size()) - 1);
    Announced = Rows.size();
    endInsertRows();
}

void TFileListModel::ItemChanged(TFileInfo *record, TListChange change)
{
    if (change == TListChange::lcAdded) {
        AddRow(record);
        return;
    }
    // The views hear of the rows gathered so far before a change to one of them.
    AnnounceRows();
    if (change == TListChange::lcRenamed)
        RenameRow(record);
    else if (change == TListChange::lcRemoved)
        DropRow(record);
}

void TFileListModel::DropRow(const TFileInfo *record)
{
    // Rows the user removes are gone before their records leave the list; a record the core
    // takes out itself (a photo joining its group's row) still has its row here, which must
    // not outlive it.
    AnnounceRows();
    const int row = FindRow(record);
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    Rows.erase(Rows.begin() + row);
    Announced = Rows.size();
    RowOf.erase(record);
    endRemoveRows();
    IndexRowsFrom(row);
}

namespace {

// Whether the parts laid end to end make text, compared without building the joined string.
bool IsJoined(const std::string &text, std::initializer_list<const std::string *> parts)
{
    std::size_t at = 0;
    for (const std::string *part : parts) {
        if (text.compare(at, part->size(), *part) != 0)
            return false;
        at += part->size();
    }
    return at == text.size();
}

} // namespace

void TFileListModel::RenameRow(const TFileInfo *record)
{
    const int row = FindRow(record);
    if (row < 0)
        return;
    // Every run begins with a rebuild of all names, which mostly gives each record the name it
    // has: only a row whose texts change is updated and redrawn.
    const TRow &shown = Rows[static_cast<std::size_t>(row)];
    if (IsJoined(shown.OldText, {&record->Dir, &record->BaseName, &record->Ext})
        && IsJoined(shown.NewText, {&record->NewFolder, &record->NewBaseName, &record->Ext}))
        return;
    UpdateRow(record);
}

void TFileListModel::AddRow(TFileInfo *record)
{
    TRow added{record, record->FullPath(), record->NewNameInFolder()};
    const int count = List.Count();
    if (count > 0 && List.Item(count - 1) != record) {
        // The list placed the record beside another (a file of a photo's stem listed on its
        // own, next to that photo): its row goes right after the row of the record before it.
        int at = count - 1;
        while (at > 0 && List.Item(at) != record)
            --at;
        const int before = at > 0 ? FindRow(List.Item(at - 1)) : -1;
        if (before >= 0) {
            AnnounceRows();
            const int row = before + 1;
            beginInsertRows(QModelIndex(), row, row);
            Rows.insert(Rows.begin() + row, std::move(added));
            Announced = Rows.size();
            IndexRowsFrom(row);
            endInsertRows();
            return;
        }
    }
    Rows.push_back(std::move(added));
    RowOf.emplace(record, static_cast<int>(Rows.size()) - 1);
    if (!Gathering)
        AnnounceRows();
}

int TFileListModel::FindRow(const TFileInfo *record) const
{
    // Each record has one row, so the row after the last found is the record's when it holds it.
    const std::size_t next = static_cast<std::size_t>(LastFound + 1);
    if (record && next < Rows.size() && Rows[next].Record == record)
        return ++LastFound;
    const auto it = RowOf.find(record);
    if (it == RowOf.end())
        return -1;
    LastFound = it->second;
    return LastFound;
}

TFileListModel::TRow *TFileListModel::RowOfRecord(const TFileInfo *record, int &row)
{
    AnnounceRows();
    row = FindRow(record);
    return row < 0 ? nullptr : &Rows[static_cast<std::size_t>(row)];
}

void TFileListModel::TakeTexts(TRow &target, const TFileInfo *record)
{
    // Built in the row's own strings: a run refreshes a row per file, and their memory is
    // mostly large enough already.
    // A row whose file a run moved keeps in "旧文件名称" the path it had before, the new name
    // beside it, until an undo gives the record its earlier status back.
    if (!target.MovedByRun || record->Status != TFileStatus::fsDone)
        target.OldText.assign(record->Dir).append(record->BaseName).append(record->Ext);
    target.NewText.assign(record->NewFolder).append(record->NewBaseName).append(record->Ext);
}

int TFileListModel::UpdateRow(const TFileInfo *record)
{
    int row = -1;
    TRow *target = RowOfRecord(record, row);
    if (!target)
        return -1;
    TakeTexts(*target, record);
    emit dataChanged(index(row, 1), index(row, 2), {Qt::DisplayRole});
    return row;
}

int TFileListModel::UpdateRow(const TFileInfo *record, TStepOutcome outcome)
{
    int row = -1;
    TRow *target = RowOfRecord(record, row);
    if (!target)
        return -1;
    if (outcome == TStepOutcome::soRenamed || outcome == TStepOutcome::soCopied)
        target->MovedByRun = true;
    target->Outcome = outcome;
    TakeTexts(*target, record);
    // One signal for the whole row: a run sends one per file.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    return row;
}

int TFileListModel::RestoreRow(const TFileInfo *record)
{
    int row = -1;
    TRow *target = RowOfRecord(record, row);
    if (!target)
        return -1;
    TakeTexts(*target, record);
    target->ImageIndex = -1;
    target->MovedByRun = false;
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
    Announced = Rows.size();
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
        return record && (record->Status == TFileStatus::fsPending || record->Status == TFileStatus::fsFailed);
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
        RowOf.emplace(record, static_cast<int>(Rows.size()));
        Rows.push_back(TRow{record, record->FullPath(), record->NewNameInFolder()});
    }
    Announced = Rows.size();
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
    Announced = 0;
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
