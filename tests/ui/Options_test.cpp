// The naming and saving options of the window: the date pattern with its "<无>" choice, the
// prefix box, the choice for photos without a shooting date, the save folder and refresh.
// Folder pickers and message boxes are answered through the window's seams.
#include "JpegBuilder.h"
#include "WindowTestKit.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolBar>
#include <QtTest>

#include <optional>
#include <string>

namespace {

TFileInfo *Record(const std::string &dir, const std::string &baseName, bool dated)
{
    auto *record = new TFileInfo;
    record->IsValid = true;
    record->Status = TFileStatus::fsPending;
    record->Dir = dir;
    record->BaseName = baseName;
    record->Ext = ".jpg";
    record->HasExifDate = dated;
    if (dated)
        TryEncodeDateTime({2008, 9, 11, 14, 5, 9, 0}, record->ExifDate);
    record->HasFileDate = TryEncodeDateTime({2010, 1, 2, 3, 4, 6, 0}, record->FileDate);
    return record;
}

} // namespace

class OptionsTest : public QObject, private WindowTestKit {
    Q_OBJECT

private:
    // The prefix as each message box was shown, and whether an edit of it was still pending.
    struct TPrefixWhenShown {
        std::string Prefix;
        bool Pending;
    };
    QList<TPrefixWhenShown> PrefixWhenShown;
    QStringList PickerTitles;
    QStringList PickerInitialFolders;
    std::optional<QString> ChosenFolder; // empty: the picker is cancelled

    // Two photos taken in the same second, then one without a shooting date. The files are
    // real pictures: re-created rows select the first one, whose preview is loaded.
    void ListRecords()
    {
        for (const char *name : {"IMG_1.jpg", "IMG_2.jpg", "scan01.jpg"})
            Folder->Write(name, JpegBuilder().Picture(8, 8).Bytes());
        Form->FileList->AddRecord(Record(Folder->Dir(), "IMG_1", true));
        Form->FileList->AddRecord(Record(Folder->Dir(), "IMG_2", true));
        Form->FileList->AddRecord(Record(Folder->Dir(), "scan01", false));
        Form->ActionList1Update();
    }

    QStringList NewNames() const
    {
        QStringList names;
        for (int i = 0; i < Form->FileList->Count(); ++i)
            names.append(QString::fromStdString(Form->FileList->Item(i)->NewBaseName));
        return names;
    }

    void ShowActive()
    {
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        QApplication::setActiveWindow(Form.get());
        QVERIFY(QTest::qWaitForWindowActive(Form.get()));
    }

    // The user picks an item of a drop-down list.
    static void Pick(QComboBox *box, int item)
    {
        box->setCurrentIndex(item);
        emit box->activated(item);
    }

    void TypePrefix(const QString &text)
    {
        Form->edtPrefix->setFocus();
        QVERIFY(Form->edtPrefix->hasFocus());
        QTest::keyClicks(Form->edtPrefix, text);
    }

    int RowsCreated(QSignalSpy &spy) const { return int(spy.count()); }

private slots:
    void init()
    {
        Open();
        PrefixWhenShown.clear();
        OnMessage = [this] { PrefixWhenShown.append({Form->FileList->GetPrefix(), Form->PrefixChanged}); };
        PickerTitles.clear();
        PickerInitialFolders.clear();
        ChosenFolder.reset();
        TMainForm::FolderPresenter = [this](const QString &title, QString &folder) {
            PickerTitles.append(title);
            PickerInitialFolders.append(folder);
            if (!ChosenFolder)
                return false;
            folder = *ChosenFolder;
            return true;
        };
        ListRecords();
    }

    void cleanup()
    {
        Close();
        TMainForm::FolderPresenter = nullptr;
    }

    void datePatternChoiceRenamesAtOnce_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("prefixAfter");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("<无> with an empty prefix")
            << 7 << QString() << QStringLiteral("照片") << QStringList{"照片", "照片(0002)", "照片(0003)"};
        QTest::newRow("<无> replaces a typed prefix")
            << 7 << QStringLiteral("ABC") << QStringLiteral("照片") << QStringList{"照片", "照片(0002)", "照片(0003)"};
        QTest::newRow("YYYY with an empty prefix")
            << 6 << QString() << QString() << QStringList{"2008", "2008(0002)", "scan01"};
        // The lock moves the focus off the box, which applies the typed prefix first.
        QTest::newRow("YYYY after typing a prefix")
            << 6 << QStringLiteral("ABC") << QStringLiteral("ABC") << QStringList{"ABC2008", "ABC2008(0002)", "scan01"};
    }

    void datePatternChoiceRenamesAtOnce()
    {
        QFETCH(int, item);
        QFETCH(QString, typed);
        QFETCH(QString, prefixAfter);
        QFETCH(QStringList, names);
        ShowActive();
        if (!typed.isEmpty())
            TypePrefix(typed);

        Pick(Form->cbExpress, item);

        QCOMPARE(NewNames(), names);
        QCOMPARE(Form->edtPrefix->text(), prefixAfter);
        QCOMPARE(QString::fromStdString(Form->FileList->GetPrefix()), prefixAfter);
        QVERIFY(!Form->PrefixChanged);
        QCOMPARE(Form->FileList->GetDatePattern(), item == 7 ? std::string() : std::string("YYYY"));
        if (item == 7) {
            QCOMPARE(Messages.size(), 1);
            QCOMPARE(Messages[0].Text,
                     QStringLiteral("你选择不按照日期方式，为了有一个正常的文件名称，已经默认设置了文件“前缀”"));
            QCOMPARE(Messages[0].Icon, QMessageBox::Information);
        } else {
            QVERIFY(Messages.isEmpty());
        }
        QVERIFY(Form->cbExpress->isEnabled());
        QVERIFY(Form->edtPrefix->isEnabled());
    }

    void prefixTypedThenRunPressedIsAppliedBeforeTheRun()
    {
        ShowActive();
        TypePrefix(QStringLiteral("ABC"));
        QVERIFY(Form->FileList->GetPrefix().empty());

        // A tool bar button takes no focus: the box keeps it while the command runs.
        QTest::mouseClick(Form->ToolBar1->widgetForAction(Form->acRun), Qt::LeftButton);

        QVERIFY(!Messages.isEmpty());
        QCOMPARE(PrefixWhenShown[0].Prefix, std::string("ABC"));
        QVERIFY(!PrefixWhenShown[0].Pending);
    }

    void noShootingDateChoice()
    {
        Form->FileList->SetPrefix("P");
        Pick(Form->cbNoneExif, 1);
        QVERIFY(Form->FileList->GetUseFileDate());
        QCOMPARE(NewNames(), (QStringList{"P20080911.140509", "P20080911.140509(0002)", "P20100102.030406"}));
        Pick(Form->cbNoneExif, 0);
        QVERIFY(!Form->FileList->GetUseFileDate());
        QCOMPARE(NewNames().last(), QStringLiteral("scan01"));
        QVERIFY(Form->cbNoneExif->isEnabled());
    }

    void saveFolderChosenTwice_data()
    {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("saveDir");
        const QString folder = QStringLiteral("/tmp/相册");
        QTest::newRow("a folder gets its trailing slash") << folder << folder + u'/';
        QTest::newRow("the root keeps its one slash") << QStringLiteral("/") << QStringLiteral("/");
    }

    void saveFolderChosenTwice()
    {
        QFETCH(QString, picked);
        QFETCH(QString, saveDir);
        QSignalSpy rowsCreated(Form->lv->model(), &QAbstractItemModel::rowsInserted);
        ChosenFolder = picked;

        Pick(Form->cbSave, 1);
        QCOMPARE(QString::fromStdString(Form->FileList->GetSaveDir()), saveDir);
        QCOMPARE(RowsCreated(rowsCreated), 1);
        QCOMPARE(Form->StatusText(1), QStringLiteral("保存位置：") + saveDir);
        QCOMPARE(Messages.size(), 1);
        QCOMPARE(Messages[0].Text, QStringLiteral("已经设置保存路径：<") + saveDir + u'>');
        QCOMPARE(Messages[0].Icon, QMessageBox::Information);

        // The same folder again: the texts once more, the rows left as they are.
        Form->SetStatusText(1, QStringLiteral("文件总数：3个，选定：0个"));
        Pick(Form->cbSave, 1);
        QCOMPARE(RowsCreated(rowsCreated), 1);
        QCOMPARE(Form->StatusText(1), QStringLiteral("保存位置：") + saveDir);
        QCOMPARE(Messages.size(), 2);
        QCOMPARE(Messages[1].Text, Messages[0].Text);
        QCOMPARE(PickerTitles, (QStringList{"请选择保存目录", "请选择保存目录"}));
        QCOMPARE(PickerInitialFolders, (QStringList{QString(), QString()}));
    }

    void saveFolderCancelledChangesNothing_data()
    {
        QTest::addColumn<bool>("chosenBefore");
        QTest::newRow("no folder before") << false;
        QTest::newRow("a folder before") << true;
    }

    void saveFolderCancelledChangesNothing()
    {
        QFETCH(bool, chosenBefore);
        if (chosenBefore) {
            ChosenFolder = QString::fromStdString(Folder->Path().string());
            Pick(Form->cbSave, 1);
            ChosenFolder.reset();
        }
        const std::string saveDir = Form->FileList->GetSaveDir();
        const QString status = Form->StatusText(1);
        const qsizetype messages = Messages.size();
        QSignalSpy rowsCreated(Form->lv->model(), &QAbstractItemModel::rowsInserted);

        Pick(Form->cbSave, 1);

        QCOMPARE(Form->FileList->GetSaveDir(), saveDir);
        QCOMPARE(Form->StatusText(1), status);
        QCOMPARE(Messages.size(), messages);
        QCOMPARE(RowsCreated(rowsCreated), 0);
        QCOMPARE(Form->cbSave->currentIndex(), 1);
    }

    void originalFolderChoiceEmptiesTheSaveFolder()
    {
        ChosenFolder = QString::fromStdString(Folder->Path().string());
        Pick(Form->cbSave, 1);
        QSignalSpy rowsCreated(Form->lv->model(), &QAbstractItemModel::rowsInserted);

        Pick(Form->cbSave, 0);

        QVERIFY(Form->FileList->GetSaveDir().empty());
        QCOMPARE(Form->StatusText(1), QStringLiteral("保存位置：文件原目录"));
        QCOMPARE(Messages.last().Text, QStringLiteral("已经设置保存路径为：<文件原目录>"));
        QCOMPARE(Messages.last().Icon, QMessageBox::Information);
        QCOMPARE(RowsCreated(rowsCreated), 0);
    }

    void refreshNumbersTheRemainingDuplicatesAgain()
    {
        // Records arrive numbered as a refresh numbers them.
        Form->FileList->AddRecord(Record(Folder->Dir(), "IMG_3", true));
        QCOMPARE(NewNames(), (QStringList{"20080911.140509", "20080911.140509(0002)", "scan01", "20080911.140509(0003)"}));
        Form->acRefresh->trigger();
        QCOMPARE(NewNames(), (QStringList{"20080911.140509", "20080911.140509(0002)", "scan01", "20080911.140509(0003)"}));

        Form->lv->Rows()->RemoveRowsAndRecords({1});
        Form->ActionList1Update();
        Form->acRefresh->trigger();
        QCOMPARE(NewNames(), (QStringList{"20080911.140509", "scan01", "20080911.140509(0002)"}));
        QVERIFY(Form->acRefresh->isEnabled());
        QVERIFY(Messages.isEmpty());
    }
};

QTEST_MAIN(OptionsTest)
#include "Options_test.moc"
