// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TRunController.h"

#include "ui/LocalPaths.h"
#include "ui/TEventPacer.h"
#include "ui/TProgressForm.h"
#include "worker/TQtUiThreadCaller.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QStringList>

#include <cstdlib>

namespace {

// Records planned between two looks at the clock: well under a millisecond's work.
constexpr std::size_t PlanPart = 256;

// A count in the language's digits and grouping.
QString Number(int count)
{
    return QLocale().toString(count);
}

// Counts in files, as the undo counts them, with how many of them were companions; a stopped
// run or undo says so first and names the files it did not reach, so that the counts add up.
QString RunSummary(const TRunResult &result, const TRunController::TFileCounts &files)
{
    const int unreached = files.Total - files.Succeeded - files.Ignored - files.Failed;
    QString summary =
        result.Cancelled
            ? TRunController::tr("已取消，一共是%1个，其中成功%2个，忽略%3个，失败%4个，未处理%5个。")
                  .arg(Number(files.Total), Number(files.Succeeded), Number(files.Ignored), Number(files.Failed),
                       Number(unreached))
            : TRunController::tr("操作已经完成，一共是%1个，其中成功%2个，忽略%3个，失败%4个。")
                  .arg(Number(files.Total), Number(files.Succeeded), Number(files.Ignored), Number(files.Failed));
    if (files.Companions > 0)
        summary += TRunController::tr("其中附属文件%1个。").arg(Number(files.Companions));
    // Where the file system could not rename without replacing, the run guarded each new name
    // with a placeholder of its own: said, since such a folder is a card or a share.
    QStringList guarded;
    for (const std::string &folder : result.PlaceholderFolders)
        guarded << DisplayPath(folder);
    if (!guarded.isEmpty())
        summary += TRunController::tr("\n此文件系统不能在不覆盖的情况下改名，每个新名称都先由占位文件保护：")
                   + guarded.join(TRunController::tr("、"));
    return summary;
}

} // namespace

TRunController::TRunController(TRenameBatch &batch, IWindowHost &window, IRunView &rows, TProgressForm &progress,
                               TQtUiThreadCaller &hold)
    : Batch(batch), Window(window), Rows(rows), Progress(progress), Hold(hold)
{
}

std::string TRunController::JournalPath()
{
    const char *state = std::getenv("XDG_STATE_HOME");
    const char *home = std::getenv("HOME");
    std::string folder =
        state && state[0] == '/' ? std::string(state) : std::string(home ? home : "") + "/.local/state";
    return folder + "/quillmark/last-run.journal";
}

void TRunController::LoadJournal()
{
    // The undo works on the files alone, whatever the list holds.
    int damagedLine = 0;
    Batch.LoadJournal(JournalPath(), damagedLine);
}

void TRunController::Run()
{
    Cancelled = false;
    // Every file of the list, its photo's companions with it.
    Files = {};
    for (int i = 0; i < Batch.List().Count(); ++i) {
        const int companions = static_cast<int>(Batch.List().Item(i)->Companions.size());
        Files.Total += 1 + companions;
        Files.Companions += companions;
    }
    const TRunResult result = PlanAndPerform();
    Tell(RunSummary(result, Files));
}

TRunResult TRunController::PlanAndPerform()
{
    // Every row drawn in the colour of its record's new status once the run ends.
    Window.SetBusy(true);
    const auto unlock = qScopeGuard([this] {
        Window.SetBusy(false);
        Rows.RunEnded();
    });
    // No record may be listed, and no name given, while the plan is made and run: a name
    // taken back by a photo listed meanwhile would rename a record whose step still goes
    // to the old name, and leave it describing a file that is not there. The worker's
    // hand-overs wait until the run ends.
    Hold.Hold();
    const auto release = qScopeGuard([this] { Hold.Release(); });
    // The steps themselves are made a batch at a time as the run reaches them.
    TPlanMaker maker = Batch.StartPlan();
    if (!MakePlan(maker)) {
        // Stopped before any file moved: the last run's journal stays, to be undone.
        Progress.hide();
        TRunResult result;
        result.Cancelled = true;
        return result;
    }
    // The journal in the user's state folder lets the run be undone after a restart or a
    // crash; where it cannot be kept, the run is still undone from memory until the end.
    const std::string journal = JournalPath();
    QDir().mkpath(QFileInfo(DisplayPath(journal)).path());
    Batch.StartJournal(journal, true);
    const QString caption = tr("正在转换保存文件，请稍候......");
    std::string name;
    return Batch.Perform(maker, {TEventPacer([this] { ShowPendingProgress(); }), [this] { return Cancelled; },
                                 [&](const TPlanStep &step, const TStepResult &stepResult, int position, int total) {
                                     Count(step, stepResult.Outcome);
                                     Rows.StepDone(step.Record, stepResult.Outcome);
                                     const TFileInfo &record = *step.Record;
                                     name.assign(record.NewFolder).append(record.NewBaseName).append(record.Ext);
                                     ReportProgress(caption, name, position, total);
                                 }});
}

bool TRunController::MakePlan(TPlanMaker &maker)
{
    QElapsedTimer part;
    part.start();
    bool shown = false;
    while (!maker.GiveNames(PlanPart)) {
        if (Cancelled && maker.CanStop())
            return false;
        if (part.elapsed() < TEventPacer::EventsMs)
            continue;
        // A plan longer than a part (a long list) shows the progress dialog, whose cancel
        // stops it: names half given are given in full first.
        if (!shown) {
            shown = true;
            Progress.ShowProgress(tr("正在准备改名，请稍候......"), Batch.List().Count(), 0, [this] { Cancel(); });
        }
        QCoreApplication::processEvents();
        part.restart();
    }
    return !Cancelled;
}

void TRunController::Undo()
{
    Cancelled = false;
    TUndoResult result;
    {
        // Repainted as after a run.
        Window.SetBusy(true);
        const auto unlock = qScopeGuard([this] {
            Window.SetBusy(false);
            Rows.RunEnded();
        });
        const QString caption = tr("正在撤销改名，请稍候......");
        result = Batch.Undo(
            {TEventPacer([this] { ShowPendingProgress(); }), [this] { return Cancelled; },
             [&](const TRunJournalEntry &entry, TFileInfo *record, const TFailure &, int position, int total) {
                 Rows.RecordRestored(record);
                 const std::string_view oldName = std::string_view(entry.OldPath).substr(entry.OldPath.rfind('/') + 1);
                 ReportProgress(caption, oldName, position, total);
             }});
    }
    QString summary = result.Cancelled ? tr("已取消撤销，一共是%1个，其中成功%2个，失败%3个，未处理%4个。")
                                             .arg(Number(result.Total))
                                             .arg(Number(result.Succeeded))
                                             .arg(Number(result.Failed))
                                             .arg(Number(result.Total - result.Succeeded - result.Failed))
                                       : tr("撤销已经完成，一共是%1个，其中成功%2个，失败%3个。")
                                             .arg(Number(result.Total))
                                             .arg(Number(result.Succeeded))
                                             .arg(Number(result.Failed));
    if (result.Companions > 0)
        summary += tr("其中附属文件%1个。").arg(Number(result.Companions));
    // The card was ejected and put back since the run: said, as its files were known again by
    // their size, time and content rather than by their numbers.
    if (result.Reattached > 0)
        summary += tr("其中%1个文件所在的存储设备已重新接入，按大小、时间和内容认出。").arg(Number(result.Reattached));
    Tell(summary);
}

void TRunController::Count(const TPlanStep &step, TStepOutcome outcome)
{
    const int files = 1 + static_cast<int>(step.Members.size());
    switch (outcome) {
    case TStepOutcome::soRenamed:
    case TStepOutcome::soCopied:
        Files.Succeeded += files;
        break;
    case TStepOutcome::soLeftAlone:
    case TStepOutcome::soAlreadyThere:
    case TStepOutcome::soLinkSkipped:
        Files.Ignored += files;
        break;
    case TStepOutcome::soFailed:
        Files.Failed += files;
        break;
    }
}

void TRunController::ReportProgress(const QString &caption, std::string_view name, int position, int total)
{
    ProgressCaption = caption;
    ProgressName.assign(name);
    ProgressPosition = position;
    ProgressTotal = total;
    ProgressPending = true;
    if (Progress.isHidden() || position == total)
        ShowPendingProgress();
}

void TRunController::ShowPendingProgress()
{
    if (!ProgressPending)
        return;
    ProgressPending = false;
    Progress.ShowProgress(ProgressCaption + DisplayPath(ProgressName), ProgressTotal, ProgressPosition,
                          [this] { Cancel(); });
}

void TRunController::Tell(const QString &summary)
{
    Window.ShowMessageBox(summary, QMessageBox::Information);
    Window.SetStatusText(0, summary);
}
