// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/TCancelCallback.h"
#include "ui/TPaintPacer.h"

#include <QDialog>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

// The renaming run's progress: a bar, the total and the position, and a cancel button shown
// only while someone can be called back, with the title bar's close button beside it (and no
// minimise or maximise button ever). Not modal; it stays on top and shows itself on the first
// report.
class TProgressForm : public QDialog {
    Q_OBJECT

public:
    explicit TProgressForm(QWidget *owner);

    // Shows the dialog if hidden and updates message, bar and counts; it is drawn at once when
    // it appears, then at most once per frame while the caller handles events, always with
    // the latest values. When position reaches total it draws the last state, lets it be
    // seen for 100 ms, the caller's events handled meanwhile, and hides. A message that is blank after trimming keeps the previous one.
    void ShowProgress(const QString &message, int total, int position, TCancelCallback cancelCallback);

    QFrame *Panel1;
    QLabel *lbMsg;
    QProgressBar *ProgressBar1;
    QLabel *Label1;
    QLabel *lbTotal;
    QLabel *Label3;
    QLabel *lbCurrent;
    QPushButton *btnCancel;

public slots:
    void btnCancelClick();

protected:
    // Esc presses the cancel button, but only while the button is shown.
    void reject() override;

private:
    void FormCreate();
    // Sizes the three labels to their texts, when a text changed since they were sized.
    void FitLabels();

    TCancelCallback CancelCallback;
    TPaintPacer Pacer;
    bool LabelsUnfitted = false;
};
