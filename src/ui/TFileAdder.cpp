// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TFileAdder.h"

#include "base/PhotoExtensions.h"
#include "base/TextCompare.h"
#include "platform/DirectoryScanner.h"
#include "ui/LocalPaths.h"
#include "ui/TEventPacer.h"
#include "ui/TSelectOptionForm.h"
#include "ui/TWaitingForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

// A dropped file is taken for the photo extensions but ".jpe", and the video extensions when
// videos are taken, in any letter case, judged by the last extension of its name.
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

} // namespace

TFileAdder::TOpenFilesPresenter TFileAdder::OpenFilesPresenter;
TFileAdder::TFolderPresenter TFileAdder::FolderPresenter;
TFileAdder::TSubdirsPresenter TFileAdder::SubdirsPresenter;

TFileAdder::TFileAdder(QWidget *owner, IWindowHost &window, IAddingTarget &target, TWaitingForm &status)
    : Owner(owner), Window(window), Target(target), Status(status)
{
}

QFileDialog &TFileAdder::OpenDialog()
{
    if (!dlgOpenFile) {
        dlgOpenFile = new QFileDialog(Owner);
        dlgOpenFile->setFileMode(QFileDialog::ExistingFiles);
        dlgOpenFile->setOption(QFileDialog::HideNameFilterDetails);
        dlgOpenFile->setSizeGripEnabled(true);
        dlgOpenFile->setNameFilters(NameFilters());
        if (!Folder.isEmpty())
            dlgOpenFile->setDirectory(Folder);
    }
    return *dlgOpenFile;
}

void TFileAdder::VideosChanged()
{
    if (dlgOpenFile)
        dlgOpenFile->setNameFilters(NameFilters());
}

QStringList TFileAdder::NameFilters() const
{
    // The dialog offers what the folder scan takes: with videos, their filters first. The
    // patterns spell out both cases of every letter, so "IMG_1.JPG" and "a.Heic" show.
    const bool videos = Target.VideosTaken();
    QStringList filters{DialogFilter(videos ? tr("照片和视频文件") : tr("照片文件"), MediaExtensions(videos)),
                        DialogFilter(tr("JPEG 文件"), JpegExtensions()),
                        DialogFilter(tr("RAW 文件"), ExtensionsOf(TExtensionFamily::efRaw)),
                        DialogFilter(tr("HEIF 文件"), ExtensionsOf(TExtensionFamily::efHeif))};
    if (videos)
        filters << DialogFilter(tr("视频文件"), ExtensionsOf(TExtensionFamily::efVideo));
    return filters;
}

void TFileAdder::SetLastFolder(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return;
    Folder = folder;
    if (dlgOpenFile)
        dlgOpenFile->setDirectory(folder);
}

void TFileAdder::JoinFiles()
{
    QFileDialog &dialog = OpenDialog();
    const QStringList files = OpenFilesPresenter                   ? OpenFilesPresenter(dialog)
                              : dialog.exec() == QDialog::Accepted ? dialog.selectedFiles()
                                                                   : QStringList();
    if (!files.isEmpty())
        SetLastFolder(QFileInfo(files.constFirst()).absolutePath());
    // A video picked while videos are not taken is left alone, as in a folder.
    std::vector<std::string> picked;
    for (const QString &file : files)
        if (IsMediaExtension(ExtensionOf(LocalPath(file)), Target.VideosTaken()))
            picked.push_back(LocalPath(file));
    Target.QueueFiles(std::move(picked));
}

void TFileAdder::JoinDir()
{
    QString folder = Folder;
    if (!BrowseForFolder(tr("请选择源文件目录"), folder, Owner))
        return;
    SetLastFolder(folder);
    const std::string directory = TDirectoryScanner::FolderText(LocalPath(folder));
    bool includeSubdirs = false;
    if (AskIncludeSubdirs(includeSubdirs) != TSelectOptionForm::mrOk)
        return;
    AddFolder(directory, includeSubdirs);
}

void TFileAdder::AddFolder(const std::string &directory, bool includeSubdirs)
{
    {
        // The flag clear for the next scan, however this one ends.
        Window.SetBusy(true);
        const auto unlock = qScopeGuard([this] {
            Window.SetBusy(false);
            ScanCancelled = false;
        });
        std::vector<std::string> found;
        ScanCancelled = false;
        ScanDirectory(directory, MediaExtensions(Target.VideosTaken()), includeSubdirs, found);
        ScanCancelled = false;
        // Also after a cancel: what was found up to then is queued.
        Target.QueueFiles(std::move(found));
    }
    Target.FolderAdded();
}

void TFileAdder::OpenPaths(const QStringList &paths)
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
        else if (item.isFile() && IsMediaExtension(ExtensionOf(local), Target.VideosTaken()))
            Target.QueueFiles({local});
        else
            skipped << path;
    }
    if (!skipped.isEmpty())
        Window.SetStatusText(0, tr("不是照片或文件夹，已跳过：") + skipped.join(tr("、")));
}

void TFileAdder::DropFiles(const QStringList &paths)
{
    // Every path is taken whole, however long. A folder is added as "添加目录" adds it, after
    // one subfolder question for all the folders dropped; a cancelled question adds nothing.
    const bool anyFolder =
        std::any_of(paths.begin(), paths.end(), [](const QString &path) { return QFileInfo(path).isDir(); });
    bool includeSubdirs = false;
    if (anyFolder && AskIncludeSubdirs(includeSubdirs) != TSelectOptionForm::mrOk)
        return;
    int ignored = 0;
    std::vector<std::string> dropped;
    for (const QString &path : paths) {
        std::string local = LocalPath(path);
        if (!local.empty() && QFileInfo(path).isDir()) {
            // The files before the folder keep their place ahead of its own.
            Target.QueueFiles(std::exchange(dropped, {}));
            AddFolder(TDirectoryScanner::FolderText(local), includeSubdirs);
        } else if (!local.empty() && IsDroppable(local, Target.VideosTaken())) {
            dropped.push_back(std::move(local));
        } else {
            ++ignored;
        }
    }
    Target.QueueFiles(std::move(dropped));
    if (ignored > 0)
        Window.ShowMessageBox(tr("本软件只处理照片和视频文件，你拖放的%n个其他文件已经被忽略！", nullptr, ignored),
                              QMessageBox::Information);
}

void TFileAdder::ScanDirectory(const std::string &directory, const std::vector<std::string> &extensions,
                               bool includeSubdirs, std::vector<std::string> &found)
{
    const QString caption = tr("正在扫描文件，请稍侯......");
    // The scan only writes into the status window; it is seen while the window is up for
    // the analysis of earlier files, and its cancel button then stops the scan.
    // While it is shown, a full turn of the events at every entry and every photo found written,
    // so that its cancel stops the scan at the next entry. While it is hidden, the window only
    // has to stay live (posted events at every entry, a full turn every EventsMs) and the last
    // photo found is written at the end: a full turn and a text at every entry were most of
    // the time a large scan took.
    TEventPacer pacedEvents;
    std::string unshown;
    const auto show = [this, &caption](const std::string &path) {
        Status.ShowStatus(caption, tr("找到图片文件:") + DisplayPath(path), [this] { CancelScan(); });
    };
    int unreadable = 0;
    QString firstUnreadable;
    TDirectoryScanner scanner(extensions, includeSubdirs,
                              {[this] { return ScanCancelled; },
                               [this, &pacedEvents] {
                                   if (Status.isVisible())
                                       QCoreApplication::processEvents();
                                   else
                                       pacedEvents();
                               },
                               [this, &show, &unshown](const std::string &path) {
                                   if (Status.isHidden()) {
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
        Window.SetStatusText(
            0, tr("有%1个文件夹或文件无法读取，例如：%2").arg(QLocale().toString(unreadable), firstUnreadable));
}

bool TFileAdder::BrowseForFolder(const QString &title, QString &folder, QWidget *owner)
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

int TFileAdder::AskIncludeSubdirs(bool &includeSubdirs)
{
    return SubdirsPresenter ? SubdirsPresenter(includeSubdirs) : TSelectOptionForm::AskIncludeSubdirs(includeSubdirs);
}
