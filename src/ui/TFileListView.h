// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/TFileInfo.h"

#include <QTableView>
#include <QTimer>

#include <vector>

class TFileListModel;

// The file list view `lv`: a report of TFileListModel's rows with grid lines, several rows
// selectable at once, whole-row selection that stays visible without the focus, no editing,
// the status column 20 pixels wide and the two name columns sharing the rest, half each at the
// start and as the user drags them after; long texts are cut in the middle, so that a path keeps
// its whole file name in view. A column click sorts the rows and shows the column's sort indicator.
// It tells the window what to show through two signals: DetailsRequested for the details panel
// and CountsChanged for the status bar's counts.
//
// A table view rather than a tree: a tree lays out all its rows again after every appended
// row, which makes adding photos one at a time cost the square of the list.
class TFileListView : public QTableView {
    Q_OBJECT

public:
    explicit TFileListView(QWidget *parent = nullptr);

    // Shows the rows; the model stays owned by whoever made it. nullptr detaches them, so that
    // the view holds nothing that refers to records.
    void SetRows(TFileListModel *rows);
    TFileListModel *Rows() const { return FileRows; }

    // The selected rows in ascending order.
    std::vector<int> SelectedRows() const;
    int SelectedRowCount() const;
    // "文件总数：%d个，选定：%d个" with the number of rows and of selected rows.
    QString CountsText() const;
    void UpdateCounts();
    // Whether a row appended now could be drawn: the rows shown do not fill the view yet. Once
    // they reach past its bottom, rows are appended out of sight (the view does not follow
    // them down), whether it is scrolled or not.
    bool AppendedRowsInSight() const;

    // Adds the row to the selection, makes it the current row and shows its details; with no
    // such row (or one without record) the details are cleared.
    void SelectRow(int row);
    void SelectFirstRow();
    // Re-creates the rows of the records not done, then selects the first row.
    void RebuildPendingRows();
    // Removes the selected rows and their records, then selects the row that took the first
    // one's place (TListFocus::RowAfterRemoval); nothing at all when no row is selected.
    void acRemoveExecute();
    // Removes every row and every record, then clears the details.
    void acRemoveAllExecute();

    // The old-name column's share of the two name columns' width (0.5 at first), which the
    // window remembers; a share outside 0 to 1 is ignored.
    double NameShare() const { return OldNameShare; }
    void SetNameShare(double share);

signals:
    // The details panel should show this record, or nothing for nullptr.
    void DetailsRequested(TFileInfo *record);
    void CountsChanged(const QString &text);

protected:
    // Any mouse button on a row shows its details at once.
    void mousePressEvent(QMouseEvent *event) override;
    // The current row's details follow it, however it moved (arrows, page keys, Home/End, a
    // selection by keyboard), once it has rested for DetailsDelayMs: a held key moves through
    // many rows, and decoding the preview of each would make the list lag behind the key.
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void resizeEvent(QResizeEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    // Only a row becoming selected refreshes the counts; a row losing its selection does not.
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    // After rows appended at the end and nothing else, only the scroll bars and the part of
    // the new rows on screen change: the rows already drawn are not drawn again.
    void doItemsLayout() override;
    bool event(QEvent *event) override;

private:
    static constexpr int DetailsDelayMs = 100;
    static constexpr int StatusColumnWidth = 20;

    void ShowCurrentDetails();
    // Sizes the old-name column to its share of the width left by the status column; the
    // new-name column stretches over the rest.
    void SplitNameColumns();

    TFileListModel *FileRows = nullptr;
    QTimer DetailsTimer;
    // The old-name column's share of the two name columns' width, changed by the user's drag.
    double OldNameShare = 0.5;
    bool SplittingColumns = false;
    // The number of selected rows, -1 when it has to be counted again. Counting walks the
    // selection, so the counts refreshed after every appended row (which never changes the
    // selection) take it from here.
    mutable int SelectedCount = -1;
    // False while something other than appended rows waits for the next layout.
    bool LayoutClean = false;
    // The first row appended since the last layout, -1 for none.
    int FirstAppendedRow = -1;
};
