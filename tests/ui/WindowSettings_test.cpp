// SPDX-License-Identifier: GPL-3.0-or-later
// The window remembers its options and layout across a restart, and a session that changes
// nothing writes no settings.
#include "WindowTestKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QtTest>

// Checks what the main form stores when it closes and what a newly built form takes back from it.
// A restart is played within one process: the form is closed, then Form is replaced by another
// TMainForm that reads the same settings file. The close must come first, since the tests look for
// the file, or build the next form, right after it. Form, Folder and Messages come from the kit,
// which init and cleanup open and close around each test.
class WindowSettingsTest : public QObject, private WindowTestKit {
    Q_OBJECT

private:
    // Where the window keeps its settings: the kit points QSettings at the test's own folder.
    static QString SettingsFile()
    {
        // The temporary QSettings is built only to ask for its path. It sets no value, so it
        // creates no file that would upset the check for an untouched session.
        return QFileInfo(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("quillmark"),
                                   QStringLiteral("quillmark"))
                             .fileName())
            .absoluteFilePath();
    }

    void ShowAndClose()
    {
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        Form->close();
    }

private slots:
    void init() { Open(); }
    void cleanup() { Close(); }

    void untouchedSessionWritesNothing()
    {
        ShowAndClose();
        QVERIFY2(!QFileInfo::exists(SettingsFile()), qPrintable(SettingsFile()));
    }

    void optionsAndLayoutSurviveARestart()
    {
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        // The user's choices, as the handlers apply them.
        Form->cbExpress->setCurrentIndex(4); // YYYYMMDD
        Form->cbExpressChange();
        Form->edtPrefix->setText(QStringLiteral("北京游玩"));
        // setText moves no focus and so ends no edit; the exit handler is called directly to apply
        // the prefix.
        Form->edtPrefixExit();
        Form->cbNoneExif->setCurrentIndex(2);
        Form->cbNoneExifChange();
        Form->cbFolders->setCurrentIndex(2);
        Form->cbFoldersChange();
        Form->cbCompanions->setCurrentIndex(TOptionsBar::CompanionsAloneItem);
        Form->cbCompanionsChange();
        Form->chkVideos->setChecked(false);
        const QString copies = QString::fromStdString(Folder->Dir()) + QStringLiteral("/copies");
        QVERIFY(QDir().mkpath(copies));
        // Answers the folder choice in place of a dialog. The lambda holds copies by reference and
        // the presenter is static, so it is reset before copies goes out of scope.
        TMainForm::FolderPresenter = [&copies](const QString &, QString &folder) {
            folder = copies;
            return true;
        };
        Form->cbSave->setCurrentIndex(TOptionsBar::OtherFolderItem);
        Form->cbSaveChange();
        TMainForm::FolderPresenter = nullptr;
        // The size must differ from the one the form opened with, or the comparison after the
        // restart would pass with nothing restored.
        Form->resize(Form->width() + 40, Form->height() + 30);
        const QSize size = Form->size();
        const qsizetype shown = Messages.size();
        Form->close();
        QVERIFY(QFileInfo::exists(SettingsFile()));

        // The new form is built before the assignment destroys the old one, so the settings must
        // already be written by close(), not by the destructor.
        Form = std::make_unique<TMainForm>();
        QCOMPARE(Form->cbExpress->currentText(), QStringLiteral("YYYYMMDD"));
        QCOMPARE(Form->FileList->GetPrefix(), std::string("北京游玩"));
        QCOMPARE(Form->edtPrefix->text(), QStringLiteral("北京游玩"));
        QCOMPARE(int(Form->FileList->GetNoExifChoice()), 2);
        QCOMPARE(Form->cbFolders->currentIndex(), 2);
        QVERIFY(!Form->FileList->GetFolderPattern().Pattern().empty());
        QCOMPARE(Form->cbCompanions->currentIndex(), TOptionsBar::CompanionsAloneItem);
        QVERIFY(!Form->chkVideos->isChecked());
        QCOMPARE(Form->cbSave->currentIndex(), TOptionsBar::OtherFolderItem);
        // The save folder comes back with a trailing slash: "/copies" is chosen, "/copies/" is
        // returned.
        QCOMPARE(QString::fromStdString(Form->FileList->GetSaveDir()), copies + u'/');
        QCOMPARE(Form->size(), size);
        // The options come back without the messages their choice showed.
        QCOMPARE(Messages.size(), shown);
    }

    void goneSaveFolderLeavesFilesInPlace()
    {
        const QString copies = QString::fromStdString(Folder->Dir()) + QStringLiteral("/gone");
        QVERIFY(QDir().mkpath(copies));
        TMainForm::FolderPresenter = [&copies](const QString &, QString &folder) {
            folder = copies;
            return true;
        };
        Form->cbSave->setCurrentIndex(TOptionsBar::OtherFolderItem);
        Form->cbSaveChange();
        TMainForm::FolderPresenter = nullptr;
        ShowAndClose();
        // Removed only after the close, so the stored settings still name a folder that the next
        // form cannot find.
        QVERIFY(QDir(copies).removeRecursively());

        Form = std::make_unique<TMainForm>();
        QCOMPARE(Form->cbSave->currentIndex(), 0);
        QVERIFY(Form->FileList->GetSaveDir().empty());
    }
};

// Supplies main(), which runs the private slots as tests with init and cleanup around each.
QTEST_MAIN(WindowSettingsTest)
#include "WindowSettings_test.moc"
