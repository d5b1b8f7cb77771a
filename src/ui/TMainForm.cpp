// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TMainForm.h"

#include "base/PhotoExtensions.h"
#include "base/TextCompare.h"
#include "platform/DirectoryScanner.h"
#include "platform/FileOps.h"
#include "ui/FailureTexts.h"
#include "ui/LocalPaths.h"
#include "ui/Fonts.h"
#include "ui/Pictures.h"
#include "ui/PrefixProblemText.h"
#include "ui/TLanguageMenu.h"
#include "ui/TAboutForm.h"
#include "ui/TSelectOptionForm.h"
#include "ui/VersionTexts.h"
#include "ui/WidgetHints.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QKeySequence>
#include <QCloseEvent>
#include <QLockFile>
#include <QPointer>
#include <QRegularExpression>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <exception>

namespace {

constexpr int ListViewWidth = 604;
constexpr int ExifPanelHeight = 337;
constexpr int StatusBarHeight = 19;
constexpr std::array<int, 3> StatusPanelWidths{450, 210, 100};
constexpr int HelpTipIntervalMs = 10000;

// The key is named in the command's hints, and in the context menu also where the desktop's
// theme leaves keys out of context menus.
void SetShortcut(QAction *action, const QKeySequence &key)
{
    // First, so that menus show it; the caption's letter, set when the action was made, stays.
    QList<QKeySequence> keys = action->shortcuts();
    keys.prepend(key);
    action->setShortcuts(keys);
    action->setShortcutVisibleInContextMenu(true);
    const QString hint = TMainForm::tr("%1（%2）", "a command's hint and its key")
                             .arg(action->statusTip(), key.toString(QKeySequence::NativeText));
    action->setToolTip(hint);
    action->setStatusTip(hint);
}

// A command's caption on its tool bar button: the text without its mnemonic, for which the
// button has no room ("添加文件(&F)" shows "添加文件", "Add &Files" shows "Add Files").
QString ButtonCaption(QString text)
{
    static const QRegularExpression mnemonicSuffix(QStringLiteral("\\(&.\\)"));
    return text.remove(mnemonicSuffix).remove(QLatin1Char('&'));
}

} // namespace

TMainForm::TMessageBoxPresenter TMainForm::MessageBoxPresenter;
TMainForm::TTimeShiftPresenter TMainForm::TimeShiftPresenter;
TMainForm::TStopQuestionPresenter TMainForm::StopQuestionPresenter;

TMainForm::TMainForm(QWidget *parent)
    : QMainWindow(parent), WaitingForm(std::make_unique<TWaitingForm>(this)),
      Adder(std::make_unique<TFileAdder>(this, *this, *this, *WaitingForm)), ScanCancelled(Adder->ScanCancelled)
{
    setFont(MappedFont(QStringLiteral("Tahoma"), 11));
    ImageList1 = BuildImageList();
    ComposeCommands();
    ComposeCommandBar();
    ComposeOptions();
    ComposeViews();
    ComposeStatusBar();

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(CoolBar1);
    column->addWidget(Panel2);
    column->addWidget(Splitter1, 1);
    setCentralWidget(central);

    chkVideosClick();

    tmInfo = new QTimer(this);
    tmInfo->setInterval(HelpTipIntervalMs);
    connect(tmInfo, &QTimer::timeout, this, [this] { RunGuarded([this] { tmInfoTimer(); }); });
    tmInfo->start();

    setMinimumSize(MinimumWidth, MinimumHeight);
    resize(ComposedWidth, ComposedHeight);
    if (const QScreen *desktop = screen()) {
        FitToScreen(desktop->availableGeometry());
        // A second copy of the program opens a step down and to the right of the first, so
        // that it is not taken for the same window.
        const int place = ClaimWindowPlace();
        move(desktop->availableGeometry().center() - rect().center() + QPoint(WindowStep, WindowStep) * place);
    }

    // Idle after input: the event loop is about to wait for more.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &TMainForm::ApplicationIdle);

    FormCreate();
}

int TMainForm::ClaimWindowPlace()
{
    // Each copy holds the lock of its place while it runs; a copy that ended (or crashed)
    // leaves its place free again.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    for (int place = 0; place < WindowPlaces && !folder.isEmpty(); ++place) {
        auto lock = std::make_unique<QLockFile>(folder + QStringLiteral("/quillmark-window-%1.lock").arg(place));
        lock->setStaleLockTime(0);
        if (lock->tryLock()) {
            PlaceLock = std::move(lock);
            return place;
        }
    }
    return 0;
}

TMainForm::~TMainForm()
{
    FormDestroy();
}

QString TMainForm::ApplicationTitle()
{
    return tr("批量文件改名");
}

QString TMainForm::GetVersionText()
{
    return VersionLabel();
}

void TMainForm::ComposeCommands()
{
    acRun = MakeAction(tr("开始(&S)"), tr("准备好了，开始改名处理"), piRun, &TMainForm::acRunExecute);
    acJoinFile =
        MakeAction(tr("添加文件(&F)"), tr("添加一个文件到待处理列表中"), piAddFile, &TMainForm::acJoinFileExecute);
    acRemove =
        MakeAction(tr("移除文件(&R)"), tr("从待处理列表中移除选定的文件项"), piRedCross, &TMainForm::acRemoveExecute);
    acJoinDir = MakeAction(tr("添加目录(&D)"), tr("添加目录，目录下面的所有照片和视频文件将被加入处理列表"),
                           piAddFolder, &TMainForm::acJoinDirExecute);
    // The About command has no caption of its own: its button shows only a picture, and its
    // menu entry reads "关于(B)", which is the text given here.
    acAbout = MakeAction(tr("关于(&B)"), tr("关于本程序"), piAbout, &TMainForm::acAboutExecute);
    acExit = MakeAction(tr("关闭(&Q)"), tr("退出本软件"), piExit, &TMainForm::acExitExecute);
    acRemoveAll = MakeAction(tr("移除所有(&A)"), QString(), piRedCross, &TMainForm::acRemoveAllExecute);
    acRefresh = MakeAction(tr("刷新(&E)"), tr("重新生成新文件名称"), piRefresh, &TMainForm::acRefreshExecute);
    // In the context menu only, without a picture.
    acUndo =
        MakeAction(tr("撤销上次改名(&U)"), tr("把上次改名处理过的文件恢复为原来的名称"), -1, &TMainForm::acUndoExecute);
    acTimeShift = MakeAction(tr("时间校正…(&T)"), tr("按相机校正拍摄时间，再生成新文件名称"), piClock,
                             &TMainForm::acTimeShiftExecute);
    // The tool bar's button has room for four characters.
    acTimeShift->setIconText(tr("时间校正"));
    // The commands the tool bar does not carry: the window carries them, so that their keys
    // work wherever the focus is.
    addActions({acUndo, acRemoveAll, acAbout});

    // A key for every command the keyboard cannot reach otherwise, the desktop's usual ones
    // where there are such; the tool bar carries the actions, so each works in the whole window.
    SetShortcut(acJoinFile, QKeySequence(Qt::CTRL | Qt::Key_O));
    SetShortcut(acJoinDir, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    SetShortcut(acRemove, QKeySequence(Qt::Key_Delete));
    SetShortcut(acRefresh, QKeySequence(Qt::Key_F5));
    SetShortcut(acRun, QKeySequence(Qt::CTRL | Qt::Key_Return));
    SetShortcut(acUndo, QKeySequence(Qt::CTRL | Qt::Key_Z));
    SetShortcut(acExit, QKeySequence(Qt::CTRL | Qt::Key_Q));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->addActions({acJoinFile, acJoinDir});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({acRemove, acRemoveAll});
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(acTimeShift);
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({acRun, acUndo});
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(acAbout);
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TMainForm::ActionList1Update);
}

QAction *TMainForm::MakeAction(const QString &caption, const QString &hint, int picture, void (TMainForm::*handler)())
{
    auto *action = new QAction(picture >= 0 ? ImageList1.at(picture) : QIcon(), caption, this);
    // The caption's letter (Alt and the letter) works in the whole window, as the options'
    // letters do: the tool bar's buttons show the caption without it.
    action->setIconText(ButtonCaption(caption));
    action->setShortcut(QKeySequence::mnemonic(caption));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    connect(action, &QAction::triggered, this, [this, action, handler] {
        // The rules are evaluated once more just before a command runs: one found disabled
        // now does nothing.
        ActionList1Update();
        if (action->isEnabled())
            RunGuarded([this, handler] { (this->*handler)(); });
    });
    return action;
}

void TMainForm::ComposeCommandBar()
{
    CoolBar1 = new TCommandBar({{acJoinFile, acJoinDir}, {acRemove, acRefresh, acTimeShift}, {acRun}, {acExit}},
                               acAbout, this);
    ToolBar1 = CoolBar1->ToolBar1;
    pnlInfo = CoolBar1->pnlInfo;
    mmHelp = CoolBar1->mmHelp;
    Bevel1 = CoolBar1->Bevel1;
    SpeedButton1 = CoolBar1->SpeedButton1;
}

void TMainForm::chkVideosClick()
{
    Adder->VideosChanged();
}

bool TMainForm::VideosTaken() const
{
    return chkVideos->isChecked();
}

void TMainForm::ComposeOptions()
{
    Panel2 = new TOptionsBar(this);
    Label1 = Panel2->Label1;
    cbExpress = Panel2->cbExpress;
    Label2 = Panel2->Label2;
    edtPrefix = Panel2->edtPrefix;
    Label3 = Panel2->Label3;
    cbNoneExif = Panel2->cbNoneExif;
    Label4 = Panel2->Label4;
    cbSave = Panel2->cbSave;
    lblFolders = Panel2->lblFolders;
    cbFolders = Panel2->cbFolders;
    lblCompanions = Panel2->lblCompanions;
    cbCompanions = Panel2->cbCompanions;
    chkVideos = Panel2->chkVideos;

    // The lists react to the user's choice only, never to the program setting an item.
    const auto onChoice = [this](QComboBox *box, void (TMainForm::*handler)()) {
        connect(box, &QComboBox::activated, this,
                [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
    };
    onChoice(cbExpress, &TMainForm::cbExpressChange);
    onChoice(cbNoneExif, &TMainForm::cbNoneExifChange);
    onChoice(cbSave, &TMainForm::cbSaveChange);
    onChoice(cbFolders, &TMainForm::cbFoldersChange);
    onChoice(cbCompanions, &TMainForm::cbCompanionsChange);
    connect(chkVideos, &QCheckBox::toggled, this, [this] { RunGuarded([this] { chkVideosClick(); }); });
    connect(edtPrefix, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { edtPrefixChange(); }); });
    connect(edtPrefix, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { edtPrefixReturnPressed(); }); });
    edtPrefix->installEventFilter(this);
}

void TMainForm::ComposeViews()
{
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setChildrenCollapsible(false);

    // The rows come with the work list in FormCreate.
    lv = new TFileListView(Splitter1);
    lv->setAccessibleName(tr("文件列表"));
    Panel1 = new TPreviewPanel(Splitter1);
    Panel1->SetFileListView(lv);
    Splitter2 = Panel1->Splitter2;
    lvExif = Panel1->lvExif;
    pnThumb = Panel1->pnThumb;
    Image1 = Panel1->Image1;

    const QString previewHint = tr("双击则最大化、正常模式切换");
    SetHint(pnThumb, previewHint);
    SetHint(Image1, previewHint);

    connect(lv, &TFileListView::DetailsRequested, this,
            [this](TFileInfo *record) { RunGuarded([this, record] { Panel1->ShowItemDetails(record); }); });
    connect(lv, &TFileListView::CountsChanged, this, [this](const QString &text) {
        // Within a frame already drawn the label keeps its text: laying it out again for every
        // listed photo was a share of the listing's time, and the frame's end sets the latest.
        if (CountsPacer && !CountsPacer->Changed())
            return;
        SetStatusText(1, text);
    });
    connect(Panel1, &TPreviewPanel::StatusText, this, &TMainForm::SetStatusText);

    // The widths and heights handed over by the resize rule go to the list and to the EXIF
    // panel alone: a splitter gives a size difference only to children with a stretch
    // factor, and keeps the others at their current size.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);
}

void TMainForm::ComposeStatusBar()
{
    auto *bar = new QStatusBar(this);
    for (std::size_t i = 0; i < StatusPanels.size(); ++i) {
        StatusPanels[i] = new TStatusPanel(bar);
        StatusPanels[i]->setFixedWidth(StatusPanelWidths[i]);
        bar->addWidget(StatusPanels[i]);
    }
    // A font taller than the usual one (a larger size, another script's) would have its line
    // cut through at the bottom.
    bar->setFixedHeight(std::max(StatusBarHeight, StatusPanels[0]->LineHeight()));
    StatusPanels[2]->setAlignment(Qt::AlignCenter);
    setStatusBar(bar);
}

void TMainForm::FormCreate()
{
    PrefixChanged = false;
    HelpTips = std::make_unique<THelpTips>();
    ProgressForm = std::make_unique<TProgressForm>(this);
    Focus = std::make_unique<TListFocus>(*this, *lv);
    Panel1->Picture = TPicture();
    // The program's name: the long sentence of what it does filled the title bar and the task
    // bar entry; it is one of the help tips.
    setWindowTitle(ApplicationTitle());
    // The program's icon is the application's (main sets it) unless there is none: its eight
    // pictures are decoded each time it is made.
    if (QApplication::windowIcon().isNull())
        setWindowIcon(ProgramIcon());
    SetStatusText(2, GetVersionText());
    // Files dragged from a file manager are taken by the window as a whole.
    setAcceptDrops(true);
    HelpTips->LoadHelpTips();
    mmHelp->setPlainText(HelpTips->Tip(0));
    FileQueue = std::make_unique<TFileQueue>();
    FileOps = std::make_unique<TFileOps>();
    Batch = std::make_unique<TRenameBatch>(*FileOps);
    FileList = &Batch->List();
    FilePathIndex = &Batch->PathIndex();
    ListTold = FileList->AddObserver(this);
    RowsPacer = std::make_unique<TPaintPacer>(lv->viewport());
    CountsPacer = std::make_unique<TPaintPacer>(StatusPanels[1], [this] { SetStatusText(1, lv->CountsText()); });
    lvModel = std::make_unique<TFileListModel>(*FileList);
    NamesRebuild = std::make_unique<TPartedRebuild>(*FileList);
    lvModel->SetImageList(ImageList1);
    lv->SetRows(lvModel.get());
    Panel1->SetFileList(FileList);
    FileList->SetDatePattern(cbExpress->currentText().toStdString());
    TemplateChoice = new TTemplateChoice(
        cbExpress, *FileList, [this](const std::function<void()> &apply) { ApplyNamingSetting(apply); },
        [this]() -> const TFileInfo * {
            return Panel1->ShownItem() ? Panel1->ShownItem() : FileList->Count() > 0 ? FileList->Item(0) : nullptr;
        },
        this);
    // The options, size and folders the last session left, and the language menu.
    Remembered = std::make_unique<TWindowSettings>(*this);
    Remembered->Restore();
    PopupMenu1->addSeparator();
    PopupMenu1->addMenu(Remembered->MakeLanguageMenu(PopupMenu1));
    UiThreadCaller = std::make_unique<TQtUiThreadCaller>();
    ParseThread = std::make_unique<TParseFileThread>(*FileQueue, *Batch, *UiThreadCaller);
    ParseTold = ParseThread->AddObserver(this);
    ParseThread->start();
    Runner = std::make_unique<TRunController>(*Batch, *this, *this, *ProgressForm, *UiThreadCaller);
    Runner->LoadJournal();
    ActionList1Update();
}

void TMainForm::FormDestroy()
{
    ParseThread->SetActive(false);
    // Waits for the thread while still running the calls it makes to this thread, so a
    // worker blocked in the hand-over of its finished files can reach its stop check.
    ParseThread.reset();
    FileQueue.reset();
    NamesRebuild.reset();
    // The rows go before the records they point at: the list tells of every record it
    // releases, and nothing may draw or look up a row whose record is gone.
    lv->SetRows(nullptr);
    Panel1->SetFileList(nullptr);
    lvModel.reset();
    FileList = nullptr;
    FilePathIndex = nullptr;
    Runner.reset();
    Batch.reset();
    FileOps.reset();
    HelpTips.reset();
    Panel1->Picture = TPicture();
    ProgressForm.reset();
    UiThreadCaller.reset();
}

void TMainForm::ActionList1Update()
{
    // While a run, an undo or a scan goes on, the rules keep its lock and the remove commands
    // off, however often the idle time or the context menu evaluates them.
    const bool idle = Busy == 0;
    const bool hasRecords = idle && FileList && FileList->Count() > 0;
    const bool hasSelection = idle && lv->selectionModel() && lv->selectionModel()->hasSelection();
    const bool canUndo = idle && Batch && Batch->CanUndo();
    Focus->ChangeEnabling([&] {
        acRun->setEnabled(hasRecords);
        acRemoveAll->setEnabled(hasRecords);
        acRefresh->setEnabled(hasRecords);
        acTimeShift->setEnabled(hasRecords);
        acRemove->setEnabled(hasSelection);
        cbExpress->setEnabled(hasRecords);
        edtPrefix->setEnabled(hasRecords);
        cbNoneExif->setEnabled(hasRecords);
        cbSave->setEnabled(hasRecords);
        cbFolders->setEnabled(hasRecords);
        cbCompanions->setEnabled(hasRecords);
        acUndo->setEnabled(canUndo);
    });
}

void TMainForm::ApplicationIdle()
{
    if (MessageBoxesOpen == 0)
        ActionList1Update();
}

void TMainForm::SetControlsEnabled(bool enabled)
{
    // Moving the focus off the prefix box applies a pending prefix, with its own lock and
    // unlock, before anything is disabled here: the lock taken next then holds for the whole
    // locked operation.
    if (!enabled && edtPrefix->hasFocus())
        setFocus(Qt::OtherFocusReason);
    Focus->ChangeEnabling([this, enabled] {
        acJoinFile->setEnabled(enabled);
        acRefresh->setEnabled(enabled);
        acJoinDir->setEnabled(enabled);
        acRemove->setEnabled(enabled);
        acRun->setEnabled(enabled);
        acTimeShift->setEnabled(enabled);
        // A modal box opened during a run would hold the run until it closed.
        acAbout->setEnabled(enabled);
        cbExpress->setEnabled(enabled);
        edtPrefix->setEnabled(enabled);
        cbNoneExif->setEnabled(enabled);
        cbSave->setEnabled(enabled);
        cbFolders->setEnabled(enabled);
        cbCompanions->setEnabled(enabled);
    });
}

int TMainForm::ShowMessageBox(const QString &text, QMessageBox::Icon icon)
{
    if (CloseWhenIdle)
        return QMessageBox::Ok;
    if (MessageBoxPresenter)
        return MessageBoxPresenter(text, icon);
    QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok, this);
    box.setWindowModality(Qt::ApplicationModal);
    ++MessageBoxesOpen;
    const int button = box.exec();
    --MessageBoxesOpen;
    return button;
}

void TMainForm::RunGuarded(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &error) {
        ShowMessageBox(QString::fromUtf8(error.what()), QMessageBox::Critical);
    } catch (...) {
        ShowMessageBox(tr("发生了未知错误。"), QMessageBox::Critical);
    }
}

void TMainForm::SetStatusText(int panel, const QString &text)
{
    StatusPanels.at(static_cast<std::size_t>(panel))->SetFullText(text);
}

QString TMainForm::StatusText(int panel) const
{
    return StatusPanels.at(static_cast<std::size_t>(panel))->FullText();
}

int TMainForm::StatusPanelWidth(int panel) const
{
    return StatusPanels.at(static_cast<std::size_t>(panel))->width();
}

void TMainForm::FormCanResize(int newWidth, int newHeight)
{
    if (!RuledSize.isValid()) {
        // The first size the window takes is its composed one; the rule applies to every
        // change after it.
        RuledSize = QSize(newWidth, newHeight);
        return;
    }
    const int dw = newWidth - RuledSize.width();
    RuledSize = QSize(newWidth, newHeight);
    // lv, pnlInfo and lvExif take dw and dh through their layouts' stretch; status panel 0
    // has a fixed width of its own.
    QLabel *panel0 = StatusPanels[0];
    panel0->setFixedWidth(std::max(0, panel0->minimumWidth() + dw));
}

void TMainForm::FitToScreen(const QRect &room)
{
    // The frame is known once the window manager has framed the window, and zero before.
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize space = room.size() - frame;
    const QSize least = QSize(MinimumWidth, MinimumHeight).boundedTo(space);
    setMinimumSize(least);
    // Only a screen too small for the usual minimum cuts the window down, to the whole room.
    if (least != QSize(MinimumWidth, MinimumHeight))
        resize(size().boundedTo(space));
}

void TMainForm::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // The window manager moves the window when it puts its frame around it, which is when the
    // frame's size becomes known; a move to another screen comes the same way.
    if (const QScreen *desktop = screen(); desktop && isVisible())
        FitToScreen(desktop->availableGeometry());
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    RunGuarded([this, event] { FormCanResize(event->size().width(), event->size().height()); });
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The window may open on another screen than the one it was made for.
    if (const QScreen *desktop = screen())
        FitToScreen(desktop->availableGeometry());
    // The splitters know their own size only once the window is laid out for its first show.
    if (!SplittersComposed) {
        SplittersComposed = true;
        if (!Remembered->RestoreSplitters()) {
            Splitter1->setSizes({ListViewWidth, Splitter1->width() - ListViewWidth - Splitter1->handleWidth()});
            Splitter2->setSizes({ExifPanelHeight, Splitter2->height() - ExifPanelHeight - Splitter2->handleWidth()});
        }
        // Noted once the show's own moves and resizes (the frame, the screen's fit) are done.
        QTimer::singleShot(0, this, [this] { Remembered->NoteShownLayout(); });
    }
}

bool TMainForm::event(QEvent *event)
{
    // The hint of the control under the pointer goes into panel 0 (the status bar's own
    // message area would cover all three panels).
    if (event->type() == QEvent::StatusTip) {
        SetStatusText(0, static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // Files dragged over the prefix box are for the window, which adds them; the box would take
    // their paths as its text. Left unaccepted, the drag goes on up to the window.
    const bool dragging =
        event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop;
    if (watched == edtPrefix && dragging && static_cast<QDropEvent *>(event)->mimeData()->hasUrls()) {
        event->ignore();
        return true;
    }
    if (watched == edtPrefix && event->type() == QEvent::FocusOut) {
        // Only a move to another control of the window counts as leaving the box; the window
        // losing the activation (a message box, another program) or a menu opening does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            RunGuarded([this] { edtPrefixExit(); });
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::contextMenuEvent(QContextMenuEvent *event)
{
    PopupMenu1->exec(event->globalPos());
}

void TMainForm::FileParsed(const std::string &path, TParseStatus status)
{
    RunGuarded([this, &path, status] {
        if (status == TParseStatus::psIdle) {
            // Repeats listed out of shooting order were numbered in list order as they came;
            // once the adding ends, the list shows the counters the run will give, rebuilt a
            // part at a time so that a long list does not stop the window.
            if (FileList->NumberedSinceRebuild())
                NamesRebuild->Start();
            WaitingForm->hide();
            RowsPacer->Flush();
            CountsPacer->Flush();
            return;
        }
        // The texts are made from the latest report when they are drawn, not for every file.
        ParsedPath.assign(path);
        ParsedStatus = status;
        WaitingForm->show();
        WaitingForm->ShowStatus(
            [this](QString &caption, QString &content) {
                const QString word = ParsedStatus == TParseStatus::psDone    ? tr("完成")
                                     : ParsedStatus == TParseStatus::psError ? tr("错误")
                                                                             : tr("忽略");
                caption = tr("正在分析文件信息，请稍候...");
                content = QString::fromStdString(ParsedPath) + QStringLiteral("---->") + word;
            },
            [this] { CancelParsing(); });
    });
}

void TMainForm::CancelParsing()
{
    ParseThread->SetActive(false);
}

void TMainForm::ItemChanged(TFileInfo *record, TListChange change)
{
    // Rows appended below the view's bottom are not drawn: holding the list's frames for them
    // only drew the whole list again at each frame's end while 100,000 photos were listed.
    if (change == TListChange::lcAdded && RowsPacer && lv->AppendedRowsInSight())
        RowsPacer->Changed();
    if (lvModel)
        lvModel->ItemChanged(record, change);
}

void TMainForm::AddingBegins(std::size_t count)
{
    if (lvModel)
        lvModel->AddingBegins(count);
}

void TMainForm::AddingEnded()
{
    if (lvModel)
        lvModel->AddingEnded();
}

void TMainForm::SetBusy(bool busy)
{
    // The keyboard goes back to the control the user was on once the outermost lock ends.
    if (busy) {
        if (Busy == 0)
            BusyFocus = Focus->Remember();
        SetControlsEnabled(false);
        ++Busy;
        return;
    }
    --Busy;
    SetControlsEnabled(true);
    if (Busy == 0)
        Focus->Restore(BusyFocus);
    if (Busy == 0 && CloseWhenIdle)
        QTimer::singleShot(0, this, &QWidget::close);
}

void TMainForm::acRunExecute()
{
    Runner->Run();
}

void TMainForm::acUndoExecute()
{
    Runner->Undo();
}

// A run or an undo changes each row once, and the view draws only the rows in sight: the rows
// are drawn as they change, which is a few dozen times per run however long the list, where
// drawing the whole list once per frame cost as much as a tenth of the renames.
void TMainForm::StepDone(const TFileInfo *record, TStepOutcome outcome)
{
    lvModel->UpdateRow(record, outcome);
}

void TMainForm::RecordRestored(const TFileInfo *record)
{
    if (record)
        lvModel->RestoreRow(record);
}

void TMainForm::RunEnded()
{
    // Drawn at the next turn of events, not now: a frame held to the end was drawn by the
    // flush already, and the other rows' changes are marked for the next paint; a second
    // synchronous paint of the list only made the end of a long run the window's longest stop.
    RowsPacer->Flush();
    lv->viewport()->update();
    // The shown photo's companions have new names, or their old ones back.
    Panel1->RefreshExifInfo();
}

void TMainForm::acJoinFileExecute()
{
    Adder->JoinFiles();
}

void TMainForm::acRemoveExecute()
{
    lv->acRemoveExecute();
}

void TMainForm::acJoinDirExecute()
{
    Adder->JoinDir();
}

void TMainForm::FolderAdded()
{
    lv->UpdateCounts();
}

void TMainForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent *event)
{
    // An item that is not a local file (a web address) has no path and is counted as ignored.
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        paths.append(url.toLocalFile());
    event->acceptProposedAction();
    RunGuarded([this, &paths] { WMDropFiles(paths); });
}

void TMainForm::QueueFiles(std::vector<std::string> paths)
{
    // Nothing to add leaves the worker as it is (switched off after a cancel).
    if (paths.empty())
        return;
    ParseThread->SetActive(true);
    FileQueue->Push(std::move(paths));
}

void TMainForm::ApplyNamingSetting(const std::function<void()> &apply)
{
    // Disabling the control that has the focus sends the focus on into the list; it comes back
    // after the rebuild, so that the keyboard stays on the option just changed.
    const QPointer<QWidget> focused = Focus->Remember();
    SetControlsEnabled(false);
    const auto unlock = qScopeGuard([this, focused] {
        SetControlsEnabled(true);
        Focus->Restore(focused);
    });
    if (apply)
        apply();
    FileList->RebuildNames();
    // The EXIF panel says where the shown record's date comes from, which the setting may
    // have changed.
    Panel1->RefreshExifInfo();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (Busy == 0) {
        RunGuarded([this] { Remembered->Store(); });
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
    const auto stop = [this] {
        CloseWhenIdle = true;
        Runner->Cancel();
        Adder->CancelScan();
    };
    if (StopQuestionPresenter) {
        if (StopQuestionPresenter())
            stop();
        return;
    }
    if (StopQuestion) {
        StopQuestion->raise();
        return;
    }
    // Opened without a loop of its own: the run goes on until the answer comes.
    StopQuestion = new QMessageBox(QMessageBox::Question, ApplicationTitle(),
                                   tr("正在处理文件，要停止并退出吗？已经处理的文件可以在下次启动后撤销。"),
                                   QMessageBox::Yes | QMessageBox::No, this);
    StopQuestion->setDefaultButton(QMessageBox::No);
    StopQuestion->setAttribute(Qt::WA_DeleteOnClose);
    connect(StopQuestion, &QMessageBox::finished, this, [this, stop](int answer) {
        // The work may have ended while the question waited: then the window just closes.
        if (answer == QMessageBox::Yes && Busy > 0)
            stop();
        else if (answer == QMessageBox::Yes)
            close();
    });
    StopQuestion->open();
}

void TMainForm::acAboutExecute()
{
    TAboutForm box(this);
    box.exec();
}

void TMainForm::acExitExecute()
{
    close();
}

void TMainForm::acRemoveAllExecute()
{
    lv->acRemoveAllExecute();
    // The files stay where the run put them; the way back is given up with the records.
    Batch->ForgetJournal(true);
}

void TMainForm::acRefreshExecute()
{
    ApplyNamingSetting({});
}

void TMainForm::cbExpressChange()
{
    if (TemplateChoice->Choose(cbExpress->currentIndex()))
        return;
    const bool noPattern = cbExpress->currentIndex() == TOptionsBar::NoPatternItem;
    // The item texts are the patterns themselves, except "<无>": no pattern at all.
    const std::string pattern = noPattern ? std::string() : cbExpress->currentText().toStdString();
    if (noPattern)
        ShowMessageBox(tr("你选择不按照日期方式，为了有一个正常的文件名称，已经默认设置了文件“前缀”"),
                       QMessageBox::Information);
    // The filled-in prefix, or the user's own coming back: applied now, so the rebuild below
    // uses it.
    if (Panel2->SwapPrefixForPattern()) {
        FileList->SetPrefix(edtPrefix->text().toStdString());
        PrefixChanged = false;
    }
    ApplyNamingSetting([this, &pattern] { FileList->SetDatePattern(pattern); });
}

void TMainForm::edtPrefixChange()
{
    PrefixChanged = true;
}

void TMainForm::edtPrefixReturnPressed()
{
    // Leaving the box is what applies a typed prefix, with its lock: Enter leaves it for that
    // moment and comes back. The direct call applies it where the focus change does not reach
    // the box's exit (an inactive window); after an apply it does nothing.
    setFocus(Qt::OtherFocusReason);
    edtPrefixExit();
    edtPrefix->setFocus(Qt::OtherFocusReason);
}

void TMainForm::edtPrefixExit()
{
    if (!PrefixChanged)
        return;
    // Cleared also when the apply fails: the next exit does not try the same text again.
    const auto applied = qScopeGuard([this] { PrefixChanged = false; });
    const std::string prefix = edtPrefix->text().toStdString();
    // A prefix that no name should hold is refused before any name is built from it: the box
    // returns to the prefix in force.
    if (const TPrefixProblem problem = CheckPrefix(prefix); !problem.Ok()) {
        edtPrefix->setText(QString::fromStdString(FileList->GetPrefix()));
        ShowMessageBox(PrefixProblemText(problem), QMessageBox::Warning);
        return;
    }
    ApplyNamingSetting([this, &prefix] { FileList->SetPrefix(prefix); });
}

void TMainForm::cbNoneExifChange()
{
    // The items stand in the order of the choice's values.
    ApplyNamingSetting([this] { FileList->SetNoExifChoice(static_cast<TNoExifChoice>(cbNoneExif->currentIndex())); });
}

void TMainForm::acTimeShiftExecute()
{
    // The photo the shift can be computed from: the first selected one, if it has a shooting date.
    const std::vector<int> selected = lv->SelectedRows();
    const TFileInfo *reference = selected.empty() ? nullptr : lvModel->Record(selected.front());
    if (reference && !reference->HasExifDate)
        reference = nullptr;
    TTimeShiftForm form(*FileList, reference, this);
    const bool accepted = TimeShiftPresenter ? TimeShiftPresenter(form) : form.exec() == QDialog::Accepted;
    if (accepted)
        ApplyNamingSetting([this, &form] { FileList->SetTimeShifts(form.Shifts()); });
}

void TMainForm::cbSaveChange()
{
    if (cbSave->currentIndex() != TOptionsBar::OtherFolderItem) {
        FileList->SetSaveDir(std::string());
        SetStatusText(1, tr("保存位置：文件原目录"));
        ShowMessageBox(tr("已经设置保存路径为：<文件原目录>"), QMessageBox::Information);
        return;
    }
    // A cancel leaves the list showing "另存到其他目录" over the former folder, and says nothing.
    QString chosen;
    if (!BrowseForFolder(tr("请选择保存目录"), chosen, this))
        return;
    const std::string folder = TDirectoryScanner::FolderText(LocalPath(chosen));
    // The rows show where each file will go, so they are made again only for a new folder.
    if (folder != FileList->GetSaveDir()) {
        FileList->SetSaveDir(folder);
        lv->RebuildPendingRows();
    }
    SetStatusText(1, tr("保存位置：") + DisplayPath(folder));
    ShowMessageBox(tr("已经设置保存路径：<%1>").arg(DisplayPath(folder)), QMessageBox::Information);
}

TFolderPattern TMainForm::ChosenFolderPattern() const
{
    TFolderPattern pattern;
    TFolderPattern::Parse(cbFolders->currentData().toString().toStdString(), pattern);
    return pattern;
}

void TMainForm::cbFoldersChange()
{
    ApplyNamingSetting([this] { FileList->SetFolderPattern(ChosenFolderPattern()); });
}

void TMainForm::cbCompanionsChange()
{
    // Regrouping adds and removes rows: the rows and the preview follow the list's notices.
    ApplyNamingSetting(
        [this] { Batch->SetCompanions(cbCompanions->currentIndex() != TOptionsBar::CompanionsAloneItem); });
}

void TMainForm::tmInfoTimer()
{
    mmHelp->setPlainText(HelpTips->Tip(HelpTips->DrawIndex()));
}
