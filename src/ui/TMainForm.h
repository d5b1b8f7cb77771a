// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "base/TFolderPattern.h"
#include "model/IFileListObserver.h"
#include "core/TRenameBatch.h"
#include "model/TFileInfoList.h"
#include "ui/IAddingTarget.h"
#include "ui/IRunView.h"
#include "ui/IWindowHost.h"
#include "ui/TCommandBar.h"
#include "ui/TEventPacer.h"
#include "ui/TFileAdder.h"
#include "ui/TWindowSettings.h"
#include "ui/TFileListModel.h"
#include "ui/TFileListView.h"
#include "ui/TPartedRebuild.h"
#include "ui/THelpTips.h"
#include "ui/TListFocus.h"
#include "ui/TOptionsBar.h"
#include "ui/TPaintPacer.h"
#include "ui/TPreviewPanel.h"
#include "ui/TProgressForm.h"
#include "ui/TRunController.h"
#include "ui/TStatusPanel.h"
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
#include <QPointer>
#include <QMessageBox>
#include <QStringList>
#include <QTableWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QLockFile;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;

// The program's one window: the command bar with the rotating tip, the four naming options,
// the work list on the left, the EXIF panel and preview on the right, and the status bar. It
// composes them, owns the path queue, the work list and the two modeless dialogs, enables the
// commands by one set of rules, reports every message through ShowMessageBox, and routes the
// commands to the classes of their jobs: TFileAdder (adding files and folders), TRunController
// (the run and the undo), TListFocus (where the keyboard goes).
class TMainForm : public QMainWindow,
                  public IParseObserver,
                  public IFileListObserver,
                  public IWindowHost,
                  public IAddingTarget,
                  public IRunView {
    Q_OBJECT

public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // "批量文件改名": the task-bar text and the caption of every message box.
    static QString ApplicationTitle();
    // "版本 " plus the four parts of the version compiled in (VersionLabel).
    static QString GetVersionText();
    // Where the window keeps the journal of its last run (TRunController::JournalPath).
    static std::string JournalPath() { return TRunController::JournalPath(); }

    // Every message box of the program goes through here: application-modal, the title as
    // caption, the given icon and one OK button. Returns the button pressed.
    int ShowMessageBox(const QString &text, QMessageBox::Icon icon) override;
    // Replaces the real box, so that tests (which must never wait on a person) can record the
    // messages instead; an empty presenter restores the real box.
    using TMessageBoxPresenter = std::function<int(const QString &text, QMessageBox::Icon icon)>;
    static TMessageBoxPresenter MessageBoxPresenter;

    // The lock taken around the folder scan, the run and every rebuild of the names.
    void SetControlsEnabled(bool enabled);
    // The lock of a scan, a run or an undo: the controls, and Busy for the enabling rules.
    void SetBusy(bool busy) override;

    // Runs a handler so that an error escaping it is shown in an error box and the program
    // goes on with the state as the handler left it.
    void RunGuarded(const std::function<void()> &handler);

    // The worker's report of one cycle: shows the path and its outcome in the status window,
    // or hides the window when the queue has run dry.
    void FileParsed(const std::string &path, TParseStatus status) override;
    // The status window's cancel while it shows the analysis: the rest of the queue is dropped.
    void CancelParsing();

    // The adding dialogs' seams (TFileAdder's), under the window's name.
    using TOpenFilesPresenter = TFileAdder::TOpenFilesPresenter;
    static inline TOpenFilesPresenter &OpenFilesPresenter = TFileAdder::OpenFilesPresenter;
    using TFolderPresenter = TFileAdder::TFolderPresenter;
    static inline TFolderPresenter &FolderPresenter = TFileAdder::FolderPresenter;
    using TSubdirsPresenter = TFileAdder::TSubdirsPresenter;
    static inline TSubdirsPresenter &SubdirsPresenter = TFileAdder::SubdirsPresenter;
    // The time shift dialog: the presenter answers the dialog (sets its rows, accepts or
    // rejects it) and returns whether it was accepted.
    using TTimeShiftPresenter = std::function<bool(TTimeShiftForm &form)>;
    static TTimeShiftPresenter TimeShiftPresenter;
    // The question asked when the window is closed while a run, an undo or a scan goes on:
    // the presenter returns whether to stop it and close. Without one a question box opens
    // without a loop of its own, so that the run goes on while it waits for an answer.
    using TStopQuestionPresenter = std::function<bool()>;
    static TStopQuestionPresenter StopQuestionPresenter;

    // The folder picker (TFileAdder::BrowseForFolder), also the save folder's.
    static bool BrowseForFolder(const QString &title, QString &folder, QWidget *owner)
    {
        return TFileAdder::BrowseForFolder(title, folder, owner);
    }
    // The photos and folders given to the program (TFileAdder::OpenPaths).
    void OpenPaths(const QStringList &paths) { Adder->OpenPaths(paths); }
    // Files dropped on the window, as local paths (TFileAdder::DropFiles).
    void WMDropFiles(const QStringList &paths) { Adder->DropFiles(paths); }

    // What adding asks of the window: the video choice, the worker's queue, the counts.
    bool VideosTaken() const override;
    // Switches the worker on and queues the paths for it, in their order; none, nothing.
    void QueueFiles(std::vector<std::string> paths) override;
    void FolderAdded() override;
    // What the run and the undo report to the rows.
    void StepDone(const TFileInfo *record, TStepOutcome outcome) override;
    void RecordRestored(const TFileInfo *record) override;
    void RunEnded() override;

    // Hands every change of the work list on to the file list view's rows.
    void ItemChanged(TFileInfo *record, TListChange change) override;
    void AddingBegins(std::size_t count) override;
    void AddingEnded() override;
    // How long the window works between two turns of its whole event handling
    // (TEventPacer::EventsMs).
    static inline int &EventsMs = TEventPacer::EventsMs;

    // Status bar panels: 0 hints, details and the run's summary; 1 counts and save location;
    // 2 the version text.
    void SetStatusText(int panel, const QString &text) override;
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
    // The window hears of the list's changes and of the worker's cycles while these live.
    TObserverRegistration ListTold;
    TObserverRegistration ParseTold;
    bool PrefixChanged = false;
    // The name templates of the pattern list: the saved ones and the editor.
    TTemplateChoice *TemplateChoice = nullptr;
    std::unique_ptr<THelpTips> HelpTips;
    std::unique_ptr<TProgressForm> ProgressForm;
    // The status window of the scan and the analysis, and the adding that writes into it.
    std::unique_ptr<TWaitingForm> WaitingForm;
    std::unique_ptr<TFileAdder> Adder;
    // Set while a cancelled scan winds down (TFileAdder::ScanCancelled).
    const bool &ScanCancelled;
    std::unique_ptr<TRunController> Runner;
    std::unique_ptr<TListFocus> Focus;
    // What the window remembers between sessions, and the language menu.
    std::unique_ptr<TWindowSettings> Remembered;
    // Long operations under way that dispatch messages between items: the run, the undo and
    // the folder scan each raise it for their whole length. While it is above zero the
    // enabling rules keep every command of the lock disabled, and the two remove commands
    // too, so that no record goes while a run walks the list and no second run starts
    // from the context menu.
    int Busy = 0;
    // The user chose to stop and close: the window closes when the work has ended, and shows
    // no more message boxes meanwhile.
    bool CloseWhenIdle = false;
    // The place this copy of the program opened at (0 for the first copy), held while it runs.
    std::unique_ptr<QLockFile> PlaceLock;
    static constexpr int WindowStep = 32;
    static constexpr int WindowPlaces = 8;
    QPointer<QMessageBox> StopQuestion;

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
    // Closing while busy asks whether to stop; the window then closes once the work has stopped.
    // It also stores what the window remembers (TWindowSettings).
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The first free place among the copies of the program running, locked for this one.
    int ClaimWindowPlace();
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
    // Applies one naming setting (none for a refresh) and gives every pending and failed record
    // its new name, with the controls locked meanwhile and unlocked whatever happens.
    void ApplyNamingSetting(const std::function<void()> &apply);

    // The rows of lv over FileList; made right after the list and released right before it.
    std::unique_ptr<TFileListModel> lvModel;
    // The names given again once an adding ends, a part at a time.
    std::unique_ptr<TPartedRebuild> NamesRebuild;
    // The list's rows and the counts change once per file while files are listed, run or
    // undone: drawn once per frame.
    std::unique_ptr<TPaintPacer> RowsPacer;
    std::unique_ptr<TPaintPacer> CountsPacer;
    // The worker's latest report, which the status window shows when it is drawn.
    std::string ParsedPath;
    TParseStatus ParsedStatus = TParseStatus::psIdle;
    std::array<TStatusPanel *, 3> StatusPanels{};
    // The control the user was on when the outermost lock of a scan, a run or an undo began.
    QPointer<QWidget> BusyFocus;
    QSize RuledSize;
    int MessageBoxesOpen = 0;
    bool SplittersComposed = false;
};
