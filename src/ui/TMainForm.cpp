#include "ui/TMainForm.h"

#include "model/TRenameRun.h"
#include "model/TUndoRun.h"
#include "model/TextCompare.h"
#include "platform/DirectoryScanner.h"
#include "platform/FileOps.h"
#include "platform/Version.h"
#include "ui/Fonts.h"
#include "ui/Pictures.h"
#include "ui/TAboutForm.h"
#include "ui/TSelectOptionForm.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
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
#include <exception>

namespace {

const QString WindowCaption = QStringLiteral(
    "本软件是根据Jpeg文件中的Exif信息里面的拍照日期，根据设定的命名规则，进行照片文件名的批量转换。");

constexpr int ToolButtonWidth = 55;
constexpr int ToolButtonHeight = 36;
constexpr int CommandBandHeight = 38;
constexpr int OptionStripHeight = 31;
constexpr int ListViewWidth = 604;
constexpr int ExifPanelHeight = 337;
constexpr int StatusBarHeight = 19;
constexpr std::array<int, 3> StatusPanelWidths{450, 210, 100};
constexpr int HelpTipIntervalMs = 10000;
// The date pattern item that means no pattern: every name is the prefix plus the counter.
constexpr int NoPatternItem = 7;
constexpr int UseFileDateItem = 1;
constexpr int OtherFolderItem = 1;

// Paths go to the core as the file system's bytes, and come back for display the same way.
std::string LocalPath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString DisplayPath(const std::string &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// A drop takes ".jpg" and ".jpeg" only (not ".jpe"), in any letter case, judged by the last
// extension of the item's name; a folder is judged by its name the same way.
bool IsDroppableJpeg(const std::string &path)
{
    const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view extension = name.substr(dot);
    return SameTextBlind(extension, ".jpg") || SameTextBlind(extension, ".jpeg");
}

void SetHint(QWidget *widget, const QString &hint)
{
    widget->setToolTip(hint);
    widget->setStatusTip(hint);
}

QComboBox *MakeDropDownList(QWidget *parent, int width, const QStringList &items, const QString &hint)
{
    auto *box = new QComboBox(parent);
    box->addItems(items);
    // The composed width, unless the installed font needs more to show the longest item whole.
    box->setFixedWidth(std::max(width, box->sizeHint().width()));
    box->setCurrentIndex(0);
    SetHint(box, hint);
    return box;
}

} // namespace

TMainForm::TMessageBoxPresenter TMainForm::MessageBoxPresenter;
TMainForm::TOpenFilesPresenter TMainForm::OpenFilesPresenter;
TMainForm::TFolderPresenter TMainForm::FolderPresenter;
TMainForm::TSubdirsPresenter TMainForm::SubdirsPresenter;

TMainForm::TMainForm(QWidget *parent)
    : QMainWindow(parent)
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
    // File names are case-sensitive here, and so is the dialog's filter on some platforms:
    // the patterns spell out both cases of every letter, so "IMG_1.JPG" and "a.Jpeg" show.
    dlgOpenFile->setNameFilter(QStringLiteral("JPEG 文件 (*.[jJ][pP][gG] *.[jJ][pP][eE] *.[jJ][pP][eE][gG])"));
    dlgOpenFile->setOption(QFileDialog::HideNameFilterDetails);
    dlgOpenFile->setSizeGripEnabled(true);

    tmInfo = new QTimer(this);
    tmInfo->setInterval(HelpTipIntervalMs);
    connect(tmInfo, &QTimer::timeout, this, [this] { RunGuarded([this] { tmInfoTimer(); }); });
    tmInfo->start();

    setMinimumSize(800, 600);
    resize(ComposedWidth, ComposedHeight);
    if (const QScreen *desktop = screen())
        move(desktop->availableGeometry().center() - rect().center());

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

QString TMainForm::GetVersionText()
{
    return QString::fromStdString(VersionText());
}

void TMainForm::ComposeCommands()
{
    acRun = MakeAction(QStringLiteral("开始"), QStringLiteral("准备好了，开始改名处理"), piRun, &TMainForm::acRunExecute);
    acJoinFile = MakeAction(QStringLiteral("添加文件"), QStringLiteral("添加一个文件到待处理列表中"), piAddFile,
                            &TMainForm::acJoinFileExecute);
    acRemove = MakeAction(QStringLiteral("移除文件"), QStringLiteral("从待处理列表中移除选定的文件项"), piRedCross,
                          &TMainForm::acRemoveExecute);
    acJoinDir = MakeAction(QStringLiteral("添加目录"), QStringLiteral("添加目录，目录下面的所有JPG文件将被加入处理列表"),
                           piAddFolder, &TMainForm::acJoinDirExecute);
    // The About command has no caption of its own: its button shows only a picture, and its
    // menu entry reads "关于", which is the text given here.
    acAbout = MakeAction(QStringLiteral("关于"), QStringLiteral("关于本程序"), piAbout, &TMainForm::acAboutExecute);
    acExit = MakeAction(QStringLiteral("关闭"), QStringLiteral("退出本软件"), piExit, &TMainForm::acExitExecute);
    acRemoveAll = MakeAction(QStringLiteral("移除所有"), QString(), piRedCross, &TMainForm::acRemoveAllExecute);
    acRefresh = MakeAction(QStringLiteral("刷新"), QStringLiteral("重新生成新文件名称"), piRefresh, &TMainForm::acRefreshExecute);
    // In the context menu only, without a picture; the window carries it too, so that its
    // shortcut works wherever the focus is.
    acUndo = MakeAction(QStringLiteral("撤销上次改名"), QStringLiteral("把上次改名处理过的文件恢复为原来的名称"), -1,
                        &TMainForm::acUndoExecute);
    acUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    addAction(acUndo);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->addActions({acJoinFile, acJoinDir});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({acRemove, acRemoveAll});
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
    CoolBar1 = new QFrame(this);
    CoolBar1->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    CoolBar1->setMinimumHeight(CommandBandHeight);
    auto *band = new QHBoxLayout(CoolBar1);
    band->setContentsMargins(1, 1, 1, 1);
    band->setSpacing(0);

    ToolBar1 = new QToolBar(CoolBar1);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setContentsMargins(0, 0, 0, 0);
    const auto addButton = [this](QAction *action) {
        ToolBar1->addAction(action);
        ToolBar1->widgetForAction(action)->setFixedSize(ToolButtonWidth, ToolButtonHeight);
    };
    addButton(acJoinFile);
    addButton(acJoinDir);
    ToolBar1->addSeparator();
    addButton(acRemove);
    addButton(acRefresh);
    ToolBar1->addSeparator();
    addButton(acRun);
    ToolBar1->addSeparator();
    addButton(acExit);
    ToolBar1->addSeparator();

    pnlInfo = new QWidget(ToolBar1);
    pnlInfo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pnlInfo->setFixedHeight(ToolButtonHeight + 1);
    auto *strip = new QHBoxLayout(pnlInfo);
    strip->setContentsMargins(1, 0, 0, 0);
    strip->setSpacing(2);

    mmHelp = new QPlainTextEdit(pnlInfo);
    mmHelp->setReadOnly(true);
    mmHelp->setFrameStyle(QFrame::Box | QFrame::Plain);
    mmHelp->setFixedHeight(34);
    mmHelp->setMinimumWidth(60);
    mmHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mmHelp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mmHelp->setFocusPolicy(Qt::NoFocus);
    mmHelp->document()->setDocumentMargin(1);
    QPalette tipColours = mmHelp->palette();
    tipColours.setColor(QPalette::Base, tipColours.color(QPalette::ToolTipBase));
    tipColours.setColor(QPalette::Text, tipColours.color(QPalette::ToolTipText));
    mmHelp->setPalette(tipColours);
    strip->addWidget(mmHelp, 1, Qt::AlignVCenter);

    Bevel1 = new QFrame(pnlInfo);
    Bevel1->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    Bevel1->setFixedSize(2, ToolButtonHeight);
    strip->addWidget(Bevel1, 0, Qt::AlignBottom);
    strip->addSpacing(3);

    // The About button keeps its own picture, so it triggers the command instead of taking
    // the command's picture and caption.
    SpeedButton1 = new QToolButton(pnlInfo);
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    SpeedButton1->setIcon(QIcon(AboutButtonPicture()));
    SpeedButton1->setIconSize(QSize(32, 32));
    SpeedButton1->setFixedSize(40, ToolButtonHeight + 1);
    SetHint(SpeedButton1, acAbout->statusTip());
    connect(SpeedButton1, &QToolButton::clicked, acAbout, &QAction::trigger);
    strip->addWidget(SpeedButton1, 0, Qt::AlignBottom);

    ToolBar1->addWidget(pnlInfo);
    band->addWidget(ToolBar1);
}

void TMainForm::ComposeOptions()
{
    Panel2 = new QWidget(this);
    Panel2->setFixedHeight(OptionStripHeight);
    auto *strip = new QHBoxLayout(Panel2);
    strip->setContentsMargins(6, 0, 6, 0);
    strip->setSpacing(4);

    Label1 = new QLabel(QStringLiteral("文件名样式："), Panel2);
    cbExpress = MakeDropDownList(
        Panel2, 129,
        {QStringLiteral("YYYYMMDD.HHMMSS"), QStringLiteral("YYYYMMDD_HHMMSS"), QStringLiteral("YYYYMMDD_HH"),
         QStringLiteral("YYYYMMDD.HH"), QStringLiteral("YYYYMMDD"), QStringLiteral("YYYYMM"), QStringLiteral("YYYY"),
         QStringLiteral("<无>")},
        QStringLiteral("选择文件名称样式，YYYY表是年，MM表示月份，DD表示日，HH表示小时，MM表示分钟，SS表示秒"));
    Label2 = new QLabel(QStringLiteral("文件名前缀："), Panel2);
    edtPrefix = new QLineEdit(Panel2);
    edtPrefix->setFixedWidth(72);
    SetHint(edtPrefix, QStringLiteral("设置文件头，例如设置为“ABC”，那么文件名将会成“ABCxxxxxx.Jpg”的名称"));
    Label3 = new QLabel(QStringLiteral("无EXIF时处理："), Panel2);
    cbNoneExif = MakeDropDownList(Panel2, 94, {QStringLiteral("忽略不处理"), QStringLiteral("使用文件日期")},
                                  QStringLiteral("选择如果JPEG文件没有包含EXIF信息时候的处理方式"));
    Label4 = new QLabel(QStringLiteral("文件保存："), Panel2);
    cbSave = MakeDropDownList(Panel2, 88, {QStringLiteral("替换原文件"), QStringLiteral("另存到其他目录")},
                              QStringLiteral("设置保存的位置，如果没选择，将会保存到源文件的目录"));

    const std::array<std::pair<QLabel *, QWidget *>, 4> pairs{
        {{Label1, cbExpress}, {Label2, edtPrefix}, {Label3, cbNoneExif}, {Label4, cbSave}}};
    for (const auto &[label, control] : pairs) {
        label->setBuddy(control);
        strip->addWidget(label);
        strip->addWidget(control);
        strip->addSpacing(8);
    }
    strip->addStretch(1);

    // The lists react to the user's choice only, never to the program setting an item.
    const auto onChoice = [this](QComboBox *box, void (TMainForm::*handler)()) {
        connect(box, &QComboBox::activated, this, [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
    };
    onChoice(cbExpress, &TMainForm::cbExpressChange);
    onChoice(cbNoneExif, &TMainForm::cbNoneExifChange);
    onChoice(cbSave, &TMainForm::cbSaveChange);
    connect(edtPrefix, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { edtPrefixChange(); }); });
    edtPrefix->installEventFilter(this);
}

void TMainForm::ComposeViews()
{
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setChildrenCollapsible(false);

    // The rows come with the work list in FormCreate.
    lv = new TFileListView(Splitter1);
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
    connect(lv, &TFileListView::CountsChanged, this, [this](const QString &text) { SetStatusText(1, text); });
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
    SortAscending.assign(static_cast<std::size_t>(TFileListModel::ColumnCount), false);
    SetStatusText(2, GetVersionText());
    // Files dragged from a file manager are taken by the window as a whole.
    setAcceptDrops(true);
    HelpTips->LoadHelpTips();
    mmHelp->setPlainText(HelpTips->Tip(0));
    FileQueue = std::make_unique<TFileQueue>();
    FileList = std::make_unique<TFileInfoList>();
    FileList->AddObserver(this);
    lvModel = new TFileListModel(*FileList, this);
    lvModel->SetImageList(ImageList1);
    lv->SetRows(lvModel);
    FilePathIndex = std::make_unique<TFilePathIndex>();
    FileList->AddObserver(FilePathIndex.get());
    FileList->SetDatePattern(cbExpress->currentText().toStdString());
    UiThreadCaller = std::make_unique<TQtUiThreadCaller>();
    ParseThread = std::make_unique<TParseFileThread>(*FileQueue, *FileList, *FilePathIndex, *UiThreadCaller);
    ParseThread->AddObserver(this);
    ParseThread->start();
    ActionList1Update();
}

void TMainForm::FormDestroy()
{
    ParseThread->SetActive(false);
    // Waits for the thread while still running the calls it makes to this thread, so a
    // worker blocked in a report or a duplicate check can reach its stop check.
    ParseThread.reset();
    FileQueue.reset();
    // The rows go before the records they point at: the list tells of every record it
    // releases, and nothing may draw or look up a row whose record is gone.
    lv->SetRows(nullptr);
    delete lvModel;
    lvModel = nullptr;
    FileList.reset();
    HelpTips.reset();
    Panel1->Picture = TPicture();
    ProgressForm.reset();
    WaitingForm.reset();
    FilePathIndex.reset();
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
    acRemove->setEnabled(hasSelection);
    cbExpress->setEnabled(hasRecords);
    edtPrefix->setEnabled(hasRecords);
    cbNoneExif->setEnabled(hasRecords);
    cbSave->setEnabled(hasRecords);
    acUndo->setEnabled(idle && !UndoJournal.empty());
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
    cbExpress->setEnabled(enabled);
    edtPrefix->setEnabled(enabled);
    cbNoneExif->setEnabled(enabled);
    cbSave->setEnabled(enabled);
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

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    RunGuarded([this, event] { FormCanResize(event->size().width(), event->size().height()); });
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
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
    const bool dragging = event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove
                          || event->type() == QEvent::Drop;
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
    if (lvModel)
        lvModel->ItemChanged(record, change);
    if (change == TListChange::lcRemoved) {
        // An undo still takes back the file operation of a removed record, but never touches
        // the record, which is released right after this.
        const auto target = UndoTargetOf.find(record);
        if (target != UndoTargetOf.end()) {
            UndoTargets[target->second].Record = nullptr;
            UndoTargetOf.erase(target);
        }
    }
}

void TMainForm::SetUndoJournal(std::vector<TRunJournalEntry> journal, std::vector<TUndoTarget> targets)
{
    UndoJournal = std::move(journal);
    UndoTargets = std::move(targets);
    UndoTargetOf.clear();
    for (std::size_t i = 0; i < UndoTargets.size(); ++i) {
        if (UndoTargets[i].Record)
            UndoTargetOf.emplace(UndoTargets[i].Record, i);
    }
}

void TMainForm::CancelRun()
{
    RunCancelled = true;
}

void TMainForm::ShowNotConnected(const QString &what)
{
    ShowMessageBox(what + QStringLiteral("：此功能尚未接入。"), QMessageBox::Information);
}

void TMainForm::acRunExecute()
{
    RunCancelled = false;
    SetControlsEnabled(false);
    ++Busy;
    TRunResult result;
    // The journal grows with every file moved and replaces the last one however the run
    // ends, so that an undo can take back exactly what this run did.
    std::vector<TRunJournalEntry> journal;
    std::vector<TUndoTarget> targets;
    {
        // However the run ends, also by an error: unlocked and every row drawn in the colour
        // of its record's new status.
        const auto unlock = qScopeGuard([this, &journal, &targets] {
            SetUndoJournal(std::move(journal), std::move(targets));
            --Busy;
            SetControlsEnabled(true);
            lv->viewport()->repaint();
        });
        TFileOps fileOps;
        TRenameRun run(*FileList, fileOps,
                       {[] { QCoreApplication::processEvents(); }, [this] { return RunCancelled; },
                        [this, &targets](TFileInfo *record, const std::string &oldPath) {
                            const std::string oldDir = oldPath.substr(0, oldPath.rfind('/') + 1);
                            targets.push_back({record, oldDir,
                                               oldPath.substr(oldDir.size(),
                                                              oldPath.size() - oldDir.size() - record->Ext.size())});
                            lvModel->UpdateRow(record);
                            FilePathIndex->RecordMoved(record);
                        },
                        [this](const std::string &message, int position, int total) {
                            ProgressForm->ShowProgress(QString::fromStdString(message), total, position,
                                                       [this] { CancelRun(); });
                        }});
        run.SetJournalWriter([&journal](const TRunJournalEntry &entry) { journal.push_back(entry); });
        result = run.Execute();
    }
    const QString summary = QString::fromStdString(result.SummaryText());
    ShowMessageBox(summary, QMessageBox::Information);
    SetStatusText(0, summary);
}

void TMainForm::acUndoExecute()
{
    RunCancelled = false;
    SetControlsEnabled(false);
    ++Busy;
    TUndoResult result;
    // The undo walks the journal from its end: the n-th step reported is entry size - n.
    std::size_t next = UndoJournal.size();
    std::vector<bool> undone(UndoJournal.size(), false);
    {
        // However the undo ends: what it took back leaves the journal, the rest stays for
        // another try; then unlocked and repainted as after a run.
        const auto unlock = qScopeGuard([this, &undone] {
            std::vector<TRunJournalEntry> journal;
            std::vector<TUndoTarget> targets;
            for (std::size_t i = 0; i < undone.size(); ++i) {
                if (!undone[i]) {
                    journal.push_back(std::move(UndoJournal[i]));
                    targets.push_back(std::move(UndoTargets[i]));
                }
            }
            SetUndoJournal(std::move(journal), std::move(targets));
            --Busy;
            SetControlsEnabled(true);
            lv->viewport()->repaint();
        });
        TFileOps fileOps;
        TUndoRun undo(UndoJournal, fileOps,
                      {[] { QCoreApplication::processEvents(); }, [this] { return RunCancelled; },
                       [this, &next, &undone](const TRunJournalEntry &entry, int error) {
                           const std::size_t index = --next;
                           if (error != 0)
                               return;
                           undone[index] = true;
                           TFileInfo *record = UndoTargets[index].Record;
                           if (!record)
                               return;
                           record->Dir = UndoTargets[index].Dir;
                           record->BaseName = UndoTargets[index].BaseName;
                           record->Status = entry.PreviousStatus;
                           record->FailReason = entry.PreviousFailReason;
                           lvModel->RestoreRow(record);
                           FilePathIndex->RecordMoved(record);
                       },
                       [this](const std::string &message, int position, int total) {
                           ProgressForm->ShowProgress(QString::fromStdString(message), total, position,
                                                      [this] { CancelRun(); });
                       }});
        result = undo.Execute();
    }
    const QString summary = QString::fromStdString(result.SummaryText());
    ShowMessageBox(summary, QMessageBox::Information);
    SetStatusText(0, summary);
}

void TMainForm::acJoinFileExecute()
{
    const QStringList files = OpenFilesPresenter ? OpenFilesPresenter(*dlgOpenFile)
                              : dlgOpenFile->exec() == QDialog::Accepted ? dlgOpenFile->selectedFiles()
                                                                         : QStringList();
    for (const QString &file : files)
        QueueFile(LocalPath(file));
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
    const std::vector<std::string> extensions = TDirectoryScanner::JpegExtensions();

    SetControlsEnabled(false);
    ++Busy;
    {
        // However the scan ends, also by an error: unlocked, and the flag clear for the next.
        const auto unlock = qScopeGuard([this] {
            ScanCancelled = false;
            --Busy;
            SetControlsEnabled(true);
        });
        std::vector<std::string> found;
        ScanCancelled = false;
        ScanDirectory(directory, extensions, includeSubdirs, found);
        ScanCancelled = false;
        // Also after a cancel: what was found up to then is queued.
        for (const std::string &path : found)
            QueueFile(path);
    }
    lv->UpdateCounts();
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
    const QString caption = QString::fromUtf8(TDirectoryScanner::StatusCaption);
    // The scan only writes into the status window; it is seen while the window is up for
    // the analysis of earlier files, and its cancel button then stops the scan.
    TDirectoryScanner scanner(extensions, includeSubdirs,
                              {[this] { return ScanCancelled; }, [] { QCoreApplication::processEvents(); },
                               [this, &caption](const std::string &path) {
                                   WaitingForm->ShowStatus(caption, DisplayPath(TDirectoryScanner::FoundStatusText(path)),
                                                           [this] { CancelScan(); });
                               }});
    scanner.Scan(directory, found);
}

void TMainForm::CancelScan()
{
    ScanCancelled = true;
}

void TMainForm::WMDropFiles(const QStringList &paths)
{
    // Every path is taken whole, however long.
    int ignored = 0;
    for (const QString &path : paths) {
        const std::string local = LocalPath(path);
        if (!local.empty() && IsDroppableJpeg(local))
            QueueFile(local);
        else
            ++ignored;
    }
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

void TMainForm::QueueFile(const std::string &path)
{
    ParseThread->SetActive(true);
    FileQueue->Push(std::make_unique<TFileNameObject>(path));
}

void TMainForm::ApplyNamingSetting(const std::function<void()> &apply)
{
    SetControlsEnabled(false);
    const auto unlock = qScopeGuard([this] { SetControlsEnabled(true); });
    if (apply)
        apply();
    FileList->RebuildNames();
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
    SetUndoJournal({}, {});
}

void TMainForm::acRefreshExecute()
{
    ApplyNamingSetting({});
}

void TMainForm::cbExpressChange()
{
    const bool noPattern = cbExpress->currentIndex() == NoPatternItem;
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

void TMainForm::edtPrefixExit()
{
    if (!PrefixChanged)
        return;
    // Cleared also when the apply fails: the next exit does not try the same text again.
    const auto applied = qScopeGuard([this] { PrefixChanged = false; });
    // Taken exactly as typed: a prefix a file name cannot hold fails in the run, per file.
    ApplyNamingSetting([this] { FileList->SetPrefix(edtPrefix->text().toStdString()); });
}

void TMainForm::cbNoneExifChange()
{
    ApplyNamingSetting([this] { FileList->SetUseFileDate(cbNoneExif->currentIndex() == UseFileDateItem); });
}

void TMainForm::cbSaveChange()
{
    if (cbSave->currentIndex() != OtherFolderItem) {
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

void TMainForm::tmInfoTimer()
{
    mmHelp->setPlainText(HelpTips->Tip(HelpTips->DrawIndex()));
}
