// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its fresh state, the enabling rules and the lock, the commands' keys and the
// keyboard's way through the window, the names screen readers hear, the resize rule and small
// screens, the message boxes and the shutdown while the worker analyses.
#include "JpegBuilder.h"
#include "ListChangeSpy.h"
#include "TempFolder.h"
#include "WindowTestKit.h"

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace {

// A record with a shooting date, pending, as the worker would hand it over.
std::unique_ptr<TFileInfo> DatedRecord(const std::string &baseName)
{
    // Only the record is made; no file exists at its path. Tests that use it must not run a real
    // rename.
    auto record = std::make_unique<TFileInfo>();
    record->IsValid = true;
    record->Status = TFileStatus::fsPending;
    record->Dir = "/photos/";
    record->BaseName = baseName;
    record->Ext = ".jpg";
    record->HasExifDate = true;
    // 11 September 2008, 14:05:09. With the default pattern YYYYMMDD.HHMMSS this gives
    // 20080911.140509, the name expected further down. All records share it, so a second one in
    // the list collides with the first.
    TryEncodeDateTime({2008, 9, 11, 14, 5, 9, 0}, record->ExifDate);
    return record;
}

} // namespace

// Each test and each data row gets a window of its own through init() and cleanup(). Form,
// Messages and Folder come from the test kit. Most tests change the list directly and call
// ActionList1Update() themselves, without waiting for the window to go idle.
class MainFormTest : public QObject, private WindowTestKit {
    Q_OBJECT

private:
    // Lists records and gives each one a row in the list view, as the list view would.
    void ListRecords(int count)
    {
        for (int i = 0; i < count; ++i)
            Form->FileList->AddRecord(DatedRecord("IMG_" + std::to_string(i)));
        // The records and the rows of the view are filled separately here. The counts must agree,
        // because SelectRow() works on the view while the enabling rules also depend on the
        // records.
        Form->lv->model()->insertRows(0, count);
    }

    void SelectRow(int row)
    {
        // Adds the whole row to the selection without clearing what was selected before.
        Form->lv->selectionModel()->select(Form->lv->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    void ShowActive()
    {
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        // Being exposed is not enough for tests on focus and keys: hasFocus() is true only in the
        // active window. QVERIFY in this helper ends only the helper, not the calling test.
        QApplication::setActiveWindow(Form.get());
        QVERIFY(QTest::qWaitForWindowActive(Form.get()));
    }

private slots:
    void init() { Open(); }
    void cleanup() { Close(); }

    // A second copy opens a step down and to the right of the first; once the first has
    // closed, its place is free for the next.
    void secondCopyOpensOffsetFromTheFirst()
    {
        // Windows made in this test get an empty runtime folder, so copies already running in the
        // session cannot shift their places. Form was opened by init() before the variable
        // changes.
        const TempFolder runtime;
        // The XDG rules ask for a runtime folder that only its owner can enter. This sets exactly
        // those permissions, mode 0700.
        std::filesystem::permissions(runtime.Path(), std::filesystem::perms::owner_all);
        const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.Path().string()));
        // Runs on an early return from a failed comparison too. It is declared after the folder
        // and before the windows, so the windows go first, then the variable is restored, and the
        // folder is removed last.
        const auto restore = qScopeGuard([&before] { qputenv("XDG_RUNTIME_DIR", before); });
        // Held by pointer so that it can be closed while the second window is still open.
        auto first = std::make_unique<TMainForm>();
        TMainForm second;
        QCOMPARE(second.pos() - first->pos(), QPoint(32, 32));
        const QPoint firstPlace = first->pos();
        first.reset();
        TMainForm third;
        // The second copy still occupies the offset place, so the third must get the one just
        // freed and not a further step of 32 pixels.
        QCOMPARE(third.pos(), firstPlace);
    }

    void freshStartShowsTheComposedDefaults()
    {
        QCOMPARE(Form->windowTitle(), QStringLiteral("批量文件改名"));
        QCOMPARE(Form->size(), QSize(855, 600));
        QCOMPARE(Form->FileList->Count(), 0);

        // The list is empty, so commands that work on records are off, while adding files, About
        // and Exit need no records.
        for (QAction *off : {Form->acRun, Form->acRemove, Form->acRemoveAll, Form->acRefresh})
            QVERIFY2(!off->isEnabled(), qPrintable(off->text()));
        for (QAction *on : {Form->acJoinFile, Form->acJoinDir, Form->acAbout, Form->acExit})
            QVERIFY2(on->isEnabled(), qPrintable(on->text()));
        for (QWidget *option :
             std::initializer_list<QWidget *>{Form->cbExpress, Form->edtPrefix, Form->cbNoneExif, Form->cbSave})
            QVERIFY(!option->isEnabled());

        QCOMPARE(Form->cbExpress->currentText(), QStringLiteral("YYYYMMDD.HHMMSS"));
        // The last two entries, at 7 and 8, are no pattern and a custom one. Seven entries come
        // before them, the first being the default shown in the box.
        QCOMPARE(Form->cbExpress->count(), 9);
        QCOMPARE(Form->cbExpress->itemText(7), QStringLiteral("<无>"));
        QCOMPARE(Form->cbExpress->itemText(8), QStringLiteral("自定义…"));
        QCOMPARE(Form->edtPrefix->text(), QString());
        QCOMPARE(Form->cbNoneExif->currentText(), QStringLiteral("忽略不处理"));
        QCOMPARE(Form->cbSave->currentText(), QStringLiteral("替换原文件"));
        // The boxes and the list hold these settings separately, so both sides are checked: a
        // default changed on one side alone would show one rule and apply another.
        QCOMPARE(Form->FileList->GetDatePattern(), std::string("YYYYMMDD.HHMMSS"));
        QVERIFY(Form->FileList->GetPrefix().empty());
        QVERIFY(Form->FileList->GetSaveDir().empty());
        QCOMPARE(Form->FileList->GetNoExifChoice(), TNoExifChoice::ncKeepName);
        QVERIFY(!Form->PrefixChanged);

        QCOMPARE(Form->StatusText(2), TMainForm::GetVersionText());
        QVERIFY(
            QRegularExpression(QStringLiteral(R"(^版本 \d+\.\d+\.\d+\.\d+$)")).match(Form->StatusText(2)).hasMatch());
        // Both windows already exist at the start and are only hidden, which is why tests can
        // reach their controls without opening them.
        QVERIFY(Form->ProgressForm->isHidden());
        QVERIFY(Form->WaitingForm->isHidden());

        // The program's icon, the one the desktop's menu shows, at the sizes rendered from it.
        const QList<QSize> sizes = Form->windowIcon().availableSizes();
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
        // Both images are brought to one format first, since images that differ only in format do
        // not compare as equal.
        QCOMPARE(
            Form->windowIcon().pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
            QImage(QStringLiteral(":/icons/quillmark-32.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    // The command column is the caption without its letter, and the test finds the action by it. A
    // changed caption has to be changed here as well.
    void eachKeyTriggersItsCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QKeySequence>("key");
        QTest::newRow("添加文件") << QStringLiteral("添加文件") << QKeySequence(Qt::CTRL | Qt::Key_O);
        QTest::newRow("添加目录") << QStringLiteral("添加目录") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O);
        QTest::newRow("移除文件") << QStringLiteral("移除文件") << QKeySequence(Qt::Key_Delete);
        QTest::newRow("刷新") << QStringLiteral("刷新") << QKeySequence(Qt::Key_F5);
        QTest::newRow("开始") << QStringLiteral("开始") << QKeySequence(Qt::CTRL | Qt::Key_Return);
        QTest::newRow("撤销上次改名") << QStringLiteral("撤销上次改名") << QKeySequence(Qt::CTRL | Qt::Key_Z);
        QTest::newRow("关闭") << QStringLiteral("关闭") << QKeySequence(Qt::CTRL | Qt::Key_Q);
    }

    void eachKeyTriggersItsCommand()
    {
        QFETCH(QString, command);
        QFETCH(QKeySequence, key);
        QAction *action = nullptr;
        // Searches all actions under the window and keeps the last match. No match leaves a null
        // pointer, which the check below catches before it is used.
        for (QAction *candidate : Form->findChildren<QAction *>())
            if (candidate->iconText() == command)
                action = candidate;
        QVERIFY(action);
        // Named in the hints, and in the context menu for the commands it holds.
        QVERIFY2(action->statusTip().endsWith(QStringLiteral("（") + key.toString(QKeySequence::NativeText)
                                              + QStringLiteral("）")),
                 qPrintable(action->statusTip()));
        QCOMPARE(action->toolTip(), action->statusTip());
        QVERIFY(action->isShortcutVisibleInContextMenu());

        // The dialogs a command may open are answered; the rules then find nothing to do for
        // the rest on an empty list.
        TMainForm::OpenFilesPresenter = [](QFileDialog &) { return QStringList(); };
        TMainForm::FolderPresenter = [](const QString &, QString &) { return false; };
        // The presenters are static and would otherwise stay in place for the following rows, even
        // after a failed check.
        const auto answered = qScopeGuard([] {
            TMainForm::OpenFilesPresenter = nullptr;
            TMainForm::FolderPresenter = nullptr;
        });
        ShowActive();
        Form->lv->setFocus();
        // The list is empty, so the rules leave commands such as 开始 disabled, and a disabled
        // action does not answer its shortcut. Enabling it by hand tests the key alone.
        action->setEnabled(true);
        QSignalSpy triggered(action, &QAction::triggered);
        QTest::keySequence(Form.get(), key);
        QCOMPARE(triggered.count(), 1);
        // And Alt with the letter of its caption ("关闭" has closed the window meanwhile).
        ShowActive();
        // Handling the first key and showing the window again may have run the rules, which
        // disable the command on an empty list.
        action->setEnabled(true);
        QTest::keySequence(Form.get(), QKeySequence::mnemonic(action->text()));
        // The spy has counted since before the first key, so 2 means one trigger for the shortcut
        // and one for Alt with the letter.
        QCOMPARE(triggered.count(), 2);
    }

    void tabReachesTheToolBarAndTheAboutButton()
    {
        // Records without a selection: most commands are enabled, but 移除文件 stays off and is
        // skipped by the isEnabled() check below.
        ListRecords(2);
        Form->ActionList1Update();
        // An EXIF panel with rows lets Tab pass on, instead of walking its cells.
        Form->Panel1->ShowExifInfo(Form->FileList->Item(0));
        QVERIFY(Form->lvExif->rowCount() > 0);
        ShowActive();
        Form->lv->setFocus();
        QSet<QWidget *> reached;
        // Forty presses go well beyond the fifteen controls checked at most, so the focus can pass
        // all of them. The set ignores order and repeats: the test asks only whether a control can
        // be reached.
        for (int press = 0; press < 40; ++press) {
            // The key goes to whatever has the focus at that moment, as a real key press would,
            // and not to one fixed widget.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached.insert(QApplication::focusWidget());
        }
        for (QAction *command :
             {Form->acJoinFile, Form->acJoinDir, Form->acRemove, Form->acRefresh, Form->acRun, Form->acExit}) {
            if (command->isEnabled())
                QVERIFY2(reached.contains(Form->ToolBar1->widgetForAction(command)), qPrintable(command->text()));
        }
        for (QWidget *control : std::initializer_list<QWidget *>{Form->SpeedButton1, Form->cbExpress, Form->edtPrefix,
                                                                 Form->cbNoneExif, Form->cbSave, Form->cbFolders,
                                                                 Form->cbCompanions, Form->chkVideos, Form->lv})
            QVERIFY2(reached.contains(control), qPrintable(control->accessibleName()));

        // Space on the focused button runs its command: "刷新" is on no menu.
        QWidget *refresh = Form->ToolBar1->widgetForAction(Form->acRefresh);
        refresh->setFocus(Qt::TabFocusReason);
        QSignalSpy triggered(Form->acRefresh, &QAction::triggered);
        QTest::keyClick(refresh, Qt::Key_Space);
        QCOMPARE(triggered.count(), 1);
    }

    void everyControlHasAName()
    {
        QList<QPair<QObject *, QString>> named{
            {Form->SpeedButton1, QStringLiteral("关于")},
            {Form->mmHelp, QStringLiteral("提示")},
            {Form->edtPrefix, QStringLiteral("文件名前缀")},
            {Form->lv, QStringLiteral("文件列表")},
            {Form->lvExif, QStringLiteral("EXIF信息")},
            {Form->Image1, QStringLiteral("照片预览")},
            {Form->ProgressForm.get(), QStringLiteral("改名进度")},
            {Form->ProgressForm->ProgressBar1, QStringLiteral("进度")},
            {Form->WaitingForm.get(), QStringLiteral("请稍候")},
        };
        // The buttons belong to the tool bar and are found through their actions. Their spoken
        // name must be the short caption, without the letter in brackets.
        for (QAction *command :
             {Form->acJoinFile, Form->acJoinDir, Form->acRemove, Form->acRefresh, Form->acRun, Form->acExit})
            named.append({Form->ToolBar1->widgetForAction(command), command->iconText()});
        for (const auto &[control, name] : named) {
            // Null if Qt has no accessible interface for the object, so it is checked before the
            // name is read.
            QAccessibleInterface *told = QAccessible::queryAccessibleInterface(control);
            QVERIFY2(told, qPrintable(name));
            QCOMPARE(told->text(QAccessible::Name), name);
        }
        // A list's name on this platform is its current item; a screen reader names it by the
        // label it is labelled by.
        const QList<QPair<QComboBox *, QString>> lists{{Form->cbExpress, QStringLiteral("文件名样式(N)：")},
                                                       {Form->cbNoneExif, QStringLiteral("无EXIF时处理(X)：")},
                                                       {Form->cbSave, QStringLiteral("文件保存(V)：")},
                                                       {Form->cbFolders, QStringLiteral("日期文件夹(O)：")},
                                                       {Form->cbCompanions, QStringLiteral("附属文件(C)：")}};
        for (const auto &[list, label] : lists) {
            // Qt derives this relation from the label whose buddy the list is. Removing the buddy,
            // or giving the list a second label, breaks the count of one.
            const auto labels = QAccessible::queryAccessibleInterface(list)->relations(QAccessible::Label);
            QCOMPARE(labels.size(), 1);
            QCOMPARE(labels[0].first->text(QAccessible::Name), label);
        }
    }

    void commandsCarryTheirCaptionsHintsAndPictures()
    {
        QCOMPARE(Form->acRun->text(), QStringLiteral("开始(&S)"));
        QCOMPARE(Form->acRun->iconText(), QStringLiteral("开始"));
        QCOMPARE(Form->acRun->statusTip(), QStringLiteral("准备好了，开始改名处理（Ctrl+Return）"));
        // 清空-style hints are not expected here: this command has no tool bar button, and its
        // status tip is empty.
        QCOMPARE(Form->acRemoveAll->statusTip(), QString());
        // A folder gives its photos and videos, not its JPEG files alone.
        QVERIFY(Form->acJoinDir->statusTip().startsWith(
            QStringLiteral("添加目录，目录下面的所有照片和视频文件将被加入处理列表")));
        QCOMPARE(Form->ImageList1.size(), 12);
        // Index 0 (the red cross) is shared by both remove commands and the failed rows.
        QCOMPARE(Form->acRemove->icon().cacheKey(), Form->ImageList1[0].cacheKey());
        // Cache keys compare identity, not pixels: copies of one QIcon share the key, while the
        // same picture loaded twice would not. The commands must therefore take their icons from
        // ImageList1.
        QCOMPARE(Form->acRemoveAll->icon().cacheKey(), Form->ImageList1[0].cacheKey());
        QCOMPARE(Form->acJoinDir->icon().cacheKey(), Form->ImageList1[3].cacheKey());

        // Positions count the separators too, so adding an entry or a separator shifts the indexes
        // checked below.
        const QList<QAction *> menu = Form->PopupMenu1->actions();
        // The last entry: the language submenu, after a separator.
        QCOMPARE(menu.size(), 14);
        QVERIFY(menu[13]->menu());
        QCOMPARE(menu[13]->text(), QStringLiteral("语言"));
        QCOMPARE(menu[0], Form->acJoinFile);
        QCOMPARE(menu[4], Form->acRemoveAll);
        QCOMPARE(menu[6], Form->acTimeShift);
        QCOMPARE(menu[11]->text(), QStringLiteral("关于(&B)"));
        // The full caption has the ellipsis and the letter; the short one, used on the tool bar,
        // has neither.
        QCOMPARE(Form->acTimeShift->text(), QStringLiteral("时间校正…(&T)"));
        QCOMPARE(Form->acTimeShift->iconText(), QStringLiteral("时间校正"));

        // The tool bar holds the commands in order, separators between, then the tip strip.
        QList<QAction *> buttons;
        // The tip strip is a widget placed in the tool bar and so has an action there as well. It
        // is left out along with the separators, which leaves only the commands.
        for (QAction *action : Form->ToolBar1->actions())
            if (!action->isSeparator() && Form->ToolBar1->widgetForAction(action) != Form->pnlInfo)
                buttons.append(action);
        QCOMPARE(buttons, (QList<QAction *>{Form->acJoinFile, Form->acJoinDir, Form->acRemove, Form->acRefresh,
                                            Form->acTimeShift, Form->acRun, Form->acExit}));
        QCOMPARE(Form->ToolBar1->widgetForAction(Form->acRun)->size(), QSize(55, 36));
    }

    // listCommands is the expected state of whatever needs records; remove is separate because
    // 移除文件 needs a selected row as well.
    void enablingRules_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("listCommands");
        QTest::addColumn<bool>("remove");
        QTest::newRow("empty list") << 0 << false << false << false;
        QTest::newRow("records, none selected") << 3 << false << true << false;
        QTest::newRow("records, one selected") << 3 << true << true << true;
    }

    void enablingRules()
    {
        QFETCH(int, records);
        QFETCH(bool, selected);
        QFETCH(bool, listCommands);
        QFETCH(bool, remove);
        ListRecords(records);
        if (selected)
            SelectRow(1);
        Form->ActionList1Update();

        for (QAction *action : {Form->acRun, Form->acRemoveAll, Form->acRefresh, Form->acTimeShift})
            QCOMPARE(action->isEnabled(), listCommands);
        for (QWidget *option :
             std::initializer_list<QWidget *>{Form->cbExpress, Form->edtPrefix, Form->cbNoneExif, Form->cbSave})
            QCOMPARE(option->isEnabled(), listCommands);
        QCOMPARE(Form->acRemove->isEnabled(), remove);
        // Adding, About and Exit must stay available in each row, the empty list included.
        for (QAction *always : {Form->acJoinFile, Form->acJoinDir, Form->acAbout, Form->acExit})
            QVERIFY(always->isEnabled());
    }

    void rulesRunWhenIdleAndWhenTheMenuOpens()
    {
        ListRecords(2);
        // Records were added, but the rules have not run since, so the command still shows the
        // state for an empty list.
        QVERIFY(!Form->acRun->isEnabled());
        // The event dispatcher sends this signal just before it sleeps. Emitting it by hand plays
        // the idle moment without running an event loop.
        emit QAbstractEventDispatcher::instance()->aboutToBlock();
        QVERIFY(Form->acRun->isEnabled());

        SelectRow(0);
        QVERIFY(!Form->acRemove->isEnabled());
        // The menu brings the rules up to date on its own before it opens, so it never offers a
        // state from before the last selection change.
        emit Form->PopupMenu1->aboutToShow();
        QVERIFY(Form->acRemove->isEnabled());
    }

    void commandFoundDisabledJustBeforeRunningDoesNothing()
    {
        ListRecords(1);
        Form->ActionList1Update();
        QVERIFY(Form->acRun->isEnabled());
        // Empties the list behind the rules' back: 开始 is still enabled, so trigger() really
        // reaches its handler.
        Form->FileList->ClearAll();
        Form->acRun->trigger();
        QVERIFY(Messages.isEmpty());
        // The attempt itself must have brought the rules up to date, as nothing else ran them
        // between the clearing and this check.
        QVERIFY(!Form->acRun->isEnabled());
    }

    void lockDisablesNineControlsAndUnlockEnablesThemWhateverTheList()
    {
        // On this empty list the run, remove and refresh commands were off before. What the lock
        // visibly changes here is adding files, adding folders and About.
        Form->SetControlsEnabled(false);
        // About too: its modal box would hold a run until it closed.
        for (QAction *action :
             {Form->acJoinFile, Form->acRefresh, Form->acJoinDir, Form->acRemove, Form->acRun, Form->acAbout})
            QVERIFY(!action->isEnabled());
        for (QWidget *option :
             std::initializer_list<QWidget *>{Form->cbExpress, Form->edtPrefix, Form->cbNoneExif, Form->cbSave})
            QVERIFY(!option->isEnabled());
        QVERIFY(Form->acExit->isEnabled());

        // acRemoveAll is not part of the lock: the rules alone decide it.
        ListRecords(1);
        Form->ActionList1Update();
        Form->SetControlsEnabled(false);
        QVERIFY(Form->acRemoveAll->isEnabled());

        Form->FileList->ClearAll();
        Form->SetControlsEnabled(true);
        // Unlocking does not look at the list: 开始 and the prefix box come on although the list is
        // empty, until the next run of the rules turns them off again.
        QVERIFY(Form->acRun->isEnabled());
        QVERIFY(Form->edtPrefix->isEnabled());
        Form->ActionList1Update();
        QVERIFY(!Form->acRun->isEnabled());
        QVERIFY(!Form->edtPrefix->isEnabled());
    }

    void lockAppliesAPendingPrefixBeforeDisabling()
    {
        ListRecords(2);
        Form->ActionList1Update();
        ShowActive();
        Form->edtPrefix->setFocus();
        QVERIFY(Form->edtPrefix->hasFocus());
        QTest::keyClicks(Form->edtPrefix, QStringLiteral("ABC"));
        QVERIFY(Form->PrefixChanged);
        // Typing only marks the prefix as changed. The new names are not worked out again for each
        // letter, so the old one still stands here.
        QCOMPARE(Form->FileList->Item(0)->NewBaseName, std::string("20080911.140509"));

        // What a locked operation (the run) does first: the prefix is applied on the way.
        Form->SetControlsEnabled(false);
        QCOMPARE(Form->FileList->GetPrefix(), std::string("ABC"));
        QCOMPARE(Form->FileList->Item(0)->NewBaseName, std::string("ABC20080911.140509"));
        // Both records have the same date and time, so the second one would get the same name and
        // receives (0002) after the prefix and the date.
        QCOMPARE(Form->FileList->Item(1)->NewBaseName, std::string("ABC20080911.140509(0002)"));
        QVERIFY(!Form->PrefixChanged);
        QVERIFY(!Form->edtPrefix->hasFocus());
        // The apply's own unlock came first, so the lock holds.
        QVERIFY(!Form->edtPrefix->isEnabled());
        // The run command and a second option are checked as well, so a lock that held for the
        // prefix box alone would not pass.
        QVERIFY(!Form->acRun->isEnabled());
        QVERIFY(!Form->cbSave->isEnabled());
    }

    void leavingThePrefixBoxAppliesOnlyAfterAnEdit()
    {
        ListRecords(1);
        Form->ActionList1Update();
        ShowActive();
        Form->edtPrefix->setFocus();
        // Moving to the next control takes the focus from the box, the moment at which an edited
        // prefix is applied. It works because the listed record has enabled both options.
        Form->cbSave->setFocus();
        QVERIFY(Form->FileList->GetPrefix().empty());

        Form->edtPrefix->setFocus();
        QTest::keyClicks(Form->edtPrefix, QStringLiteral("X"));
        // Still empty after typing X: the list learns of the prefix only when the focus leaves.
        QCOMPARE(Form->FileList->GetPrefix(), std::string());
        Form->cbSave->setFocus();
        QCOMPARE(Form->FileList->GetPrefix(), std::string("X"));
        QCOMPARE(Form->FileList->Item(0)->NewBaseName, std::string("X20080911.140509"));
        // Applying locks and unlocks the controls, so the box must be usable again afterwards.
        QVERIFY(Form->edtPrefix->isEnabled());
    }

    void resizeRuleHandsTheDifferenceToListTipAndFirstPanel_data()
    {
        QTest::addColumn<QSize>("newSize");
        QTest::newRow("100 wider, 50 taller") << QSize(955, 650);
        // 55 narrower and no lower, so the difference is negative: the list goes from 604 to 549
        // and status panel 0 from 450 to 395.
        QTest::newRow("down to the minimum") << QSize(800, 600);
        QTest::newRow("taller only") << QSize(855, 720);
    }

    void resizeRuleHandsTheDifferenceToListTipAndFirstPanel()
    {
        QFETCH(QSize, newSize);
        ShowActive();
        // The composed sizes come first. If the starting layout is off, the test stops here and
        // the differences below are not blamed on the resize rule.
        QCOMPARE(Form->size(), QSize(855, 600));
        QCOMPARE(Form->lv->width(), 604);
        QCOMPARE(Form->lvExif->height(), 337);
        QCOMPARE(Form->StatusPanelWidth(0), 450);
        QCOMPARE(Form->StatusPanelWidth(1), 210);
        QCOMPARE(Form->StatusPanelWidth(2), 100);

        const int lv = Form->lv->width();
        const int tip = Form->pnlInfo->width();
        const int panel0 = Form->StatusPanelWidth(0);
        const int exif = Form->lvExif->height();
        const int right = Form->Panel1->width();
        const int preview = Form->pnThumb->height();
        const int exifWidth = Form->lvExif->width();

        Form->resize(newSize);
        // Lets pending layout work finish, so the sizes read below are the final ones.
        QCoreApplication::processEvents();
        // At 955 by 650 this gives 100 and 50: the list becomes 704 wide, panel 0 550, and the
        // EXIF table 387 high.
        const int dw = newSize.width() - 855;
        const int dh = newSize.height() - 600;
        QCOMPARE(Form->size(), newSize);
        QCOMPARE(Form->lv->width(), lv + dw);
        QCOMPARE(Form->pnlInfo->width(), tip + dw);
        QCOMPARE(Form->StatusPanelWidth(0), panel0 + dw);
        QCOMPARE(Form->lvExif->height(), exif + dh);
        // The right column takes no part in the change of width, nor the preview in the change of
        // height, so the EXIF table alone grows or shrinks there.
        QCOMPARE(Form->Panel1->width(), right);
        QCOMPARE(Form->lvExif->width(), exifWidth);
        QCOMPARE(Form->pnThumb->height(), preview);
    }

    // The second options row (date folders, companions, videos) stands whole inside the
    // options bar, at the composed width and at the minimum, each control clear of the next.
    void secondOptionsRowStandsWhole()
    {
        ShowActive();
        for (const QSize size : {QSize(855, 600), QSize(800, 600)}) {
            Form->resize(size);
            QCoreApplication::processEvents();
            // An empty rectangle intersects nothing, so the first control passes the overlap check
            // without a special case.
            QRect previous;
            for (QWidget *control : std::initializer_list<QWidget *>{
                     Form->lblFolders, Form->cbFolders, Form->lblCompanions, Form->cbCompanions, Form->chkVideos}) {
                // Brings each control into the coordinates of the options bar. Positions relative
                // to different parents could not be compared.
                const QRect box(control->mapTo(Form->Panel2, QPoint(0, 0)), control->size());
                QVERIFY(control->isVisible());
                // Below its minimum size hint a control would cut off its caption, even if it lay
                // entirely inside the bar.
                QVERIFY(control->width() >= control->minimumSizeHint().width());
                QVERIFY(Form->Panel2->rect().contains(box));
                QVERIFY(!box.intersects(previous));
                previous = box;
            }
        }
    }

    void windowIsNeverSmallerThan800By600()
    {
        ShowActive();
        // Both sides are below the minimum, so resize() itself must stop at 800 by 600; the second
        // call shows that the limit itself is allowed.
        Form->resize(640, 480);
        QCOMPARE(Form->size(), QSize(800, 600));
        Form->resize(800, 600);
        QCOMPARE(Form->size(), QSize(800, 600));
    }

    void smallScreenShrinksTheMinimumAndKeepsTheStatusBarOnIt_data()
    {
        QTest::addColumn<QSize>("room");
        QTest::addColumn<bool>("asComposed");
        QTest::newRow("full HD") << QSize(1920, 1050) << true;
        QTest::newRow("1024x600 less a 24-pixel panel") << QSize(1024, 576) << false;
        // The room is as high as the window itself, so without its frame the window would fit. The
        // frame is what makes it too high.
        QTest::newRow("1024x600 without a panel: the frame") << QSize(1024, 600) << false;
        QTest::newRow("smaller than 800x600 both ways") << QSize(640, 480) << false;
    }

    void smallScreenShrinksTheMinimumAndKeepsTheStatusBarOnIt()
    {
        QFETCH(QSize, room);
        QFETCH(bool, asComposed);
        ShowActive();
        // The room is passed in as a rectangle, so the rows do not depend on the screen the test
        // runs on.
        Form->FitToScreen(QRect(QPoint(0, 0), room));
        if (asComposed) {
            QCOMPARE(Form->minimumSize(), QSize(800, 600));
            QCOMPARE(Form->size(), QSize(855, 600));
        } else {
            // The window with its frame fits into the room, and may shrink no further.
            const QSize framed = Form->frameGeometry().size();
            QVERIFY2(framed.width() <= room.width() && framed.height() <= room.height(),
                     qPrintable(QStringLiteral("%1x%2").arg(framed.width()).arg(framed.height())));
            // The minimum height must come down together with the window. A minimum left at 600
            // would push the window back beyond the room.
            QCOMPARE(Form->minimumSize().height(), Form->height());
            QVERIFY(Form->minimumSize().width() <= 800);
        }
        // Repeated until the layout has settled. bottom() is the last row inside the bar, hence
        // one less than the height when the bar touches the lower edge.
        QTRY_COMPARE(Form->statusBar()->geometry().bottom(), Form->height() - 1);
        QVERIFY(Form->statusBar()->isVisible());
    }

    void hintUnderThePointerGoesToPanelZero()
    {
        // The event Qt sends when the pointer enters a widget with a hint, sent here directly so
        // that no mouse has to move.
        QStatusTipEvent hint(Form->cbNoneExif->statusTip());
        QCoreApplication::sendEvent(Form->cbNoneExif, &hint);
        QCOMPARE(Form->StatusText(0), QStringLiteral("选择如果照片或视频文件没有包含拍摄日期时候的处理方式"));
        // An empty tip is how Qt reports that the pointer has left. It goes to the list's
        // viewport, so it must travel up through the parents to reach the window.
        QStatusTipEvent leave{QString()};
        QCoreApplication::sendEvent(Form->lv->viewport(), &leave);
        QCOMPARE(Form->StatusText(0), QString());
        QCOMPARE(Form->StatusText(2), TMainForm::GetVersionText());
    }

    void errorEscapingAHandlerIsShownAndTheWindowGoesOn()
    {
        // The text of a standard exception reaches the box unchanged, including its Chinese
        // characters.
        Form->RunGuarded([] { throw std::runtime_error("磁盘已满"); });
        QCOMPARE(Messages.size(), 1);
        QCOMPARE(Messages[0].Text, QStringLiteral("磁盘已满"));
        QCOMPARE(Messages[0].Icon, QMessageBox::Critical);
        // Something that is not a standard exception carries no text to show. It must still be
        // caught and reported as critical, so only the icon is compared.
        Form->RunGuarded([] { throw 42; });
        QCOMPARE(Messages.size(), 2);
        QCOMPARE(Messages[1].Icon, QMessageBox::Critical);
    }

    void messageBoxIsApplicationModalWithTitleIconAndOneButton()
    {
        // A locked operation that reports through a box keeps its lock: the box's own loop
        // going idle does not run the enabling rules.
        ListRecords(1);
        Form->SetControlsEnabled(false);
        // Starts as true, the wrong answer, and the other variables also start with values no
        // check accepts. If the timer never finds the box, the test fails.
        bool runEnabledWhileBoxOpen = true;
        // Without a presenter the real message box opens, which is what this test is about;
        // elsewhere the calls end up in Messages.
        TMainForm::MessageBoxPresenter = nullptr;
        QString title;
        int buttons = -1;
        Qt::WindowModality modality = Qt::NonModal;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // ShowMessageBox() does not return until the box is answered. The timer is set beforehand
        // and fires inside the box's own event loop, where it can inspect the box and then press
        // the button.
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Plays the idle moment while the box is open. With a record in the list the rules
            // would enable 开始, so it stays off only if they are held back.
            emit QAbstractEventDispatcher::instance()->aboutToBlock();
            runEnabledWhileBoxOpen = Form->acRun->isEnabled();
            title = box->windowTitle();
            buttons = int(box->buttons().size());
            modality = box->windowModality();
            icon = box->icon();
            // Ends the box's loop, so ShowMessageBox() returns Ok to the comparison below.
            box->button(QMessageBox::Ok)->click();
        });
        QCOMPARE(Form->ShowMessageBox(QStringLiteral("已经设置保存路径为：<文件原目录>"), QMessageBox::Information),
                 int(QMessageBox::Ok));
        QCOMPARE(title, QStringLiteral("批量文件改名"));
        QCOMPARE(buttons, 1);
        QCOMPARE(modality, Qt::ApplicationModal);
        QCOMPARE(icon, QMessageBox::Information);
        QVERIFY(!runEnabledWhileBoxOpen);
    }

    void closingAsksNothingAndExitCloses()
    {
        ShowActive();
        Form->acExit->trigger();
        QVERIFY(!Form->isVisible());
        QVERIFY(Messages.isEmpty());
    }

    void closingTheWindowEndsTheProgramWhileTheStatusWindowShows()
    {
        ShowActive();
        // A second visible window. Closing the main window must end the program even though this
        // one is still open.
        Form->WaitingForm->show();
        // Delayed so that the closing happens inside exec(), whose return is being tested.
        QTimer::singleShot(0, Form.get(), [this] { Form->close(); });
        // A bound, not a wait: fails the test instead of hanging it if the loop never ends.
        QTimer bound;
        bound.setSingleShot(true);
        connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        bound.start(20000);
        // 0 means that closing the window ended the loop; the bound would end it with 1 after 20
        // seconds.
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(Messages.isEmpty());
    }

    void closingWhileTheWorkerAnalysesDoesNotHang()
    {
        // One small JPEG with a shooting date serves for all the files; they differ in name only.
        const std::string jpeg = JpegBuilder().DateTimeOriginal("2008:09:11 14:05:09").Bytes();
        // Enough files that the worker cannot finish them all in its first hand-over.
        constexpr int Files = 2000;
        Form->ParseThread->SetActive(true);
        for (int i = 0; i < Files; ++i)
            Form->FileQueue->Push(
                std::make_unique<TFileNameObject>(Folder->Write("p" + std::to_string(i) + ".jpg", jpeg)));
        // Serve the worker's calls until its first record is listed, and not one call more: the
        // worker then blocks in its next call, and the close below meets it there.
        QEventLoop serving;
        // Leaves the loop as soon as a record is added, so the main thread stops serving the
        // worker at a known point.
        ListChangeSpy listed(TListChange::lcAdded, [&serving] { serving.quit(); });
        // Declared after the spy it registers, so it is released first and the list is never left
        // with a destroyed observer at the end of the test.
        const TObserverRegistration told = Form->FileList->AddObserver(&listed);
        QTimer bound;
        bound.setSingleShot(true);
        connect(&bound, &QTimer::timeout, &serving, &QEventLoop::quit);
        bound.start(20000);
        serving.exec();
        // Zero here means that the loop ended by the 20-second bound and not by a listed record.
        QVERIFY(Form->FileList->Count() > 0);
        // If all 2000 were listed, the worker would have nothing left to do, and the close below
        // would no longer meet it at work.
        QVERIFY(Form->FileList->Count() < Files);
        Form->close();
        // Destroys the window while the worker is held up in its call. A shutdown that waited for
        // the worker without releasing that call would hang here.
        Form.reset();
        QVERIFY(Messages.isEmpty());
    }

    void statusWindowFollowsTheWorkersReports()
    {
        // The reports are made by calling the window directly, as the worker would, so no file is
        // needed. The first one also opens the status window.
        Form->FileParsed("/photos/a.jpg", TParseStatus::psError);
        QVERIFY(Form->WaitingForm->isVisible());
        QCOMPARE(Form->WaitingForm->lblCaption->text(), QStringLiteral("正在分析文件信息，请稍候..."));
        QCOMPARE(Form->WaitingForm->lblContent->text(), QStringLiteral("/photos/a.jpg---->错误"));

        // Its cancel switches the worker off.
        Form->ParseThread->SetActive(true);
        Form->WaitingForm->btnCancel->click();
        QVERIFY(!Form->ParseThread->IsActive());
        QVERIFY(Form->WaitingForm->isHidden());

        // A further report after the cancel is still written into the window, with the word for
        // ignored files after the arrow.
        Form->FileParsed("/photos/b.jpg", TParseStatus::psIgnored);
        QCOMPARE(Form->WaitingForm->lblContent->text(), QStringLiteral("/photos/b.jpg---->忽略"));
        // The idle report carries no path: it hides the window and leaves the last text as it was,
        // without showing an empty line.
        Form->FileParsed(std::string(), TParseStatus::psIdle);
        QVERIFY(Form->WaitingForm->isHidden());
        QCOMPARE(Form->WaitingForm->lblContent->text(), QStringLiteral("/photos/b.jpg---->忽略"));
    }

    void statusWindowEndsEachFrameOnTheLatestReport()
    {
        // Reports that come within a frame already drawn are shown at the frame's end, the last
        // one; the next report of a series and the end of the queue leave no older one shown.
        Form->FileParsed("/photos/a.jpg", TParseStatus::psDone);
        // The first report is drawn at once, without waiting for a frame to end.
        QCOMPARE(Form->WaitingForm->lblContent->text(), QStringLiteral("/photos/a.jpg---->完成"));
        // Two reports in quick succession: b may be skipped, but c, the later one, must be on show
        // once the frame ends. The check below allows up to 5 seconds for that.
        Form->FileParsed("/photos/b.jpg", TParseStatus::psError);
        Form->FileParsed("/photos/c.jpg", TParseStatus::psIgnored);
        QTRY_COMPARE_WITH_TIMEOUT(Form->WaitingForm->lblContent->text(), QStringLiteral("/photos/c.jpg---->忽略"),
                                  5000);
        // No waiting in this series: when the idle report comes, e may still be held back. It has
        // to be written before the window hides, so the text left behind is e's and not d's.
        Form->FileParsed("/photos/d.jpg", TParseStatus::psDone);
        Form->FileParsed("/photos/e.jpg", TParseStatus::psError);
        Form->FileParsed(std::string(), TParseStatus::psIdle);
        QVERIFY(Form->WaitingForm->isHidden());
        QCOMPARE(Form->WaitingForm->lblCaption->text(), QStringLiteral("正在分析文件信息，请稍候..."));
        QCOMPARE(Form->WaitingForm->lblContent->text(), QStringLiteral("/photos/e.jpg---->错误"));
    }
};

QTEST_MAIN(MainFormTest)
#include "MainForm_test.moc"
