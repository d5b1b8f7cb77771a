// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/TRenameBatch.h"
#include "ui/IRunView.h"
#include "ui/IWindowHost.h"

#include <QCoreApplication>
#include <QString>

#include <string>
#include <string_view>

class TProgressForm;
class TQtUiThreadCaller;

// The window's run ("开始") and undo ("撤销上次改名"): the plan made in parts with the window's
// events handled in between, the run with its journal in the user's state folder, the undo,
// the progress dialog and its cancel, and the summary said at the end. The rows hear of each
// step through the view; the window lends its messages, its status bar and its lock.
class TRunController {
    Q_DECLARE_TR_FUNCTIONS(TRunController)

public:
    // A run's outcome in files: a group's companions count with their photo.
    struct TFileCounts {
        int Total = 0;
        int Succeeded = 0;
        int Ignored = 0;
        int Failed = 0;
        int Companions = 0;
    };

    // hold: the worker's calls to the UI thread, held while a plan is made and run.
    TRunController(TRenameBatch &batch, IWindowHost &window, IRunView &rows, TProgressForm &progress,
                   TQtUiThreadCaller &hold);

    // Where the window keeps the journal of its last run, so that it can be undone after a
    // restart: $XDG_STATE_HOME/quillmark/ (by default ~/.local/state/quillmark/), which a run
    // makes if missing.
    static std::string JournalPath();

    // The last run's journal, if a former session left one with steps not undone.
    void LoadJournal();
    void Run();
    void Undo();
    // The progress dialog's cancel: the plan or the run stops before its next record.
    void Cancel() { Cancelled = true; }

private:
    // Gives the run's plan its names in parts of a few milliseconds, the window's events
    // handled in between (a list of 100,000 photos takes a third of a second), the progress
    // dialog shown from the second part on; the run makes the steps as it reaches them. False
    // when its cancel stopped it: nothing is planned then. The caller holds the worker's
    // hand-overs meanwhile, so that the list stays as it is.
    bool MakePlan(TPlanMaker &maker);
    // Makes the plan and performs it, with the controls locked and the worker's hand-overs held.
    TRunResult PlanAndPerform();
    // Hands a run's or an undo's position to the progress dialog: at once at the first file
    // and at the last, and at the next full turn of events (ShowPendingProgress) in between,
    // so that the dialog shows the latest position whenever it paints without being set at
    // every file. The message is the caption followed by the file's name.
    void ReportProgress(const QString &caption, std::string_view name, int position, int total);
    void ShowPendingProgress();
    // Says the summary in a box and in status panel 0.
    void Tell(const QString &summary);
    // Adds a step's files to the run's counts.
    void Count(const TPlanStep &step, TStepOutcome outcome);

    TRenameBatch &Batch;
    IWindowHost &Window;
    IRunView &Rows;
    TProgressForm &Progress;
    TQtUiThreadCaller &Hold;
    bool Cancelled = false;
    TFileCounts Files;
    // The position ReportProgress has not handed to the progress dialog yet.
    QString ProgressCaption;
    std::string ProgressName;
    int ProgressPosition = 0;
    int ProgressTotal = 0;
    bool ProgressPending = false;
};
