// SPDX-License-Identifier: GPL-3.0-or-later
// The naming and saving options of the window: the date pattern with its "<无>" choice, the
// prefix box, the choice for photos without a shooting date, the save folder, refresh and the
// time shift dialog. Folder pickers, the time shift dialog and message boxes are answered
// through the window's seams.
#include "FolderProbe.h"
#include "JpegBuilder.h"
#include "WindowTestKit.h"

#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolBar>
#include <QtTest>

#include <optional>
#include <string>

namespace {

std::unique_ptr<TFileInfo> Record(const std::string &dir, const std::string &baseName, bool dated)
{
    auto record = std::make_unique<TFileInfo>();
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

    QString ToolTip(int row) const { return Form->lv->model()->index(row, 2).data(Qt::ToolTipRole).toString(); }

    // The value of the EXIF panel's row of that name, empty when there is none.
    QString ExifRow(const QString &name) const
    {
        for (int row = 0; row < Form->lvExif->rowCount(); ++row)
            if (Form->lvExif->item(row, 1)->text() == name)
                return Form->lvExif->item(row, 2)->text();
        return {};
    }

    // The time shift dialog's rows as "camera/count/shift".
    static QStringList ShiftRows(const TTimeShiftForm &form)
    {
        QStringList rows;
        for (int row = 0; row < form.tbCameras->rowCount(); ++row)
            rows << form.tbCameras->item(row, TTimeShiftForm::CameraColumn)->text() + u'/'
                        + form.tbCameras->item(row, TTimeShiftForm::CountColumn)->text() + u'/'
                        + form.tbCameras->item(row, TTimeShiftForm::ShiftColumn)->text();
        return rows;
    }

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
        TMainForm::TimeShiftPresenter = nullptr;
        TTimeShiftForm::TrueTimePresenter = nullptr;
    }

    // The names are rebuilt with the options locked; the focus comes back to where the
    // keyboard was, instead of falling into the list.
    void keyboardChangeOfAListKeepsItsFocus_data()
    {
        QTest::addColumn<bool>("patternList");
        QTest::newRow("date pattern") << true;
        QTest::newRow("photos without a shooting date") << false;
    }

    void keyboardChangeOfAListKeepsItsFocus()
    {
        QFETCH(bool, patternList);
        QComboBox *box = patternList ? Form->cbExpress : Form->cbNoneExif;
        ShowActive();
        box->setFocus(Qt::TabFocusReason);
        const QStringList before = NewNames();

        QTest::keyClick(box, Qt::Key_Down);

        QCOMPARE(box->currentIndex(), 1);
        QVERIFY(NewNames() != before);
        QCOMPARE(QApplication::focusWidget(), box);
        QVERIFY(box->isEnabled());
    }

    void prefixAppliedByKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("staysInTheBox");
        QTest::newRow("Enter: applied, typing goes on") << int(Qt::Key_Return) << true;
        QTest::newRow("Tab: applied, on to the next list") << int(Qt::Key_Tab) << false;
    }

    void prefixAppliedByKeyboard()
    {
        QFETCH(int, key);
        QFETCH(bool, staysInTheBox);
        ShowActive();
        TypePrefix(QStringLiteral("ABC"));
        QCOMPARE(Form->FileList->GetPrefix(), std::string());

        QTest::keyClick(Form->edtPrefix, Qt::Key(key));

        QCOMPARE(Form->FileList->GetPrefix(), std::string("ABC"));
        QCOMPARE(NewNames().first(), QStringLiteral("ABC20080911.140509"));
        QVERIFY(!Form->PrefixChanged);
        QCOMPARE(QApplication::focusWidget(),
                 staysInTheBox ? static_cast<QWidget *>(Form->edtPrefix) : Form->cbNoneExif);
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

    // "<无>" fills in "照片"; the next date pattern brings back the prefix the user had, unless
    // the filled-in one was edited meanwhile.
    void noPatternGivesBackTheUsersPrefix_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("editedDuring");
        QTest::addColumn<QString>("prefixAfter");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("empty prefix") << QString() << QString() << QString()
                                      << QStringList{"2008", "2008(0002)", "scan01"};
        QTest::newRow("typed prefix") << QStringLiteral("ABC") << QString() << QStringLiteral("ABC")
                                      << QStringList{"ABC2008", "ABC2008(0002)", "scan01"};
        QTest::newRow("edited while <无>") << QStringLiteral("ABC") << QStringLiteral("Trip") << QStringLiteral("Trip")
                                           << QStringList{"Trip2008", "Trip2008(0002)", "scan01"};
    }

    void noPatternGivesBackTheUsersPrefix()
    {
        QFETCH(QString, typed);
        QFETCH(QString, editedDuring);
        QFETCH(QString, prefixAfter);
        QFETCH(QStringList, names);
        ShowActive();
        if (!typed.isEmpty())
            TypePrefix(typed);
        Pick(Form->cbExpress, 7);
        QCOMPARE(Form->edtPrefix->text(), QStringLiteral("照片"));
        if (!editedDuring.isEmpty()) {
            Form->edtPrefix->setFocus();
            QTest::keyClick(Form->edtPrefix, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(Form->edtPrefix, editedDuring);
        }

        Pick(Form->cbExpress, 6);

        QCOMPARE(Form->edtPrefix->text(), prefixAfter);
        QCOMPARE(QString::fromStdString(Form->FileList->GetPrefix()), prefixAfter);
        QCOMPARE(NewNames(), names);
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

    // Pasted, as most of these characters cannot be typed; leaving the box applies or refuses.
    void aPrefixNoNameShouldHoldIsRefusedAndTheBoxReturnsToTheOldOne_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("text");
        QTest::newRow("slash") << QStringLiteral("A/B")
                               << QStringLiteral("前缀不能包含字符“/”，它在文件名中表示目录。");
        QTest::newRow("colon, forbidden on Windows")
            << QStringLiteral("A:B") << QStringLiteral("前缀不能包含字符“:”，Windows 的文件名不允许使用它。");
        QTest::newRow("pipe, forbidden on Windows")
            << QStringLiteral("照片|") << QStringLiteral("前缀不能包含字符“|”，Windows 的文件名不允许使用它。");
        QTest::newRow("tab") << QStringLiteral("A\tB") << QStringLiteral("前缀不能包含控制字符（0x09）。");
        QTest::newRow("escape") << QStringLiteral("A\x1b") << QStringLiteral("前缀不能包含控制字符（0x1B）。");
        QTest::newRow("trailing dot") << QStringLiteral("ABC.") << QStringLiteral("前缀不能以“.”结尾。");
        QTest::newRow("trailing space") << QStringLiteral("ABC ") << QStringLiteral("前缀不能以空格结尾。");
    }

    void aPrefixNoNameShouldHoldIsRefusedAndTheBoxReturnsToTheOldOne()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, text);
        ShowActive();
        TypePrefix(QStringLiteral("ABC"));
        Form->cbSave->setFocus();
        QCOMPARE(NewNames().first(), QStringLiteral("ABC20080911.140509"));

        Form->edtPrefix->setFocus();
        Form->edtPrefix->setText(pasted);
        Form->cbSave->setFocus();

        QCOMPARE(Messages.size(), 1);
        QCOMPARE(Messages[0].Text, text);
        QCOMPARE(Messages[0].Icon, QMessageBox::Warning);
        QCOMPARE(Form->edtPrefix->text(), QStringLiteral("ABC"));
        QCOMPARE(Form->FileList->GetPrefix(), std::string("ABC"));
        QCOMPARE(NewNames().first(), QStringLiteral("ABC20080911.140509"));
        QVERIFY(!Form->PrefixChanged);
        QVERIFY(Form->edtPrefix->isEnabled());
    }

    void noShootingDateChoice()
    {
        Form->FileList->SetPrefix("P");
        Pick(Form->cbNoneExif, 1);
        QCOMPARE(Form->FileList->GetNoExifChoice(), TNoExifChoice::ncFileDate);
        QCOMPARE(NewNames(), (QStringList{"P20080911.140509", "P20080911.140509(0002)", "P20100102.030406"}));
        Pick(Form->cbNoneExif, 0);
        QCOMPARE(Form->FileList->GetNoExifChoice(), TNoExifChoice::ncKeepName);
        QCOMPARE(NewNames().last(), QStringLiteral("scan01"));
        QVERIFY(Form->cbNoneExif->isEnabled());
    }

    void fileNameDateChoice()
    {
        Form->FileList->AddRecord(Record(Folder->Dir(), "IMG-20190102-WA0003", false));
        QCOMPARE(Form->cbNoneExif->count(), 3);
        QCOMPARE(Form->cbNoneExif->itemText(2), QStringLiteral("使用文件名中的日期"));

        Pick(Form->cbNoneExif, 2);

        QCOMPARE(Form->FileList->GetNoExifChoice(), TNoExifChoice::ncFileName);
        // The messenger copy takes the day in its name, the scan (no date in its name) its file date.
        QCOMPARE(NewNames(),
                 (QStringList{"20080911.140509", "20080911.140509(0002)", "20100102.030406", "20190102.000000"}));
        QCOMPARE(ToolTip(3), QStringLiteral("日期来源：文件名 2019/1/2（只有日期，时间按 00:00:00）"));
        QCOMPARE(ToolTip(2), QStringLiteral("日期来源：文件日期 2010/1/2 03:04:06"));
        QCOMPARE(ToolTip(0), QStringLiteral("日期来源：EXIF 拍摄时间 2008/9/11 14:05:09"));
    }

    // Two cameras: the one that wrote no make or model, and a Nikon. Each row takes its shift,
    // the names follow at once, and the EXIF panel and the tooltip say what was applied.
    void timeShiftDialogShiftsEachCamera()
    {
        Form->FileList->Item(1)->Make = "NIKON";
        Form->FileList->Item(1)->CameraModel = "D750";
        PressOnRow(1);
        QCOMPARE(ExifRow(QStringLiteral("日期来源")), QStringLiteral("EXIF 拍摄时间 2008/9/11 14:05:09"));
        QStringList rows;
        bool referenceEnabled = true;
        TMainForm::TimeShiftPresenter = [&](TTimeShiftForm &form) {
            rows = ShiftRows(form);
            referenceEnabled = form.btnReference->isEnabled();
            form.tbCameras->item(form.CameraRow("nikon d750"), TTimeShiftForm::ShiftColumn)->setText("-1 00:00");
            form.tbCameras->item(0, TTimeShiftForm::ShiftColumn)->setText(" +00:00:01 ");
            form.accept();
            return form.result() == QDialog::Accepted;
        };

        QVERIFY(Form->acTimeShift->isEnabled());
        Form->acTimeShift->trigger();

        QCOMPARE(rows, (QStringList{"所有相机/2/+00:00:00", "（未记录相机）/1/", "NIKON D750/1/"}));
        QVERIFY(referenceEnabled); // the pressed row is the Nikon's photo
        QCOMPARE(NewNames(), (QStringList{"20080911.140510", "20080910.140509", "scan01"}));
        const QString shifted = QStringLiteral("EXIF 拍摄时间，校正 -1 00:00:00 后 2008/9/10 14:05:09");
        QCOMPARE(ExifRow(QStringLiteral("日期来源")), shifted);
        QCOMPARE(ToolTip(1), QStringLiteral("日期来源：") + shifted);
        QCOMPARE(ToolTip(2), QStringLiteral("日期来源：无（保留原文件名）"));

        // Opened again, the dialog shows the shifts in force; a cancel changes nothing.
        TMainForm::TimeShiftPresenter = [&](TTimeShiftForm &form) {
            rows = ShiftRows(form);
            form.tbCameras->item(0, TTimeShiftForm::ShiftColumn)->setText("+05:00");
            form.reject();
            return form.result() == QDialog::Accepted;
        };
        Form->acTimeShift->trigger();
        QCOMPARE(rows, (QStringList{"所有相机/2/+00:00:01", "（未记录相机）/1/", "NIKON D750/1/-1 00:00:00"}));
        QCOMPARE(NewNames(), (QStringList{"20080911.140510", "20080910.140509", "scan01"}));
        QVERIFY(Messages.isEmpty());
    }

    // A photo of a clock: the camera recorded 14:05:09, the clock showed 16:07:10. The
    // selected photo's camera gets the difference, and every photo of that camera moves.
    void timeShiftFromAReferencePhoto()
    {
        Form->lv->selectRow(1);
        TDateTime truth = 0;
        QVERIFY(TryEncodeDateTime({2008, 9, 11, 16, 7, 10, 0}, truth));
        std::string askedFor;
        TTimeShiftForm::TrueTimePresenter = [&](const TFileInfo &photo, TDateTime &answer) {
            askedFor = photo.BaseName;
            answer = truth;
            return true;
        };
        QStringList rows;
        TMainForm::TimeShiftPresenter = [&](TTimeShiftForm &form) {
            form.btnReference->click();
            rows = ShiftRows(form);
            form.accept();
            return form.result() == QDialog::Accepted;
        };

        Form->acTimeShift->trigger();

        QCOMPARE(askedFor, std::string("IMG_2"));
        QCOMPARE(rows, (QStringList{"所有相机/2/+00:00:00", "（未记录相机）/2/+02:02:01"}));
        QCOMPARE(NewNames(), (QStringList{"20080911.160710", "20080911.160710(0002)", "scan01"}));

        // A photo without a shooting date is no reference.
        Form->lv->clearSelection();
        Form->lv->selectRow(2);
        bool referenceEnabled = true;
        TMainForm::TimeShiftPresenter = [&](TTimeShiftForm &form) {
            referenceEnabled = form.btnReference->isEnabled();
            return false;
        };
        Form->acTimeShift->trigger();
        QVERIFY(!referenceEnabled);
    }

    // A photo without a recorded camera as the reference, and a shift of eighty years: the
    // texts stay whole and single, and the row whose date has become suspicious is marked.
    void timeShiftDialogKeepsItsTextsWholeAndMarksSuspiciousDates()
    {
        TTimeShiftTable shifts;
        shifts.SetForAll(-29220LL * 24 * 3600);
        Form->FileList->SetTimeShifts(shifts);
        Form->lv->selectRow(0);
        QString reference;
        QString accessible;
        int width = 0;
        bool wraps = true;
        TMainForm::TimeShiftPresenter = [&](TTimeShiftForm &form) {
            form.show();
            if (!QTest::qWaitForWindowExposed(&form))
                return false;
            reference = form.lbReference->text();
            accessible = form.tbCameras->accessibleName();
            wraps = form.tbCameras->wordWrap();
            width = form.tbCameras->columnWidth(TTimeShiftForm::ShiftColumn)
                    - form.tbCameras->fontMetrics().horizontalAdvance(
                        form.tbCameras->item(0, TTimeShiftForm::ShiftColumn)->text());
            form.accept();
            return form.result() == QDialog::Accepted;
        };

        Form->acTimeShift->trigger();

        QCOMPARE(reference, QStringLiteral("参考照片：IMG_1.jpg（未记录相机）"));
        QVERIFY(!accessible.isEmpty());
        QVERIFY(!wraps);
        QVERIFY2(width > 0, qPrintable(QString::number(width)));
        const QModelIndex name = Form->lv->model()->index(0, 2);
        QVERIFY(!name.data(Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(name.data(Qt::AccessibleTextRole).toString().endsWith(QStringLiteral("（日期可疑）")));
        // A date of its own file name is no shooting date: no mark.
        QVERIFY(Form->lv->model()->index(2, 2).data(Qt::DecorationRole).isNull());
    }

    void timeShiftThatIsNoShiftKeepsTheDialogOpen()
    {
        int result = -1;
        QString error;
        TMainForm::TimeShiftPresenter = [&](TTimeShiftForm &form) {
            form.tbCameras->item(0, TTimeShiftForm::ShiftColumn)->setText("one hour");
            form.accept();
            result = form.result();
            error = form.lbError->isHidden() ? QString() : form.lbError->text();
            return false;
        };

        Form->acTimeShift->trigger();

        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(error, QStringLiteral("“所有相机”的时间校正“one hour”无法识别，格式为 ±[天 ]时:分[:秒]。"));
        // The names the records were listed with, unshifted.
        QCOMPARE(NewNames(), (QStringList{"20080911.140509", "20080911.140509(0002)", "scan01"}));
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

    // The layouts are shown as today's folders; the new-name column shows the folder part
    // before the run, and the run puts the dated photos there and leaves the scan in place.
    void dateFolderChoiceShowsAndMakesTheFolders()
    {
        // Each layout in words with an example: today's folders read as one fixed folder.
        QCOMPARE(Form->cbFolders->count(), 6);
        QCOMPARE(Form->cbFolders->itemText(0), QStringLiteral("不分文件夹"));
        QCOMPARE(Form->cbFolders->itemText(1), QStringLiteral("年/月（例如 2019/07）"));
        QCOMPARE(Form->cbFolders->itemText(3), QStringLiteral("年/年-月-日（例如 2019/2019-07-01）"));
        QCOMPARE(Form->cbFolders->itemText(5), QStringLiteral("年/月-日（例如 2019/07-01）"));
        const auto shown = [this](int row) { return Form->lv->model()->index(row, 2).data().toString(); };

        Pick(Form->cbFolders, 1);

        QCOMPARE(Form->FileList->GetFolderPattern().Pattern(), std::string("YYYY/MM"));
        QCOMPARE(shown(0), QStringLiteral("2008/09/20080911.140509.jpg"));
        QCOMPARE(shown(1), QStringLiteral("2008/09/20080911.140509(0002).jpg"));
        QCOMPARE(shown(2), QStringLiteral("scan01.jpg"));

        Form->acRun->trigger();

        QCOMPARE(FolderEntries(Folder->Dir() + "2008/09"),
                 (std::vector<std::string>{"20080911.140509(0002).jpg", "20080911.140509.jpg"}));
        QVERIFY(Exists(Folder->Dir() + "scan01.jpg"));
        QVERIFY(Form->cbFolders->isEnabled());

        Pick(Form->cbFolders, 0);
        QVERIFY(Form->FileList->GetFolderPattern().IsNone());
    }

    // A RAW of a listed JPEG's stem joins its row, with the sidecar; the options'
    // "附属文件：" choice "一起改名" renames the group as one, "不处理" lists the RAW on its own row
    // again and leaves the sidecar.
    void companionsChoice_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QStringList>("files");
        // The run and its undo count files alike, and say how many were companions.
        QTest::addColumn<QStringList>("summaries");
        QTest::newRow("一起改名") << 0
                                  << QStringList{"20080911.140509(0002).jpg", "20080911.140509.CR2",
                                                 "20080911.140509.jpg", "20080911.140509.xmp", "scan01.jpg"}
                                  << QStringList{
                                         "操作已经完成，一共是5个，其中成功4个，忽略1个，失败0个。其中附属文件2个。",
                                         "撤销已经完成，一共是4个，其中成功4个，失败0个。其中附属文件2个。"};
        // Shot in the same second, numbered by name: the RAW IMG_1 before IMG_2.
        QTest::newRow("不处理") << 1
                                << QStringList{"20080911.140509(0002).CR2", "20080911.140509(0003).jpg",
                                               "20080911.140509.jpg", "IMG_1.xmp", "scan01.jpg"}
                                << QStringList{"操作已经完成，一共是4个，其中成功3个，忽略1个，失败0个。",
                                               "撤销已经完成，一共是3个，其中成功3个，失败0个。"};
    }
    void companionsChoice()
    {
        QFETCH(int, item);
        QFETCH(QStringList, files);
        QFETCH(QStringList, summaries);
        Folder->Write("IMG_1.CR2", "raw");
        Folder->Write("IMG_1.xmp", "sidecar");
        std::unique_ptr<TFileInfo> raw = Record(Folder->Dir(), "IMG_1", true);
        raw->Ext = ".CR2";
        QVERIFY(Form->Batch->Add(std::move(raw)));
        QCOMPARE(Form->lv->model()->rowCount(), 3);
        QCOMPARE(ToolTip(0),
                 QStringLiteral("日期来源：EXIF 拍摄时间 2008/9/11 14:05:09\n附属文件：IMG_1.CR2、IMG_1.xmp"));
        PressOnRow(0);
        QCOMPARE(ExifRow(QStringLiteral("附属文件")), QStringLiteral("IMG_1.CR2、IMG_1.xmp"));
        QCOMPARE(Form->cbCompanions->currentIndex(), 0);
        QVERIFY(Form->cbCompanions->isEnabled());

        Pick(Form->cbCompanions, item);
        QCOMPARE(Form->lv->model()->rowCount(), item == 0 ? 3 : 4);
        Messages.clear();
        Form->acRun->trigger();
        QCOMPARE(Messages.value(0).Text, summaries[0]);
        if (item == 0)
            QCOMPARE(ExifRow(QStringLiteral("附属文件")), QStringLiteral("20080911.140509.CR2、20080911.140509.xmp"));

        QStringList entries;
        for (const std::string &name : FolderEntries(Folder->Dir()))
            entries << QString::fromStdString(name);
        QCOMPARE(entries, files);

        Form->ActionList1Update();
        Form->acUndo->trigger();
        QCOMPARE(Messages.value(1).Text, summaries[1]);
    }

    // A JPEG arriving after its RAW takes the RAW's row: the list shows each row's record
    // once, and no row outlives a record that went into a group, also when the choice is
    // switched off and on again.
    void aPhotoTakingItsGroupsRowLeavesNoRowBehind()
    {
        const auto rowsMatchTheList = [this] {
            const TFileListModel *rows = Form->lv->Rows();
            if (rows->rowCount() != Form->FileList->Count())
                return false;
            for (int row = 0; row < rows->rowCount(); ++row)
                if (rows->Record(row) != Form->FileList->Item(row))
                    return false;
            return true;
        };
        const int before = Form->lv->model()->rowCount();
        std::unique_ptr<TFileInfo> raw = Record(Folder->Dir(), "IMG_9", true);
        raw->Ext = ".CR2";
        QVERIFY(Form->Batch->Add(std::move(raw)));
        QVERIFY(Form->Batch->Add(Record(Folder->Dir(), "IMG_9", true)));
        QCOMPARE(Form->lv->model()->rowCount(), before + 1);
        QVERIFY(rowsMatchTheList());

        for (const int item : {1, 0, 1}) {
            Pick(Form->cbCompanions, item);
            QCOMPARE(Form->lv->model()->rowCount(), before + (item == 0 ? 1 : 2));
            QVERIFY(rowsMatchTheList());
        }
    }

    void refreshNumbersTheRemainingDuplicatesAgain()
    {
        // Records arrive numbered as a refresh numbers them.
        Form->FileList->AddRecord(Record(Folder->Dir(), "IMG_3", true));
        QCOMPARE(NewNames(),
                 (QStringList{"20080911.140509", "20080911.140509(0002)", "scan01", "20080911.140509(0003)"}));
        Form->acRefresh->trigger();
        QCOMPARE(NewNames(),
                 (QStringList{"20080911.140509", "20080911.140509(0002)", "scan01", "20080911.140509(0003)"}));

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
