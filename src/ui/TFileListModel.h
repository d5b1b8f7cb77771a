// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/TRenameRun.h"
#include "model/IFileListObserver.h"
#include "model/TFileInfoList.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

// The rows of the file list view: one row per record of the work list, in the view's own
// order (appended as records arrive, reordered only by a column click; the work list's order
// is never touched). A row keeps its texts as they were last set, a reference to its record
// (the list owns the record) and its status image. Lookup by record goes through an index, so
// that a rename of every row of a long list does not scan the rows.
//
// Columns: 0 the status image (20 pixels, no header), 1 "旧文件名称" the full path (for a
// done record, the one it had before the run),
// 2 "新文件名称" the new file name. The status cell also says the row's outcome in words, for
// screen readers and in its tooltip, since the picture and the colour reach neither; the path
// cell's tooltip is the whole path, and the new name's tooltip, for a row not done, the reason of a failure and where the date of its
// new name comes from.
// Colours come from the application's palette, so that rows stay readable in dark themes.
class TFileListModel : public QAbstractTableModel, public IFileListObserver {
    Q_OBJECT

public:
    // Index into the image list of the row's status picture, -1 for none.
    static constexpr int ImageIndexRole = Qt::UserRole + 1;
    static constexpr int ColumnCount = 3;
    static constexpr int DoneImage = 8;   // green tick
    static constexpr int FailedImage = 0; // red cross, the picture of the remove commands

    explicit TFileListModel(TFileInfoList &list, QObject *parent = nullptr);

    // The window's image list (16 x 16 pictures), looked up by the rows' image indexes.
    void SetImageList(QList<QIcon> images);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // lcAdded appends a row, lcRenamed refreshes the record's row where its texts changed,
    // lcRemoved takes away the record's row where it still has one.
    void ItemChanged(TFileInfo *record, TListChange change) override;
    // The rows added between these two are shown to the views in one insertion when the
    // series ends (or before any other change of the rows): telling the views of each row on
    // its own cost more than the rest of listing it.
    void AddingBegins(std::size_t count) override;
    void AddingEnded() override;

    // Adds a row for the record (no image yet): at the end, or after the row of the record the
    // list holds before it when the list did not append it.
    void AddRow(TFileInfo *record);
    // The first row that refers to the record, or -1.
    int FindRow(const TFileInfo *record) const;
    // Takes away the row of a record that left the list, if it still has one.
    void DropRow(const TFileInfo *record);
    // Sets the row's texts from the record again; -1 and nothing changed when it has no row.
    int UpdateRow(const TFileInfo *record);
    // The same after a run's step for the record, keeping how the step ended for the row's
    // outcome text (a done record may have been renamed, copied or left alone).
    int UpdateRow(const TFileInfo *record, TStepOutcome outcome);
    // As UpdateRow, for a record an undo gave back its status from before a run: the row
    // drops the picture of its done status and takes the one of the status it returned to,
    // none for a pending record, as a new row has.
    int RestoreRow(const TFileInfo *record);
    TFileInfo *Record(int row) const;
    QString OldName(int row) const;
    QString NewName(int row) const;

    // Deletes the rows of pending and failed records and appends a row for every record of
    // the list that is not done, in list order. Rows of done records keep their place.
    void RebuildPendingRows();
    // Deletes the given rows and then removes their records from the work list, which
    // releases them; the rows go first so that nothing can reach a released record.
    void RemoveRowsAndRecords(const std::vector<int> &rows);
    // Deletes every row and clears the work list.
    void RemoveAll();

    // A click on a column header: sorts every row by that column's text, descending when the
    // column's flag is clear and ascending when it is set, then flips the flag. Each column
    // has its own flag, clear at start, so the first click on a column sorts it descending.
    // The image column has no text: every pair compares equal and the order stays.
    void ColumnClick(int column);
    int SortColumn() const { return LastSortColumn; }
    bool SortAscending(int column) const { return Ascending.at(static_cast<std::size_t>(column)); }

private:
    // The row of a record whose new name was made again, when its texts differ from the row's.
    void RenameRow(const TFileInfo *record);
    struct TRow {
        TFileInfo *Record = nullptr;
        std::string OldText;
        std::string NewText;
        // Taken from the status each time the row is drawn; a pending record leaves it alone.
        mutable int ImageIndex = -1;
        // How the last run's step for the record ended; read only while the record is done.
        TStepOutcome Outcome = TStepOutcome::soLeftAlone;
        // A run's step moved the record's file: the row keeps the path from before.
        bool MovedByRun = false;
    };

    // The record's row and its number, after telling the views of the rows gathered so far;
    // nullptr and -1 when it has none.
    TRow *RowOfRecord(const TFileInfo *record, int &row);
    // Sets the row's texts from its record.
    static void TakeTexts(TRow &target, const TFileInfo *record);
    int ImageIndexOf(const TRow &row) const;
    // The record's new name would take a date before 1990 or after tomorrow: its new name's
    // cell carries a warning mark (and says so to screen readers) beside the tooltip's words.
    bool SuspiciousDate(const TFileInfo *record) const;
    // "待处理", "已改名", "已复制", "未处理" or "失败：" and the reason.
    static QString OutcomeText(const TRow &row);
    // The palette's text colour for a pending record; for a done one a grey and for a failed
    // one a red, each kept at ReadableContrast against the palette's base.
    static QColor StatusColour(TFileStatus status);
    QString ToolTip(const TFileInfo *record) const;
    // Puts the rows in the given order of old row numbers; rows left out are deleted. One
    // layout change for the whole batch keeps selections and persistent indexes right.
    void Rearrange(const std::vector<int> &order, QAbstractItemModel::LayoutChangeHint hint);
    void IndexRowsFrom(int first);
    // Tells the views of the rows appended since they last heard.
    void AnnounceRows();

    TFileInfoList &List;
    std::vector<TRow> Rows;
    // How many rows the views know of (rowCount): fewer than Rows while a series of additions
    // is being gathered.
    std::size_t Announced = 0;
    bool Gathering = false;
    std::unordered_map<const TFileInfo *, int> RowOf;
    // The row FindRow found last: a rebuild of the names, a run and an undo reach the rows
    // mostly in their order, so the row after it is looked at before the index, whose look-up
    // cost a cache miss or two per row.
    mutable int LastFound = -1;
    QList<QIcon> Images;
    std::array<bool, ColumnCount> Ascending{};
    int LastSortColumn = 0;
};
