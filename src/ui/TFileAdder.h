// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/IAddingTarget.h"
#include "ui/IWindowHost.h"

#include <QCoreApplication>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QFileDialog;
class QWidget;
class TWaitingForm;

// Adding files and folders to the work list: the open dialog ("添加文件"), the folder picker and
// the subfolder question with the folder scan behind "添加目录" (its lock, its status window and
// its cancel), files dropped from a file manager, and the photos and folders the program is
// started with. What it finds goes to the target; the window lends its messages and its lock.
class TFileAdder {
    Q_DECLARE_TR_FUNCTIONS(TFileAdder)

public:
    // Dialog seams: tests answer the open dialog, the folder picker and the subfolder question
    // instead of a person. An empty presenter shows the real dialog. The open-files presenter
    // returns the chosen files (none on cancel); the folder presenter returns whether a folder
    // was chosen and writes it into folder, which holds the initial folder when it is called.
    using TOpenFilesPresenter = std::function<QStringList(QFileDialog &dialog)>;
    static TOpenFilesPresenter OpenFilesPresenter;
    using TFolderPresenter = std::function<bool(const QString &title, QString &folder)>;
    static TFolderPresenter FolderPresenter;
    using TSubdirsPresenter = std::function<int(bool &includeSubdirs)>;
    static TSubdirsPresenter SubdirsPresenter;

    // owner: the window the dialogs belong to; status: the status window the scan writes into.
    TFileAdder(QWidget *owner, IWindowHost &window, IAddingTarget &target, TWaitingForm &status);

    // The open dialog, owned by the owner window, made on first use (a file dialog is among the
    // costliest widgets to make, and the window's start does not need it); its filters follow
    // the target's video choice.
    QFileDialog &OpenDialog();
    // The folder the open dialog and the folder picker start in: the last one either was left
    // in, remembered between sessions; empty at first. A folder that is gone is not used.
    QString LastFolder() const { return Folder; }
    void SetLastFolder(const QString &folder);
    // The video choice is there, or changed: the open dialog offers what the folder scan takes.
    // The window calls it once its video choice exists, and at every change.
    void VideosChanged();

    // "添加文件": the files chosen in the open dialog are queued.
    void JoinFiles();
    // "添加目录": the folder picker, the subfolder question, then the scan.
    void JoinDir();
    // Scans a folder (its text ending with "/") with the controls locked, and queues every photo
    // found, also those found before a cancel.
    void AddFolder(const std::string &directory, bool includeSubdirs);
    // The photos and folders given to the program (its command line, the file manager's "Open
    // with"), in their order: a photo is queued, a folder scanned as by "添加目录" after one
    // subfolder question for all folders; anything else is named in the status bar and skipped.
    void OpenPaths(const QStringList &paths);
    // Files and folders dropped on the window, as local paths: photos and videos (but ".jpe"
    // files) are queued, folders scanned as by "添加目录" after one subfolder question, the rest
    // counted and reported in one message.
    void DropFiles(const QStringList &paths);

    // Appends the paths of the files under directory (ending with "/") whose extension is in
    // the list, handling pending events at every entry; stops early once ScanCancelled is set.
    void ScanDirectory(const std::string &directory, const std::vector<std::string> &extensions, bool includeSubdirs,
                       std::vector<std::string> &found);
    // The status window's cancel during a scan.
    void CancelScan() { ScanCancelled = true; }
    // Set by the cancel of a scan under way; clear again once the scan ends.
    bool ScanCancelled = false;

    // The folder picker: folder is the initial folder and receives the chosen one (no trailing
    // "/" except for the root). A folder text that does not name an existing folder is emptied
    // first, and stays empty when the picker is cancelled. True when a folder was chosen.
    static bool BrowseForFolder(const QString &title, QString &folder, QWidget *owner);
    // The subfolder question: TSelectOptionForm::mrOk or mrCancel, and whether "包含" was chosen.
    static int AskIncludeSubdirs(bool &includeSubdirs);

private:
    QWidget *Owner;
    IWindowHost &Window;
    IAddingTarget &Target;
    TWaitingForm &Status;
    // The open dialog's filters for the target's video choice.
    QStringList NameFilters() const;

    QFileDialog *dlgOpenFile = nullptr;
    QString Folder;
};
