// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "base/TFolderPattern.h"
#include "model/IFileListObserver.h"
#include "core/TRenameBatch.h"
#include "model/TFileInfoList.h"
#include "ui/TCommandBar.h"
#include "ui/TFileListModel.h"
#include "ui/TFileListView.h"
#include "ui/THelpTips.h"
#include "ui/TOptionsBar.h"
#include "ui/TPaintPacer.h"
#include "ui/TPreviewPanel.h"
#include "ui/TProgressForm.h"
#include "ui/TTemplateChoice.h"
#include "ui/TTimeShiftForm.h"
#include "ui/TWaitingForm.h"
#include "worker/IParseObserver.h"
#include "worker/TFileQueue.h"
#include "worker/TParseFileThread.h"
#include "worker/TQtUiThreadCaller.h"

#include <QIcon>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QMessageBox>
#include <QScopeGuard>
#include <QStringList>
#include <QTableWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;

// The program's one window: the command bar with the rotating tip, the four naming options,
// the work list on the left, the EXIF panel and preview on the right, and the status bar. It
// owns the path queue, the work list and the two modeless dialogs, enables the commands by
// one set of rules, and reports every message through ShowMessageBox.
class TMainForm : public QMainWindow, public IParseObserver, public IFileListObserver {
    Q_OBJECT

public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // "批量文件改名": the task-bar text and the caption of every message box.
    static QString ApplicationTitle();
    // "Ver: " plus the four parts of the version compiled in.
    static QString GetVersionText();
    // Where the window keeps the journal of its last run, so that it can be undone after a
    // restart: $XDG_STATE_HOME/quillmark/ (by default ~/.local/state/quillmark/), which a run
    // makes if missing.
    static std::string JournalPath();

    // Every message box of the program goes through here: application-modal, the title as
    // caption, the given icon and one OK button. Returns the button pressed.
    int ShowMessageBox(const QString &text, QMessageBox::Icon icon);
    // Replaces the real box, so that tests (which must never wait on a person) can record the
    // messages instead; an empty presenter restores the real box.
    using TMessageBoxPresenter = std::function<int(const QString &text, QMessageBox::Icon icon)>;
    static TMessageBoxPresenter MessageBoxPresenter;

    // The lock taken around the folder scan, the run and every rebuild of the names.
    void SetControlsEnabled(bool enabled);

    // Runs a handler so that an error escaping it is shown in an error box and the program
    // goes on with the state as the handler left it.
    void RunGuarded(const std::function<void()> &handler);

    // The worker's report of one cycle: shows the path and its outcome in the status window,
    // or hides the window when the queue has run dry.
    void FileParsed(const std::string &path, TParseStatus status) override;
    // The status window's cancel while it shows the analysis: the rest of the queue is dropped.
    void CancelParsing();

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
    // The time shift dialog: the presenter answers the dialog (sets its rows, accepts or
    // rejects it) and returns whether it was accepted.
    using TTimeShiftPresenter = std::function<bool(TTimeShiftForm &form)>;
    static TTimeShiftPresenter TimeShiftPresenter;

    // The folder picker: folder is the initial folder and receives the chosen one (no trailing
    // "/" except for the root). A folder text that does not name an existing folder is emptied
    // first, and stays empty when the picker is cancelled. True when a folder was chosen.
    bool BrowseForFolder(const QString &title, QString &folder, QWidget *owner);
    // The subfolder question: TSelectOptionForm::mrOk or mrCancel, and whether "包含" was chosen.
    int AskIncludeSubdirs(bool &includeSubdirs);
    // Appends the paths of the files under directory (ending with "/") whose extension is in
    // the list, handling pending events at every entry; stops early once ScanCancelled is set.
    void ScanDirectory(const std::string &directory, const std::vector<std::string> &extensions, bool includeSubdirs,
                       std::vector<std::string> &found);
    // Scans a folder (its text ending with "/") as "添加目录" does, with the controls locked,
    // and queues every photo found.
    void AddFolder(const std::string &directory, bool includeSubdirs);
    // The photos and folders given to the program (its command line, the file manager's "Open
    // with"), in their order: a photo is queued, a folder scanned as by "添加目录" after one
    // subfolder question for all folders; anything else is named in the status bar and skipped.
    void OpenPaths(const QStringList &paths);
    // The status window's cancel during a scan.
    void CancelScan();
    // Files dropped on the window, as local paths: photos (but ".jpe" files) are queued, the rest
    // counted and reported in one message.
    void WMDropFiles(const QStringList &paths);

    // Hands every change of the work list on to the file list view's rows.
    void ItemChanged(TFileInfo *record, TListChange change) override;
    void AddingBegins(std::size_t count) override;
    void AddingEnded() override;
    // The progress dialog's cancel during a run: the run stops before its next record.
    void CancelRun();
    // How long the window works, while it makes a run's plan or runs or undoes files, between
    // two turns of its whole event handling (input, paint, timers); tests set 0 for a turn
    // after every part of a plan and every file.
    static inline int EventsMs = 5;

    // Status bar panels: 0 hints, details and the run's summary; 1 counts and save location;
    // 2 the version text.
    void SetStatusText(int panel, const QString &text);
    QString StatusText(int panel) const;
    int StatusPanelWidth(int panel) const;

    // The composed size of the window; the resize rule keeps the right-hand panel's width and
    // the preview's height, and hands every difference to the list, the tip and panel 0.
    static constexpr int ComposedWidth = 855;
    static constexpr int ComposedHeight = 600;
    // The smallest the window gets, where the screen has room for it.
    static constexpr int MinimumWidth = 800;
    static constexpr int MinimumHeight = 600;
    // Sets the minimum size for a screen whose free area (without panels) is room: the usual
    // one where it fits with the window's frame, else the room itself, and then the window is
    // cut down to the room too, so that the status bar stays on the screen.
    void FitToScreen(const QRect &room);

    // Owned state, in the order it is released (the worker first: it uses the others).
    std::unique_ptr<TFileQueue> FileQueue;
    // The batch core under the window, with the file operations it uses: the work list, its
    // path index, the run, the journal and the undo. FileList and FilePathIndex name the
    // batch's list and index.
    std::unique_ptr<TFileOps> FileOps;
    std::unique_ptr<TRenameBatch> Batch;
    TFileInfoList *FileList = nullptr;
    TFilePathIndex *FilePathIndex = nullptr;
    // Runs the worker's calls on this thread's event loop; kept until after the worker.
    std::unique_ptr<TQtUiThreadCaller> UiThreadCaller;
    std::unique_ptr<TParseFileThread> ParseThread;
    bool PrefixChanged = false;
    // The name templates of the pattern list: the saved ones and the editor.
    TTemplateChoice *TemplateChoice = nullptr;
    std::unique_ptr<THelpTips> HelpTips;
    std::unique_ptr<TProgressForm> ProgressForm;
    std::unique_ptr<TWaitingForm> WaitingForm;
    bool ScanCancelled = false;
    bool RunCancelled = false;
    // Long operations under way that dispatch messages between items: the run, the undo and
    // the folder scan each raise it for their whole length. While it is above zero the
    // enabling rules keep every command of the lock disabled, and the two remove commands
    // too, so that no record goes while a run walks the list and no second run starts
    // from the context menu.
    int Busy = 0;

    // The sixteen-pixel pictures of the commands and of the rows' status marks.
    QList<QIcon> ImageList1;

    QAction *acRun;
    QAction *acJoinFile;
    QAction *acRemove;
    QAction *acJoinDir;
    QAction *acAbout;
    QAction *acExit;
    QAction *acRemoveAll;
    QAction *acRefresh;
    QAction *acUndo;
    QAction *acTimeShift;

    // The command band and the naming-options row own their controls; the pointers after each
    // name them.
    TCommandBar *CoolBar1;
    QToolBar *ToolBar1;
    QWidget *pnlInfo;
    QPlainTextEdit *mmHelp;
    QFrame *Bevel1;
    QToolButton *SpeedButton1;
    TOptionsBar *Panel2;
    QLabel *Label1;
    QComboBox *cbExpress;
    QLabel *Label2;
    QLineEdit *edtPrefix;
    QLabel *Label3;
    QComboBox *cbNoneExif;
    QLabel *Label4;
    QComboBox *cbSave;
    QLabel *lblFolders;
    QComboBox *cbFolders; // item data: the folder pattern, empty for none
    QLabel *lblCompanions;
    QComboBox *cbCompanions; // item 0: the companions move with their photo; 1: left alone
    QCheckBox *chkVideos;    // videos are taken: on at start
    QSplitter *Splitter1;
    TFileListView *lv;
    // The right-hand panel, which owns the EXIF panel, the preview and its picture; the four
    // pointers below name its controls.
    TPreviewPanel *Panel1;
    QSplitter *Splitter2;
    QTableWidget *lvExif;
    QFrame *pnThumb;
    QLabel *Image1;
    QMenu *PopupMenu1;
    QFileDialog *dlgOpenFile;
    QTimer *tmInfo;

public slots:
    // The enabling rules, evaluated all at once.
    void ActionList1Update();

    void acRunExecute();
    void acJoinFileExecute();
    void acRemoveExecute();
    void acJoinDirExecute();
    void acAboutExecute();
    void acExitExecute();
    void acRemoveAllExecute();
    void acRefreshExecute();
    void acUndoExecute();
    void acTimeShiftExecute();

    void cbExpressChange();
    void edtPrefixChange();
    // Enter in the prefix box applies the prefix, as leaving the box does.
    void edtPrefixReturnPressed();
    void edtPrefixExit();
    void cbNoneExifChange();
    void cbSaveChange();
    // The video option changed: the open dialog's filters follow it.
    void chkVideosClick();
    void cbFoldersChange();
    void cbCompanionsChange();
    // The date folders chosen in cbFolders.
    TFolderPattern ChosenFolderPattern() const;
    void tmInfoTimer();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void FormCreate();
    void FormDestroy();
    void FormCanResize(int newWidth, int newHeight);

    void ComposeCommands();
    void ComposeCommandBar();
    void ComposeOptions();
    void ComposeViews();
    void ComposeStatusBar();
    QAction *MakeAction(const QString &caption, const QString &hint, int picture, void (TMainForm::*handler)());
    // Idle after input: the rules run, except while a message box is open, which (as on the
    // platform the program comes from) runs its own loop without idle processing.
    void ApplicationIdle();
    // Switches the worker on and queues the paths for it, in their order; none, nothing.
    void QueueFiles(const std::vector<std::string> &paths);
    // Locks the controls and marks the window busy for a run, an undo or a folder scan; the
    // guard returned unlocks them however the operation ends, also by an error, then calls
    // after.
    [[nodiscard]] QScopeGuard<std::function<void()>> LockWhileBusy(std::function<void()> after);
    // The run's and the undo's way of handling events between two files.
    std::function<void()> PacedEvents();
    // Hands a run's or an undo's position to the progress dialog: at once at the first file
    // and at the last, and at the next full turn of events (ShowPendingProgress) in between,
    // so that the dialog shows the latest position whenever it paints without being set at
    // every file. The message is the caption followed by the file's name.
    void ReportProgress(const QString &caption, std::string_view name, int position, int total);
    void ShowPendingProgress();
    // Gives the run's plan its names in parts of a few milliseconds, the window's events
    // handled in between (a list of 100,000 photos takes a third of a second), the progress
    // dialog shown from the second part on; the run makes the steps as it reaches them. False
    // when its cancel stopped it: nothing is planned then. The caller holds the worker's
    // hand-overs meanwhile, so that the list stays as it is.
    bool MakePlan(TPlanMaker &maker);
    // Applies one naming setting (none for a refresh) and gives every pending and failed record
    // its new name, with the controls locked meanwhile and unlocked whatever happens.
    void ApplyNamingSetting(const std::function<void()> &apply);

    // The rows of lv over FileList; made right after the list and released right before it.
    TFileListModel *lvModel = nullptr;
    // The list's rows and the counts change once per file while files are listed, run or
    // undone: drawn once per frame.
    std::unique_ptr<TPaintPacer> RowsPacer;
    std::unique_ptr<TPaintPacer> CountsPacer;
    // The position ReportProgress has not handed to the progress dialog yet.
    QString ProgressCaption;
    std::string ProgressName;
    int ProgressPosition = 0;
    int ProgressTotal = 0;
    bool ProgressPending = false;
    std::array<QLabel *, 3> StatusPanels{};
    QSize RuledSize;
    int MessageBoxesOpen = 0;
    bool SplittersComposed = false;
};
