// SPDX-License-Identifier: GPL-3.0-or-later
// Adding files without the window: the dialogs answered through their seams, what is queued,
// the messages and the lock recorded. Drops take photos by name; a folder scan locks once and
// queues in order; the program's paths ask one subfolder question and name what they skip; the
// open dialog follows the video choice.
#include "TempFolder.h"
#include "ui/TFileAdder.h"
#include "ui/TSelectOptionForm.h"
#include "ui/TWaitingForm.h"

#include <QFileDialog>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using TPaths = std::vector<std::string>;

namespace {

// Plays both roles the adder needs from the window, so init() passes the same object for both
// interface parameters. Calls are only noted down, without showing a box or filling a list, and
// the tests compare the fields afterwards.
class RecordingWindow : public IWindowHost, public IAddingTarget {
public:
    // The answer VideosTaken() gives. Setting it tells the adder nothing, so a test that changes
    // it between two dialogs calls VideosChanged() itself.
    bool Videos = false;
    TPaths Queued;
    int FoldersAdded = 0;
    QStringList Messages;
    // Keeps the last text sent to panel 0; texts for other panels are dropped.
    QString Panel0;
    // Holds one entry per SetBusy() call, in order. A scan that locked twice would give four
    // entries instead of {true, false}, even if it unlocked correctly.
    QList<bool> Locks;

    // Answers Ok at once, so a test never waits for a person. The icon is not kept, which leaves
    // only the text to compare.
    int ShowMessageBox(const QString &text, QMessageBox::Icon) override
    {
        Messages << text;
        return QMessageBox::Ok;
    }
    void SetStatusText(int panel, const QString &text) override
    {
        if (panel == 0)
            Panel0 = text;
    }
    void SetBusy(bool busy) override { Locks << busy; }
    bool VideosTaken() const override { return Videos; }
    // Appends, so files queued in several batches end up in one list in the order of the calls.
    void QueueFiles(TPaths paths) override { Queued.insert(Queued.end(), paths.begin(), paths.end()); }
    void FolderAdded() override { ++FoldersAdded; }
};

} // namespace

// Each test drives a real TFileAdder with no parent widget and looks at what reached the
// RecordingWindow. Qt Test calls init() and cleanup() around every test function and every data
// row, so no queue, message or lock carries over.
class FileAdderTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempFolder> Folder;
    std::unique_ptr<RecordingWindow> Window;
    std::unique_ptr<TWaitingForm> Status;
    // Declared after the window and the status form it is built from, so it would also be
    // destroyed before them.
    std::unique_ptr<TFileAdder> Adder;
    int SubdirsAsked = 0;

private slots:
    void init()
    {
        Folder = std::make_unique<TempFolder>();
        Window = std::make_unique<RecordingWindow>();
        Status = std::make_unique<TWaitingForm>(nullptr);
        Adder = std::make_unique<TFileAdder>(nullptr, *Window, *Window, *Status);
        SubdirsAsked = 0;
        // The presenter is a static member, shared by all adders, and this one captures the
        // current test object. It counts the question and answers Ok with subfolders included, so
        // scans in these tests go into subfolders without a dialog.
        TFileAdder::SubdirsPresenter = [this](bool &includeSubdirs) {
            ++SubdirsAsked;
            includeSubdirs = true;
            return int(TSelectOptionForm::mrOk);
        };
    }

    void cleanup()
    {
        // The static seams are emptied first because they may hold references to locals of a test
        // function that has returned, such as titles or firstFilters. The adder then goes before
        // the status form and the window it was given.
        TFileAdder::OpenFilesPresenter = {};
        TFileAdder::FolderPresenter = {};
        TFileAdder::SubdirsPresenter = {};
        Adder.reset();
        Status.reset();
        Window.reset();
        Folder.reset();
    }

    void dropsTakePhotosByName_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<bool>("videos");
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<QString>("message");

        // The number is part of the text, so each row that expects this message must have exactly
        // two ignored entries.
        const QString ignoredTwo = QStringLiteral("本软件只处理照片和视频文件，你拖放的2个其他文件已经被忽略！");
        QTest::newRow("photos and a RAW in any case") << QStringList{"/p/a.JPG", "/p/b.nef", "/p/c.Heic"} << false
                                                      << QStringList{"/p/a.JPG", "/p/b.nef", "/p/c.Heic"} << QString();
        QTest::newRow("a .jpe and a text are ignored")
            << QStringList{"/p/a.jpe", "/p/b.txt", "/p/c.jpg"} << false << QStringList{"/p/c.jpg"} << ignoredTwo;
        // With videos not taken, both entries count as ignored files: nothing is queued and the
        // message says 2.
        QTest::newRow("videos only while taken")
            << QStringList{"/p/m.MOV", "/p/n.mp4"} << false << QStringList{} << ignoredTwo;
        QTest::newRow("videos taken") << QStringList{"/p/m.MOV"} << true << QStringList{"/p/m.MOV"} << QString();
        // A web address has no local path.
        QTest::newRow("not a local file")
            << QStringList{QString(), QString(), "/p/a.jpg"} << false << QStringList{"/p/a.jpg"} << ignoredTwo;
    }

    void dropsTakePhotosByName()
    {
        QFETCH(QStringList, dropped);
        QFETCH(bool, videos);
        QFETCH(QStringList, queued);
        QFETCH(QString, message);
        Window->Videos = videos;

        // Nothing is written under /p, so the adder can only go by the names it is given.
        Adder->DropFiles(dropped);

        TPaths expected;
        for (const QString &path : queued)
            expected.push_back(path.toStdString());
        QCOMPARE(Window->Queued, expected);
        // An empty message column means that no box may appear at all; it does not stand for a box
        // without text.
        QCOMPARE(Window->Messages, message.isEmpty() ? QStringList() : QStringList{message});
    }

    void aFolderScanLocksOnceAndQueuesInOrder()
    {
        // Written out of alphabetical order and without content, so neither the order of creation
        // nor the bytes can explain the expected queue.
        for (const char *name : {"b.jpg", "a.JPG", "sub/c.heic", "notes.txt"})
            Folder->Write(name, "");
        QStringList titles;
        TFileAdder::FolderPresenter = [this, &titles](const QString &title, QString &folder) {
            titles << title;
            folder = QString::fromStdString(Folder->Path().string());
            return true;
        };

        Adder->JoinDir();

        QCOMPARE(titles, QStringList{QStringLiteral("请选择源文件目录")});
        QCOMPARE(SubdirsAsked, 1);
        QCOMPARE(Window->Locks, (QList<bool>{true, false}));
        // Sorted by path: a.JPG before b.jpg although it was written later, then the subfolder's
        // file. notes.txt is left out.
        QCOMPARE(Window->Queued,
                 (TPaths{Folder->Dir() + "a.JPG", Folder->Dir() + "b.jpg", Folder->Dir() + "sub/c.heic"}));
        QCOMPARE(Window->FoldersAdded, 1);
        QVERIFY(!Adder->ScanCancelled);
    }

    void theProgramsPathsAskOnceAndNameWhatTheySkip()
    {
        const std::string loose = Folder->Write("loose.jpg", "");
        const std::string text = Folder->Write("readme.txt", "");
        Folder->Write("one/a.jpg", "");
        Folder->Write("two/b.jpg", "");

        // Two folders with a photo and a text file between them: the question must come once and
        // hold for both folders, and the queue must follow the order of the arguments.
        Adder->OpenPaths({QString::fromStdString(Folder->Dir() + "one"), QString::fromStdString(loose),
                          QString::fromStdString(text), QString::fromStdString(Folder->Dir() + "two")});

        QCOMPARE(SubdirsAsked, 1);
        QCOMPARE(Window->Queued, (TPaths{Folder->Dir() + "one/a.jpg", loose, Folder->Dir() + "two/b.jpg"}));
        QCOMPARE(Window->Panel0, QStringLiteral("不是照片或文件夹，已跳过：") + QString::fromStdString(text));
    }

    void theOpenDialogFollowsTheVideoChoice()
    {
        const std::string photo = Folder->Write("a.jpg", "");
        const std::string video = Folder->Write("m.mov", "");
        QStringList firstFilters;
        // Returns the photo and the video whichever filter the dialog offers. The queue therefore
        // shows whether the adder sorts the answer itself.
        TFileAdder::OpenFilesPresenter = [&](QFileDialog &dialog) {
            firstFilters << dialog.nameFilters().constFirst();
            return QStringList{QString::fromStdString(photo), QString::fromStdString(video)};
        };

        Adder->VideosChanged();
        Adder->JoinFiles();
        Window->Videos = true;
        Adder->VideosChanged();
        Adder->JoinFiles();

        // The first round adds the photo alone, the second the photo and the video. The photo
        // appears twice because the recording window removes no duplicates.
        QCOMPARE(Window->Queued, (TPaths{photo, photo, video}));
        QCOMPARE(firstFilters.size(), 2);
        QVERIFY(firstFilters[0].startsWith(QStringLiteral("照片文件 (")));
        // The pattern spells each letter in both cases, so the filter also matches names such as
        // m.MOV where matching is case-sensitive.
        QVERIFY(!firstFilters[0].contains(QStringLiteral("[mM][oO][vV]")));
        QVERIFY(firstFilters[1].startsWith(QStringLiteral("照片和视频文件 (")));
        QVERIFY(firstFilters[1].contains(QStringLiteral("[mM][oO][vV]")));
    }
};

// The test class with its Q_OBJECT is defined in this .cpp, so the generated moc source has to be
// included below it for the test slots to be found.
QTEST_MAIN(FileAdderTest)
#include "FileAdder_test.moc"
