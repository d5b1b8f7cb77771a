// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TMainForm.h"

#include "base/PhotoExtensions.h"
#include "base/TextCompare.h"
#include "base/Version.h"
#include "platform/DirectoryScanner.h"
#include "platform/FileOps.h"
#include "ui/FailureTexts.h"
#include "ui/Fonts.h"
#include "ui/Pictures.h"
#include "ui/PrefixProblemText.h"
#include "ui/TAboutForm.h"
#include "ui/TSelectOptionForm.h"
#include "ui/WidgetHints.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QKeySequence>
#include <QPointer>
#include <QApplication>
#include <QCheckBox>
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

const QString WindowCaption =
    QStringLiteral("本软件是根据Jpeg文件中的Exif信息里面的拍照日期，根据设定的命名规则，进行照片文件名的批量转换。");

constexpr int ListViewWidth = 604;
constexpr int ExifPanelHeight = 337;
constexpr int StatusBarHeight = 19;
constexpr std::array<int, 3> StatusPanelWidths{450, 210, 100};
constexpr int HelpTipIntervalMs = 10000;

// Paths go to the core as the file system's bytes, and come back for display the same way.
std::string LocalPath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString DisplayPath(const std::string &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// A drop takes the photo extensions but ".jpe", and the video extensions when videos are
// taken, in any letter case, judged by the last extension of the item's name; a folder is
// judged by its name the same way.
bool IsDroppable(const std::string &path, bool videos)
{
    const std::string_view extension = ExtensionOf(path);
    return IsMediaExtension(extension, videos) && !SameTextBlind(extension, ".jpe");
}

// A file dialog pattern that matches ext in any letter case ("*.[jJ][pP][gG]"): file names are
// case-sensitive here, and so is the dialog's filter on some platforms.
QString CaseBlindPattern(const std::string &ext)
{
    QString pattern = QStringLiteral("*.");
    for (const char c : ext.substr(1)) {
        const QChar letter = QChar::fromLatin1(c);
        pattern +=
            letter.isLetter() ? QStringLiteral("[%1%2]").arg(letter.toLower()).arg(letter.toUpper()) : QString(letter);
    }
    return pattern;
}

QString DialogFilter(const QString &title, const std::vector<std::string> &extensions)
{
    QStringList patterns;
    for (const std::string &ext : extensions)
        patterns << CaseBlindPattern(ext);
    return QStringLiteral("%1 (%2)").arg(title, patterns.join(QLatin1Char(' ')));
}

// The key is named in the command's hints, and in the context menu also where the desktop's
// theme leaves keys out of context menus.
void SetShortcut(QAction *action, const QKeySequence &key)
{
    action->setShortcut(key);
    action->setShortcutVisibleInContextMenu(true);
    const QString hint =
        action->statusTip() + QStringLiteral("（") + key.toString(QKeySequence::NativeText) + QStringLiteral("）");
    action->setToolTip(hint);
    action->setStatusTip(hint);
}

} // namespace

TMainForm::TMessageBoxPresenter TMainForm::MessageBoxPresenter;
TMainForm::TOpenFilesPresenter TMainForm::OpenFilesPresenter;
TMainForm::TFolderPresenter TMainForm::FolderPresenter;
TMainForm::TSubdirsPresenter TMainForm::SubdirsPresenter;
TMainForm::TTimeShiftPresenter TMainForm::TimeShiftPresenter;

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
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

    dlgOpenFile = new QFileDialog(this);
    dlgOpenFile->setFileMode(QFileDialog::ExistingFiles);
    // The patterns spell out both cases of every letter, so "IMG_1.JPG" and "a.Heic" show.
    chkVideosClick();
    dlgOpenFile->setOption(QFileDialog::HideNameFilterDetails);
    dlgOpenFile->setSizeGripEnabled(true);

    tmInfo = new QTimer(this);
    tmInfo->setInterval(HelpTipIntervalMs);
    connect(tmInfo, &QTimer::timeout, this, [this] { RunGuarded([this] { tmInfoTimer(); }); });
    tmInfo->start();

    setMinimumSize(MinimumWidth, MinimumHeight);
    resize(ComposedWidth, ComposedHeight);
    if (const QScreen *desktop = screen()) {
        FitToScreen(desktop->availableGeometry());
        move(desktop->availableGeometry().center() - rect().center());
    }

    // Idle after input: the event loop is about to wait for more.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &TMainForm::ApplicationIdle);

    FormCreate();
}

TMainForm::~TMainForm()
{
    FormDestroy();
}

QString TMainForm::ApplicationTitle()
{
    return QStringLiteral("批量文件改名");
}

std::string TMainForm::JournalPath()
{
    const char *state = std::getenv("XDG_STATE_HOME");
    const char *home = std::getenv("HOME");
    std::string folder =
        state && state[0] == '/' ? std::string(state) : std::string(home ? home : "") + "/.local/state";
    return folder + "/quillmark/last-run.journal";
}

QString TMainForm::GetVersionText()
{
    return QString::fromStdString(VersionText());
}

void TMainForm::ComposeCommands()
{
    acRun =
        MakeAction(QStringLiteral("开始"), QStringLiteral("准备好了，开始改名处理"), piRun, &TMainForm::acRunExecute);
    acJoinFile = MakeAction(QStringLiteral("添加文件"), QStringLiteral("添加一个文件到待处理列表中"), piAddFile,
                            &TMainForm::acJoinFileExecute);
    acRemove = MakeAction(QStringLiteral("移除文件"), QStringLiteral("从待处理列表中移除选定的文件项"), piRedCross,
                          &TMainForm::acRemoveExecute);
    acJoinDir =
        MakeAction(QStringLiteral("添加目录"), QStringLiteral("添加目录，目录下面的所有JPG文件将被加入处理列表"),
                   piAddFolder, &TMainForm::acJoinDirExecute);
    // The About command has no caption of its own: its button shows only a picture, and its
    // menu entry reads "关于", which is the text given here.
    acAbout = MakeAction(QStringLiteral("关于"), QStringLiteral("关于本程序"), piAbout, &TMainForm::acAboutExecute);
    acExit = MakeAction(QStringLiteral("关闭"), QStringLiteral("退出本软件"), piExit, &TMainForm::acExitExecute);
    acRemoveAll = MakeAction(QStringLiteral("移除所有"), QString(), piRedCross, &TMainForm::acRemoveAllExecute);
    acRefresh = MakeAction(QStringLiteral("刷新"), QStringLiteral("重新生成新文件名称"), piRefresh,
                           &TMainForm::acRefreshExecute);
    // In the context menu only, without a picture; the window carries it too, so that its
    // shortcut works wherever the focus is.
    acUndo = MakeAction(QStringLiteral("撤销上次改名"), QStringLiteral("把上次改名处理过的文件恢复为原来的名称"), -1,
                        &TMainForm::acUndoExecute);
    addAction(acUndo);
    acTimeShift = MakeAction(QStringLiteral("时间校正…"), QStringLiteral("按相机校正拍摄时间，再生成新文件名称"),
                             piClock, &TMainForm::acTimeShiftExecute);
    // The tool bar's button has room for four characters.
    acTimeShift->setIconText(QStringLiteral("时间校正"));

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
    // The dialog offers what the folder scan takes: with videos, their filters first.
    const bool videos = chkVideos->isChecked();
    QStringList filters{
        DialogFilter(videos ? QStringLiteral("照片和视频文件") : QStringLiteral("照片文件"), MediaExtensions(videos)),
        DialogFilter(QStringLiteral("JPEG 文件"), JpegExtensions()),
        DialogFilter(QStringLiteral("RAW 文件"), ExtensionsOf(TExtensionFamily::efRaw)),
        DialogFilter(QStringLiteral("HEIF 文件"), ExtensionsOf(TExtensionFamily::efHeif))};
    if (videos)
        filters << DialogFilter(QStringLiteral("视频文件"), ExtensionsOf(TExtensionFamily::efVideo));
    dlgOpenFile->setNameFilters(filters);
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
    lv->setAccessibleName(QStringLiteral("文件列表"));
    Panel1 = new TPreviewPanel(Splitter1);
    Panel1->SetFileListView(lv);
    Splitter2 = Panel1->Splitter2;
    lvExif = Panel1->lvExif;
    pnThumb = Panel1->pnThumb;
    Image1 = Panel1->Image1;

    const QString previewHint = QStringLiteral("双击则最大化、正常模式切换");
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
    connect(Panel1, &TPreviewPanel::LoadFailed, this,
            [this](const QString &message) { ShowMessageBox(message, QMessageBox::Critical); });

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
    bar->setFixedHeight(StatusBarHeight);
    for (std::size_t i = 0; i < StatusPanels.size(); ++i) {
        StatusPanels[i] = new QLabel(bar);
        StatusPanels[i]->setFixedWidth(StatusPanelWidths[i]);
        StatusPanels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        StatusPanels[i]->setContentsMargins(2, 0, 2, 0);
        bar->addWidget(StatusPanels[i]);
    }
    StatusPanels[2]->setAlignment(Qt::AlignCenter);
    setStatusBar(bar);
}

void TMainForm::FormCreate()
{
    PrefixChanged = false;
    HelpTips = std::make_unique<THelpTips>();
    ProgressForm = std::make_unique<TProgressForm>(this);
    WaitingForm = std::make_unique<TWaitingForm>(this);
    Panel1->Picture = TPicture();
    setWindowTitle(WindowCaption);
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
    FileList->AddObserver(this);
    RowsPacer = std::make_unique<TPaintPacer>(lv->viewport());
    CountsPacer = std::make_unique<TPaintPacer>(StatusPanels[1], [this] { SetStatusText(1, lv->CountsText()); });
    lvModel = new TFileListModel(*FileList, this);
    lvModel->SetImageList(ImageList1);
    lv->SetRows(lvModel);
    Panel1->SetFileList(FileList);
    FileList->SetDatePattern(cbExpress->currentText().toStdString());
    UiThreadCaller = std::make_unique<TQtUiThreadCaller>();
    ParseThread = std::make_unique<TParseFileThread>(*FileQueue, *Batch, *UiThreadCaller);
    ParseThread->AddObserver(this);
    ParseThread->start();
    // The last run's journal, if a former session left one with steps not undone: the undo
    // works on the files alone, whatever the list holds.
    int damagedLine = 0;
    Batch->LoadJournal(JournalPath(), damagedLine);
    ActionList1Update();
}

void TMainForm::FormDestroy()
{
    ParseThread->SetActive(false);
    // Waits for the thread while still running the calls it makes to this thread, so a
    // worker blocked in the hand-over of its finished files can reach its stop check.
    ParseThread.reset();
    FileQueue.reset();
    // The rows go before the records they point at: the list tells of every record it
    // releases, and nothing may draw or look up a row whose record is gone.
    lv->SetRows(nullptr);
    Panel1->SetFileList(nullptr);
    delete lvModel;
    lvModel = nullptr;
    FileList = nullptr;
    FilePathIndex = nullptr;
    Batch.reset();
    FileOps.reset();
    HelpTips.reset();
    Panel1->Picture = TPicture();
    ProgressForm.reset();
    WaitingForm.reset();
    UiThreadCaller.reset();
}

void TMainForm::ActionList1Update()
{
    // While a run, an undo or a scan goes on, the rules keep its lock and the remove commands
    // off, however often the idle time or the context menu evaluates them.
    const bool idle = Busy == 0;
    const bool hasRecords = idle && FileList && FileList->Count() > 0;
    const bool hasSelection = idle && lv->selectionModel() && lv->selectionModel()->hasSelection();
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
    acUndo->setEnabled(idle && Batch && Batch->CanUndo());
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
    acJoinFile->setEnabled(enabled);
    acRefresh->setEnabled(enabled);
    acJoinDir->setEnabled(enabled);
    acRemove->setEnabled(enabled);
    acRun->setEnabled(enabled);
    acTimeShift->setEnabled(enabled);
    cbExpress->setEnabled(enabled);
    edtPrefix->setEnabled(enabled);
    cbNoneExif->setEnabled(enabled);
    cbSave->setEnabled(enabled);
    cbFolders->setEnabled(enabled);
    cbCompanions->setEnabled(enabled);
}

int TMainForm::ShowMessageBox(const QString &text, QMessageBox::Icon icon)
{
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
        ShowMessageBox(QStringLiteral("发生了未知错误。"), QMessageBox::Critical);
    }
}

void TMainForm::SetStatusText(int panel, const QString &text)
{
    StatusPanels.at(static_cast<std::size_t>(panel))->setText(text);
}

QString TMainForm::StatusText(int panel) const
{
    return StatusPanels.at(static_cast<std::size_t>(panel))->text();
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
        Splitter1->setSizes({ListViewWidth, Splitter1->width() - ListViewWidth - Splitter1->handleWidth()});
        Splitter2->setSizes({ExifPanelHeight, Splitter2->height() - ExifPanelHeight - Splitter2->handleWidth()});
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
            WaitingForm->hide();
            RowsPacer->Flush();
            CountsPacer->Flush();
            return;
        }
        const QString word = status == TParseStatus::psDone    ? QStringLiteral("完成")
                             : status == TParseStatus::psError ? QStringLiteral("错误")
                                                               : QStringLiteral("忽略");
        WaitingForm->show();
        WaitingForm->ShowStatus(QStringLiteral("正在分析文件信息，请稍候..."),
                                QString::fromStdString(path) + QStringLiteral("---->") + word,
                                [this] { CancelParsing(); });
    });
}

void TMainForm::CancelParsing()
{
    ParseThread->SetActive(false);
}

void TMainForm::ItemChanged(TFileInfo *record, TListChange change)
{
    if (change == TListChange::lcRemoved)
        Panel1->ForgetRecord(record);
    if (change == TListChange::lcAdded && RowsPacer)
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

void TMainForm::CancelRun()
{
    RunCancelled = true;
}

QScopeGuard<std::function<void()>> TMainForm::LockWhileBusy(std::function<void()> after)
{
    SetControlsEnabled(false);
    ++Busy;
    return QScopeGuard<std::function<void()>>([this, after = std::move(after)] {
        --Busy;
        SetControlsEnabled(true);
        after();
    });
}

namespace {

// Records planned between two looks at the clock: well under a millisecond's work.
constexpr std::size_t PlanPart = 256;

} // namespace

std::function<void()> TMainForm::PacedEvents()
{
    // The events posted to the UI thread (a cancel pressed through a queued call, the worker's
    // hand-overs) at every file, and a full turn (input, paint, timers) at least every
    // EventsMs, with the latest position handed to the progress dialog first. A full turn at
    // every file cost more than the rename itself; a cancel by mouse or key is seen within a
    // turn.
    return [this, since = QElapsedTimer()]() mutable {
        if (since.isValid() && since.elapsed() < EventsMs) {
            QCoreApplication::sendPostedEvents();
            return;
        }
        ShowPendingProgress();
        QCoreApplication::processEvents();
        since.start();
    };
}

void TMainForm::ReportProgress(const QString &caption, std::string_view name, int position, int total)
{
    ProgressCaption = caption;
    ProgressName.assign(name);
    ProgressPosition = position;
    ProgressTotal = total;
    ProgressPending = true;
    if (ProgressForm->isHidden() || position == total)
        ShowPendingProgress();
}

void TMainForm::ShowPendingProgress()
{
    if (!ProgressPending)
        return;
    ProgressPending = false;
    ProgressForm->ShowProgress(ProgressCaption + DisplayPath(ProgressName), ProgressTotal, ProgressPosition,
                               [this] { CancelRun(); });
}

bool TMainForm::MakePlan(TPlanMaker &maker)
{
    QElapsedTimer part;
    part.start();
    bool shown = false;
    while (!maker.GiveNames(PlanPart)) {
        if (RunCancelled && maker.CanStop())
            return false;
        if (part.elapsed() < EventsMs)
            continue;
        // A plan longer than a part (a long list) shows the progress dialog, whose cancel
        // stops it: names half given are given in full first.
        if (!shown) {
            shown = true;
            ProgressForm->ShowProgress(QStringLiteral("正在准备改名，请稍候......"), FileList->Count(), 0,
                                       [this] { CancelRun(); });
        }
        QCoreApplication::processEvents();
        part.restart();
    }
    return !RunCancelled;
}

void TMainForm::acRunExecute()
{
    RunCancelled = false;
    TRunResult result;
    {
        // Every row drawn in the colour of its record's new status once the run ends.
        const auto unlock = LockWhileBusy([this] {
            RowsPacer->Flush();
            lv->viewport()->repaint();
            // The shown photo's companions have new names, or their old ones back.
            Panel1->RefreshExifInfo();
        });
        // No record may be listed, and no name given, while the plan is made and run: a name
        // taken back by a photo listed meanwhile would rename a record whose step still goes
        // to the old name, and leave it describing a file that is not there. The worker's
        // hand-overs wait until the run ends.
        UiThreadCaller->Hold();
        const auto release = qScopeGuard([this] { UiThreadCaller->Release(); });
        // The steps themselves are made a batch at a time as the run reaches them.
        TPlanMaker maker = Batch->StartPlan();
        if (!MakePlan(maker)) {
            // Stopped before any file moved: the last run's journal stays, to be undone.
            ProgressForm->hide();
            result.Total = FileList->Count();
            result.Cancelled = true;
        } else {
            // The journal in the user's state folder lets the run be undone after a restart
            // or a crash; where it cannot be kept, the run is still undone from memory until
            // the end.
            const std::string journal = JournalPath();
            QDir().mkpath(QFileInfo(DisplayPath(journal)).path());
            Batch->StartJournal(journal, true);
            result = Batch->Perform(
                maker, {PacedEvents(), [this] { return RunCancelled; },
                        [this](const TPlanStep &step, const TStepResult &stepResult, int position, int total) {
                            RowsPacer->Changed();
                            lvModel->UpdateRow(step.Record, stepResult.Outcome);
                            ReportProgress(QStringLiteral("正在转换保存文件，请稍候......"),
                                           step.Record->NewNameInFolder(), position, total);
                        }});
        }
    }
    QString summary = QStringLiteral("操作已经完成，一共是%1个，其中成功%2个，忽略%3个，失败%4个。")
                          .arg(result.Total)
                          .arg(result.Succeeded)
                          .arg(result.Ignored)
                          .arg(result.Failed);
    // Where the file system could not rename without replacing, the run guarded each new name
    // with a placeholder of its own: said, since such a folder is a card or a share.
    QStringList guarded;
    for (const std::string &folder : result.PlaceholderFolders)
        guarded << DisplayPath(folder);
    if (!guarded.isEmpty())
        summary += QStringLiteral("\n此文件系统不能在不覆盖的情况下改名，每个新名称都先由占位文件保护：")
                   + guarded.join(QStringLiteral("、"));
    // A stopped run names the files it did not reach, so that the counts add up to the total.
    if (result.Cancelled)
        summary += QStringLiteral("已取消，未处理%1个。")
                       .arg(result.Total - result.Succeeded - result.Ignored - result.Failed);
    ShowMessageBox(summary, QMessageBox::Information);
    SetStatusText(0, summary);
}

void TMainForm::acUndoExecute()
{
    RunCancelled = false;
    TUndoResult result;
    {
        // Repainted as after a run.
        const auto unlock = LockWhileBusy([this] {
            RowsPacer->Flush();
            lv->viewport()->repaint();
            // The shown photo's companions have new names, or their old ones back.
            Panel1->RefreshExifInfo();
        });
        result = Batch->Undo(
            {PacedEvents(), [this] { return RunCancelled; },
             [this](const TRunJournalEntry &entry, TFileInfo *record, const TFailure &, int position, int total) {
                 RowsPacer->Changed();
                 if (record)
                     lvModel->RestoreRow(record);
                 const std::string_view oldName = std::string_view(entry.OldPath).substr(entry.OldPath.rfind('/') + 1);
                 ReportProgress(QStringLiteral("正在撤销改名，请稍候......"), oldName, position, total);
             }});
    }
    QString summary = QStringLiteral("撤销已经完成，一共是%1个，其中成功%2个，失败%3个。")
                          .arg(result.Total)
                          .arg(result.Succeeded)
                          .arg(result.Failed);
    // The card was ejected and put back since the run: said, as its files were known again
    // by their size, time and content rather than by their numbers.
    if (result.Reattached > 0)
        summary += tr("其中%n个文件所在的存储设备已重新接入，按大小、时间和内容认出。", nullptr, result.Reattached);
    ShowMessageBox(summary, QMessageBox::Information);
    SetStatusText(0, summary);
}

void TMainForm::acJoinFileExecute()
{
    const QStringList files = OpenFilesPresenter                         ? OpenFilesPresenter(*dlgOpenFile)
                              : dlgOpenFile->exec() == QDialog::Accepted ? dlgOpenFile->selectedFiles()
                                                                         : QStringList();
    // A video picked while videos are not taken is left alone, as in a folder.
    std::vector<std::string> picked;
    for (const QString &file : files)
        if (IsMediaExtension(ExtensionOf(LocalPath(file)), chkVideos->isChecked()))
            picked.push_back(LocalPath(file));
    QueueFiles(picked);
}

void TMainForm::acRemoveExecute()
{
    lv->acRemoveExecute();
}

void TMainForm::acJoinDirExecute()
{
    QString folder;
    if (!BrowseForFolder(QStringLiteral("请选择源文件目录"), folder, this))
        return;
    const std::string directory = TDirectoryScanner::FolderText(LocalPath(folder));
    bool includeSubdirs = false;
    if (AskIncludeSubdirs(includeSubdirs) != TSelectOptionForm::mrOk)
        return;
    AddFolder(directory, includeSubdirs);
}

void TMainForm::AddFolder(const std::string &directory, bool includeSubdirs)
{
    {
        // The flag clear for the next scan, however this one ends.
        const auto unlock = LockWhileBusy([this] { ScanCancelled = false; });
        std::vector<std::string> found;
        ScanCancelled = false;
        ScanDirectory(directory, MediaExtensions(chkVideos->isChecked()), includeSubdirs, found);
        ScanCancelled = false;
        // Also after a cancel: what was found up to then is queued.
        QueueFiles(found);
    }
    lv->UpdateCounts();
}

void TMainForm::OpenPaths(const QStringList &paths)
{
    const bool anyFolder =
        std::any_of(paths.begin(), paths.end(), [](const QString &path) { return QFileInfo(path).isDir(); });
    bool includeSubdirs = false;
    if (anyFolder && AskIncludeSubdirs(includeSubdirs) != TSelectOptionForm::mrOk)
        return;
    // In the order given, as the file manager or the shell listed them.
    QStringList skipped;
    for (const QString &path : paths) {
        const QFileInfo item(path);
        const std::string local = LocalPath(item.absoluteFilePath());
        if (item.isDir())
            AddFolder(TDirectoryScanner::FolderText(local), includeSubdirs);
        else if (item.isFile() && IsMediaExtension(ExtensionOf(local), chkVideos->isChecked()))
            QueueFiles({local});
        else
            skipped << path;
    }
    if (!skipped.isEmpty())
        SetStatusText(0, QStringLiteral("不是照片或文件夹，已跳过：") + skipped.join(QStringLiteral("、")));
}

bool TMainForm::BrowseForFolder(const QString &title, QString &folder, QWidget *owner)
{
    if (!QFileInfo(folder).isDir())
        folder.clear();
    if (FolderPresenter)
        return FolderPresenter(title, folder);
    // Without a folder the picker opens on the home folder, as the platform's picker opened
    // on the desktop.
    QFileDialog picker(owner, title, folder.isEmpty() ? QDir::homePath() : folder);
    picker.setFileMode(QFileDialog::Directory);
    picker.setOption(QFileDialog::ShowDirsOnly);
    picker.setWindowModality(Qt::ApplicationModal);
    if (picker.exec() != QDialog::Accepted || picker.selectedFiles().isEmpty())
        return false;
    // The picker's path ends without "/", except for the root.
    folder = QDir::cleanPath(picker.selectedFiles().constFirst());
    return true;
}

int TMainForm::AskIncludeSubdirs(bool &includeSubdirs)
{
    return SubdirsPresenter ? SubdirsPresenter(includeSubdirs) : TSelectOptionForm::AskIncludeSubdirs(includeSubdirs);
}

void TMainForm::ScanDirectory(const std::string &directory, const std::vector<std::string> &extensions,
                              bool includeSubdirs, std::vector<std::string> &found)
{
    const QString caption = QStringLiteral("正在扫描文件，请稍侯......");
    // The scan only writes into the status window; it is seen while the window is up for
    // the analysis of earlier files, and its cancel button then stops the scan.
    // While it is shown, a full turn of the events at every entry and every photo found written,
    // so that its cancel stops the scan at the next entry. While it is hidden, the window only
    // has to stay live (posted events at every entry, a full turn every EventsMs) and the last
    // photo found is written at the end: a full turn and a text at every entry were most of
    // the time a large scan took.
    const std::function<void()> pacedEvents = PacedEvents();
    std::string unshown;
    const auto show = [this, &caption](const std::string &path) {
        WaitingForm->ShowStatus(caption, QStringLiteral("找到图片文件:") + DisplayPath(path), [this] { CancelScan(); });
    };
    int unreadable = 0;
    QString firstUnreadable;
    TDirectoryScanner scanner(extensions, includeSubdirs,
                              {[this] { return ScanCancelled; },
                               [this, &pacedEvents] {
                                   if (WaitingForm->isVisible())
                                       QCoreApplication::processEvents();
                                   else
                                       pacedEvents();
                               },
                               [this, &show, &unshown](const std::string &path) {
                                   if (WaitingForm->isHidden()) {
                                       unshown = path;
                                       return;
                                   }
                                   unshown.clear();
                                   show(path);
                               },
                               [&](const std::string &path, int) {
                                   if (unreadable++ == 0)
                                       firstUnreadable = DisplayPath(path);
                               }});
    scanner.Scan(directory, found);
    if (!unshown.empty())
        show(unshown);
    // A folder or file that cannot be read is said, never passed over in silence.
    if (unreadable > 0)
        SetStatusText(0, QStringLiteral("有%1个文件夹或文件无法读取，例如：%2").arg(unreadable).arg(firstUnreadable));
}

void TMainForm::CancelScan()
{
    ScanCancelled = true;
}

void TMainForm::WMDropFiles(const QStringList &paths)
{
    // Every path is taken whole, however long.
    int ignored = 0;
    std::vector<std::string> dropped;
    for (const QString &path : paths) {
        std::string local = LocalPath(path);
        if (!local.empty() && IsDroppable(local, chkVideos->isChecked()))
            dropped.push_back(std::move(local));
        else
            ++ignored;
    }
    QueueFiles(dropped);
    if (ignored > 0)
        ShowMessageBox(QString::asprintf("本软件只处理JPEG文件，你拖放的%d个非Jpeg文件已经被忽略！", ignored),
                       QMessageBox::Information);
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

void TMainForm::QueueFiles(const std::vector<std::string> &paths)
{
    // Nothing to add leaves the worker as it is (switched off after a cancel).
    if (paths.empty())
        return;
    ParseThread->SetActive(true);
    FileQueue->Push(paths);
}

void TMainForm::ApplyNamingSetting(const std::function<void()> &apply)
{
    // Disabling the control that has the focus sends the focus on into the list; it comes back
    // after the rebuild, so that the keyboard stays on the option just changed.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    SetControlsEnabled(false);
    const auto unlock = qScopeGuard([this, focused] {
        SetControlsEnabled(true);
        if (focused && focused->window() == this && focused->isEnabled())
            focused->setFocus(Qt::OtherFocusReason);
    });
    if (apply)
        apply();
    FileList->RebuildNames();
    // The EXIF panel says where the shown record's date comes from, which the setting may
    // have changed.
    Panel1->RefreshExifInfo();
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
    const bool noPattern = cbExpress->currentIndex() == TOptionsBar::NoPatternItem;
    // The item texts are the patterns themselves, except "<无>": no pattern at all.
    const std::string pattern = noPattern ? std::string() : cbExpress->currentText().toStdString();
    if (noPattern) {
        ShowMessageBox(QStringLiteral("你选择不按照日期方式，为了有一个正常的文件名称，已经默认设置了文件“前缀”"),
                       QMessageBox::Information);
        // Names of the prefix alone need a prefix: applied now, so the rebuild below uses it.
        edtPrefix->setText(QStringLiteral("照片"));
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
        SetStatusText(1, QStringLiteral("保存位置：文件原目录"));
        ShowMessageBox(QStringLiteral("已经设置保存路径为：<文件原目录>"), QMessageBox::Information);
        return;
    }
    // A cancel leaves the list showing "另存到其他目录" over the former folder, and says nothing.
    QString chosen;
    if (!BrowseForFolder(QStringLiteral("请选择保存目录"), chosen, this))
        return;
    const std::string folder = TDirectoryScanner::FolderText(LocalPath(chosen));
    // The rows show where each file will go, so they are made again only for a new folder.
    if (folder != FileList->GetSaveDir()) {
        FileList->SetSaveDir(folder);
        lv->RebuildPendingRows();
    }
    SetStatusText(1, QStringLiteral("保存位置：") + DisplayPath(folder));
    ShowMessageBox(QStringLiteral("已经设置保存路径：<") + DisplayPath(folder) + QStringLiteral(">"),
                   QMessageBox::Information);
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
