// SPDX-License-Identifier: GPL-3.0-or-later
// Adding files to the window: the open dialog, the folder scan behind "添加目录" with its lock
// and its cancel, files dropped from a file manager, and the folder picker's initial folder.
// The dialogs are answered through the window's seams; the worker is stopped first, so that
// what the window queued stays in the queue to be read back in order.
#include "PendingRecord.h"
#include "WindowTestKit.h"
#include "ui/TSelectOptionForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using TPaths = std::vector<std::string>;

namespace {

struct TFolderRequest {
    QString Title;
    QString InitialFolder;
};

// The folder of the scan cases: three JPEGs in three spellings, a bitmap, a RAW, a HEIF and a
// sidecar, a folder whose name looks like a photo (with a photo inside) and one more photo
// after it.
void WriteMixedFolder(const TempFolder &temp)
{
    for (const char *name : {"a.JPG", "b.jpeg", "c.jpe", "d.bmp", "e.NEF", "e.xmp", "f.Heic", "x.jpg/inner.jpg",
                             "x.jpg/inner.txt", "z.jpg"})
        temp.Write(name, "");
}

} // namespace

class AddFilesTest : public QObject, private WindowTestKit {
    Q_OBJECT

private:
    QList<TFolderRequest> FolderRequests;
    std::optional<QString> ChosenFolder; // empty: the picker is cancelled
    int SubdirsAnswer = TSelectOptionForm::mrOk;
    bool IncludeSubdirs = false;
    int SubdirsAsked = 0;

    // Empties the queue, oldest first.
    TPaths QueuedPaths()
    {
        TPaths paths;
        for (int i = 0; i < 100000; ++i) {
            std::unique_ptr<TFileNameObject> item = Form->FileQueue->Take();
            if (!item)
                break;
            paths.push_back(item->FileName);
        }
        return paths;
    }

    void Drop(const QList<QUrl> &urls)
    {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Form.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Form.get(), &drop);
    }

    // Drops the files at a point of the shown window as the window system's drop reaches it:
    // the widget under the point, or the nearest one above it that takes drops, gets the
    // enter and then the drop.
    void DropAt(const QPoint &point, const QList<QUrl> &urls)
    {
        QWidget *target = Form->childAt(point);
        while (target && target != Form.get() && !target->acceptDrops())
            target = target->parentWidget();
        QVERIFY(target && target->acceptDrops());
        const QPoint local = target->mapFrom(Form.get(), point);
        QMimeData data;
        data.setUrls(urls);
        // A file manager offers the paths as text too, which a text box would take.
        data.setText(urls.value(0).toLocalFile());
        QDragEnterEvent enter(local, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(local), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
    }

    static QList<QUrl> FileUrls(const TPaths &paths)
    {
        QList<QUrl> urls;
        for (const std::string &path : paths)
            urls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
        return urls;
    }

private slots:
    void init()
    {
        Open();
        FolderRequests.clear();
        ChosenFolder.reset();
        SubdirsAnswer = TSelectOptionForm::mrOk;
        IncludeSubdirs = false;
        SubdirsAsked = 0;
        TMainForm::FolderPresenter = [this](const QString &title, QString &folder) {
            FolderRequests.append({title, folder});
            if (!ChosenFolder)
                return false;
            folder = *ChosenFolder;
            return true;
        };
        TMainForm::SubdirsPresenter = [this](bool &includeSubdirs) {
            ++SubdirsAsked;
            includeSubdirs = IncludeSubdirs;
            return SubdirsAnswer;
        };
        // Items stay queued once the worker has ended.
        Form->ParseThread->Shutdown();
    }

    void cleanup()
    {
        Close();
        TMainForm::FolderPresenter = nullptr;
        TMainForm::SubdirsPresenter = nullptr;
        TMainForm::OpenFilesPresenter = nullptr;
    }

    // The photo and video filter first, the JPEG filter second, then one per kind; each
    // matched as the file system does: letter case counts.
    void openDialogFiltersTakePhotosAndJpegsInAnyCase()
    {
        QList<QStringList> patterns;
        QStringList titles;
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        TMainForm::OpenFilesPresenter = [&](QFileDialog &dialog) {
            mode = dialog.fileMode();
            for (const QString &filter : dialog.nameFilters()) {
                titles << filter.section(QStringLiteral(" ("), 0, 0);
                patterns << filter.section(u'(', 1).chopped(1).split(u' ', Qt::SkipEmptyParts);
            }
            return QStringList{};
        };
        Form->acJoinFile->trigger();
        QCOMPARE(mode, QFileDialog::ExistingFiles);
        QCOMPARE(titles,
                 (QStringList{QStringLiteral("照片和视频文件"), QStringLiteral("JPEG 文件"), QStringLiteral("RAW 文件"),
                              QStringLiteral("HEIF 文件"), QStringLiteral("视频文件")}));

        const auto shown = [&](int filter, const char *name) {
            for (const QString &pattern : patterns[filter])
                if (QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive)
                        .match(QString::fromLatin1(name))
                        .hasMatch())
                    return true;
            return false;
        };
        for (const char *name : {"a.jpg", "B.JPG", "c.Jpe", "d.JPEG", "e.jPeG"}) {
            QVERIFY2(shown(0, name), name);
            QVERIFY2(shown(1, name), name);
        }
        for (const char *name : {"i.CR2", "j.heic", "k.Dng", "l.AVIF", "m.3fr", "n.Tiff"}) {
            QVERIFY2(shown(0, name), name);
            QVERIFY2(!shown(1, name), name);
        }
        for (const char *name : {"o.mov", "p.MP4", "q.M4v", "r.3gp", "s.3G2"}) {
            QVERIFY2(shown(0, name) && shown(4, name), name);
            QVERIFY2(!shown(1, name) && !shown(2, name) && !shown(3, name), name);
        }
        QVERIFY(shown(2, "i.CR2") && shown(2, "n.Tiff") && !shown(2, "j.heic"));
        QVERIFY(shown(3, "j.heic") && shown(3, "l.AVIF") && !shown(3, "i.CR2"));
        for (const char *name : {"f.bmp", "g.jpeg.bak", "jpg", "h.jp", "i.CR2.xmp", "o.mov.aae"}) {
            QVERIFY2(!shown(0, name), name);
            QVERIFY2(!shown(1, name), name);
        }
        QVERIFY(QueuedPaths().empty());
    }

    // "包括视频" decides whether the folder scan, a drop and the open dialog take videos; the
    // dialog's filters follow it.
    void videoOptionDecidesWhetherVideosAreTaken_data()
    {
        QTest::addColumn<bool>("videos");
        QTest::newRow("videos taken") << true;
        QTest::newRow("photos only") << false;
    }

    void videoOptionDecidesWhetherVideosAreTaken()
    {
        QFETCH(bool, videos);
        QVERIFY(Form->chkVideos->isChecked());
        if (!videos)
            Form->chkVideos->click();
        TempFolder temp;
        for (const char *name : {"a.jpg", "b.MOV", "c.mp4", "d.txt"})
            temp.Write(name, "");
        ChosenFolder = QString::fromStdString(temp.Path().string());
        Form->acJoinDir->trigger();
        const TPaths withVideos{temp.Dir() + "a.jpg", temp.Dir() + "b.MOV", temp.Dir() + "c.mp4"};
        const TPaths photosOnly{temp.Dir() + "a.jpg"};
        QCOMPARE(QueuedPaths(), videos ? withVideos : photosOnly);

        Drop(FileUrls(withVideos));
        QCOMPARE(QueuedPaths(), videos ? withVideos : photosOnly);
        QCOMPARE(Messages.size(), videos ? 0 : 1);

        QStringList titles;
        TMainForm::OpenFilesPresenter = [&](QFileDialog &dialog) {
            for (const QString &filter : dialog.nameFilters())
                titles << filter.section(QStringLiteral(" ("), 0, 0);
            return QStringList{QString::fromStdString(temp.Dir() + "b.MOV"),
                               QString::fromStdString(temp.Dir() + "a.jpg")};
        };
        Form->acJoinFile->trigger();
        QCOMPARE(titles.first(), videos ? QStringLiteral("照片和视频文件") : QStringLiteral("照片文件"));
        QCOMPARE(titles.contains(QStringLiteral("视频文件")), videos);
        QCOMPARE(QueuedPaths(),
                 videos ? (TPaths{temp.Dir() + "b.MOV", temp.Dir() + "a.jpg"}) : (TPaths{temp.Dir() + "a.jpg"}));
    }

    void openDialogQueuesTheChosenFilesInOrder()
    {
        TMainForm::OpenFilesPresenter = [](QFileDialog &) {
            return QStringList{QStringLiteral("/photos/b.JPG"), QStringLiteral("/photos/照片 a.jpe")};
        };
        Form->acJoinFile->trigger();
        QCOMPARE(QueuedPaths(), (TPaths{"/photos/b.JPG", "/photos/照片 a.jpe"}));
        QVERIFY(Form->ParseThread->IsActive());
        QVERIFY(Messages.isEmpty());
    }

    void folderScanQueuesTheJpegsInOrder_data()
    {
        QTest::addColumn<bool>("includeSubdirs");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("without subfolders")
            << false << QStringList{"a.JPG", "b.jpeg", "c.jpe", "e.NEF", "f.Heic", "z.jpg"};
        QTest::newRow("with subfolders, at the subfolder's place")
            << true << QStringList{"a.JPG", "b.jpeg", "c.jpe", "e.NEF", "f.Heic", "x.jpg/inner.jpg", "z.jpg"};
    }

    void folderScanQueuesTheJpegsInOrder()
    {
        QFETCH(bool, includeSubdirs);
        QFETCH(QStringList, expected);
        TempFolder temp;
        WriteMixedFolder(temp);
        // The picker's answer has no trailing "/": the window adds it.
        ChosenFolder = QString::fromStdString(temp.Path().string());
        IncludeSubdirs = includeSubdirs;

        Form->acJoinDir->trigger();

        TPaths wanted;
        for (const QString &name : expected)
            wanted.push_back(temp.Dir() + name.toStdString());
        QCOMPARE(QueuedPaths(), wanted);
        QCOMPARE(FolderRequests.size(), 1);
        QCOMPARE(FolderRequests[0].Title, QStringLiteral("请选择源文件目录"));
        QCOMPARE(FolderRequests[0].InitialFolder, QString());
        QCOMPARE(SubdirsAsked, 1);
        QVERIFY(Form->ParseThread->IsActive());
        // The scan wrote into the status window without showing it.
        QVERIFY(Form->WaitingForm->isHidden());
        QCOMPARE(Form->WaitingForm->lblCaption->text(), QStringLiteral("正在扫描文件，请稍侯......"));
        QCOMPARE(Form->WaitingForm->lblContent->text(),
                 QStringLiteral("找到图片文件:") + QString::fromStdString(wanted.back()));
        QVERIFY(!Form->ScanCancelled);
        QVERIFY(Form->acJoinDir->isEnabled());
        QCOMPARE(Form->Busy, 0);
    }

    // The program's own arguments: photos and folders in the order given, one subfolder
    // question for all folders, the rest named in the status bar.
    void pathsGivenToTheProgramAreAddedInOrder()
    {
        TempFolder temp;
        WriteMixedFolder(temp);
        temp.Write("second/b.jpg", "");
        temp.Write("second/deeper/c.jpg", "");
        temp.Write("loose.JPEG", "");
        IncludeSubdirs = true;

        Form->OpenPaths({QString::fromStdString(temp.Dir() + "loose.JPEG"),
                         QString::fromStdString(temp.Dir() + "second"), QString::fromStdString(temp.Dir() + "d.bmp"),
                         QString::fromStdString(temp.Dir() + "gone.jpg"),
                         QString::fromStdString(temp.Dir() + "x.jpg/inner.jpg")});

        QCOMPARE(QueuedPaths(), (TPaths{temp.Dir() + "loose.JPEG", temp.Dir() + "second/b.jpg",
                                        temp.Dir() + "second/deeper/c.jpg", temp.Dir() + "x.jpg/inner.jpg"}));
        QCOMPARE(SubdirsAsked, 1);
        const QString status = Form->StatusText(0);
        QVERIFY2(status.contains(QString::fromStdString(temp.Dir() + "d.bmp")), qPrintable(status));
        QVERIFY2(status.contains(QString::fromStdString(temp.Dir() + "gone.jpg")), qPrintable(status));
        QCOMPARE(Form->Busy, 0);

        // Cancelling the question adds nothing, not even the photos given beside the folder.
        SubdirsAnswer = TSelectOptionForm::mrCancel;
        Form->OpenPaths({QString::fromStdString(temp.Dir() + "loose.JPEG"), QString::fromStdString(temp.Dir())});
        QCOMPARE(QueuedPaths(), TPaths{});
    }

    void pickerOrQuestionCancelledQueuesNothing()
    {
        TempFolder temp;
        WriteMixedFolder(temp);
        Form->acJoinDir->trigger();
        QCOMPARE(SubdirsAsked, 0);

        ChosenFolder = QString::fromStdString(temp.Path().string());
        SubdirsAnswer = TSelectOptionForm::mrCancel;
        IncludeSubdirs = true;
        Form->acJoinDir->trigger();
        QCOMPARE(SubdirsAsked, 1);
        QVERIFY(QueuedPaths().empty());
        QVERIFY(!Form->ParseThread->IsActive());
        QVERIFY(Form->acJoinDir->isEnabled());
    }

    void scanKeepsTheWindowLockedWhileItHandlesEvents()
    {
        TempFolder temp;
        WriteMixedFolder(temp);
        ChosenFolder = QString::fromStdString(temp.Path().string());
        // A listed record, so that the rules would enable the list commands if they could.
        TFileInfo *record = Form->FileList->AddRecord(std::make_unique<TFileInfo>());
        record->Status = TFileStatus::fsPending;
        record->Dir = "/photos/";
        record->BaseName = "old";
        record->Ext = ".jpg";
        Form->ActionList1Update();
        QVERIFY(Form->acRemoveAll->isEnabled());

        bool sawScan = false;
        bool joinDirEnabled = true;
        bool removeAllEnabled = true;
        bool runEnabled = true;
        // Runs inside the scan's first pass through the pending events; a menu opening then
        // runs the enabling rules.
        QTimer::singleShot(0, this, [&] {
            sawScan = Form->Busy > 0;
            Form->ActionList1Update();
            joinDirEnabled = Form->acJoinDir->isEnabled();
            removeAllEnabled = Form->acRemoveAll->isEnabled();
            runEnabled = Form->acRun->isEnabled();
        });
        Form->acJoinDir->trigger();

        QVERIFY(sawScan);
        QVERIFY(!joinDirEnabled);
        QVERIFY(!removeAllEnabled);
        QVERIFY(!runEnabled);
        QCOMPARE(Form->Busy, 0);
        QVERIFY(Form->acJoinDir->isEnabled());
        Form->ActionList1Update();
        QVERIFY(Form->acRemoveAll->isEnabled());
        QCOMPARE(QueuedPaths().size(), std::size_t(6));
    }

    void cancelledScanQueuesWhatItFound()
    {
        TempFolder temp;
        WriteMixedFolder(temp);
        ChosenFolder = QString::fromStdString(temp.Path().string());
        // The status window is up for the analysis of earlier files, so its cancel button can
        // be clicked while the scan runs; it is clicked once "b.jpeg" has been reported.
        Form->WaitingForm->show();
        const QString afterB = QStringLiteral("找到图片文件:") + QString::fromStdString(temp.Dir() + "b.jpeg");
        QTimer watcher;
        watcher.setInterval(0);
        connect(&watcher, &QTimer::timeout, this, [&] {
            if (Form->WaitingForm->lblContent->text() == afterB && Form->WaitingForm->isVisible())
                Form->WaitingForm->btnCancel->click();
        });
        watcher.start();
        Form->acJoinDir->trigger();
        watcher.stop();

        // The click came in the pass before "c.jpe"; the scan stopped at the entry after it.
        QCOMPARE(QueuedPaths(), (TPaths{temp.Dir() + "a.JPG", temp.Dir() + "b.jpeg", temp.Dir() + "c.jpe"}));
        QVERIFY(Form->WaitingForm->isHidden());
        QVERIFY(!Form->ScanCancelled);
        QVERIFY(Form->acJoinDir->isEnabled());
    }

    void dropQueuesJpegsAndReportsTheRestOnce_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<int>("ignored");
        QTest::newRow("three JPEGs and two others") << QStringList{"a.jpg", "b.bmp", "C.JPEG", "d.Jpg", "e.txt"}
                                                    << QStringList{"a.jpg", "C.JPEG", "d.Jpg"} << 2;
        QTest::newRow("JPEGs only: no message")
            << QStringList{"a.jpg", "b.jpeg"} << QStringList{"a.jpg", "b.jpeg"} << 0;
        QTest::newRow("a .jpe is not taken") << QStringList{"a.jpe"} << QStringList{} << 1;
        QTest::newRow("RAW and HEIF photos in any case, not their sidecars")
            << QStringList{"a.CR2", "b.heic", "c.Nef", "c.Nef.xmp", "d.RAF"}
            << QStringList{"a.CR2", "b.heic", "c.Nef", "d.RAF"} << 1;
        QTest::newRow("a backup of a JPEG") << QStringList{"a.jpeg.bak"} << QStringList{} << 1;
        // Folders as "添加目录" takes them, after one question (answered without subfolders).
        QTest::newRow("a folder is scanned") << QStringList{"album", "e.txt"} << QStringList{"album/inside.jpg"} << 1;
        QTest::newRow("a folder named like a photo is scanned too")
            << QStringList{"a.jpg", "x.jpg", "b.jpeg"} << QStringList{"a.jpg", "x.jpg/inside.jpg", "b.jpeg"} << 0;
        QTest::newRow("a RAW and a video among a text and a folder")
            << QStringList{"a.dng", "b.MOV", "c.txt", "album"} << QStringList{"a.dng", "b.MOV", "album/inside.jpg"}
            << 1;
    }

    void dropQueuesJpegsAndReportsTheRestOnce()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QStringList, queued);
        QFETCH(int, ignored);
        TempFolder temp;
        temp.Write("album/inside.jpg", "");
        temp.Write("x.jpg/inside.jpg", "");
        TPaths paths;
        for (const QString &name : dropped) {
            const std::string path = temp.Dir() + name.toStdString();
            if (!std::filesystem::exists(path))
                temp.Write(name.toStdString(), "");
            paths.push_back(path);
        }

        Drop(FileUrls(paths));

        TPaths wanted;
        for (const QString &name : queued)
            wanted.push_back(temp.Dir() + name.toStdString());
        QCOMPARE(QueuedPaths(), wanted);
        QCOMPARE(Form->ParseThread->IsActive(), !wanted.empty());
        // One subfolder question for all the folders of a drop.
        QCOMPARE(SubdirsAsked,
                 dropped.contains(QStringLiteral("album")) || dropped.contains(QStringLiteral("x.jpg")) ? 1 : 0);
        if (ignored == 0) {
            QVERIFY(Messages.isEmpty());
            return;
        }
        QCOMPARE(Messages.size(), 1);
        QCOMPARE(Messages[0].Text,
                 QStringLiteral("本软件只处理照片和视频文件，你拖放的%1个其他文件已经被忽略！").arg(ignored));
        QCOMPARE(Messages[0].Icon, QMessageBox::Information);
    }

    void dropOnAnyPartOfTheWindowAddsTheFiles_data()
    {
        QTest::addColumn<QString>("part");
        for (const char *part : {"edtPrefix", "mmHelp", "lv", "lvExif", "pnThumb", "cbExpress"})
            QTest::newRow(part) << QString::fromLatin1(part);
    }

    void dropOnAnyPartOfTheWindowAddsTheFiles()
    {
        QFETCH(QString, part);
        std::map<QString, QWidget *> parts;
        parts["edtPrefix"] = Form->edtPrefix;
        parts["mmHelp"] = Form->mmHelp;
        parts["lv"] = Form->lv;
        parts["lvExif"] = Form->lvExif;
        parts["pnThumb"] = Form->pnThumb;
        parts["cbExpress"] = Form->cbExpress;
        QWidget *widget = parts.at(part);
        // A listed record enables the naming options, the prefix box among them.
        Form->FileList->AddRecord(NewPendingRecord(Folder->Dir(), "listed.jpg", std::nullopt));
        Form->ActionList1Update();
        QVERIFY(widget->isEnabled());
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        const QString tip = Form->mmHelp->toPlainText();
        TempFolder temp;
        const std::string photo = temp.Write("photo.jpg", "");

        DropAt(widget->mapTo(Form.get(), widget->rect().center()), FileUrls({photo}));

        QCOMPARE(QueuedPaths(), TPaths{photo});
        QVERIFY(Messages.isEmpty());
        QCOMPARE(Form->edtPrefix->text(), QString());
        QCOMPARE(Form->mmHelp->toPlainText(), tip);
    }

    void droppedLongPathIsTakenWhole()
    {
        // A path well past 253 characters, in folders that exist: cut at 253 it would name
        // another file, or none.
        TempFolder temp;
        std::string relative;
        for (int i = 0; i < 6; ++i)
            relative += std::string(50, char('a' + i)) + "/";
        relative += "长路径的照片.JPG";
        const std::string path = temp.Write(relative, "");
        QVERIFY(path.size() > 300);

        Drop(FileUrls({path, temp.Dir() + "other.png"}));

        QCOMPARE(QueuedPaths(), TPaths{path});
        QCOMPARE(Messages.size(), 1);
        QVERIFY(Messages[0].Text.contains(QStringLiteral("你拖放的1个")));
    }

    void droppedWebAddressIsCountedAsIgnored()
    {
        Drop({QUrl(QStringLiteral("https://example.org/photo.jpg")),
              QUrl::fromLocalFile(QStringLiteral("/photos/a.jpg"))});
        QCOMPARE(QueuedPaths(), TPaths{"/photos/a.jpg"});
        QCOMPARE(Messages.size(), 1);
        QVERIFY(Messages[0].Text.contains(QStringLiteral("你拖放的1个")));
    }

    void pickerForgetsAFolderThatDoesNotExist_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("missing, picker cancelled") << false << false;
        QTest::newRow("missing, folder chosen") << false << true;
        QTest::newRow("existing, picker cancelled") << true << false;
    }

    void pickerForgetsAFolderThatDoesNotExist()
    {
        QFETCH(bool, exists);
        QFETCH(bool, chosen);
        TempFolder temp;
        const QString initial = QString::fromStdString(temp.Dir() + (exists ? "" : "gone"));
        if (chosen)
            ChosenFolder = QStringLiteral("/");

        QString folder = initial;
        QCOMPARE(Form->BrowseForFolder(QStringLiteral("标题"), folder, Form.get()), chosen);

        QCOMPARE(FolderRequests.size(), 1);
        QCOMPARE(FolderRequests[0].InitialFolder, exists ? initial : QString());
        QCOMPARE(folder, chosen ? QStringLiteral("/") : exists ? initial : QString());
    }
};

QTEST_MAIN(AddFilesTest)
#include "AddFiles_test.moc"
