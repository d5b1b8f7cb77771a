// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/TCancelCallback.h"
#include "ui/TPaintPacer.h"

#include <QDialog>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

// The status window of the folder scan and the analysis: two lines of text beside a looping
// search animation, and a cancel button, which the title bar's only button, close, presses
// too. Not modal, stays on top; shown and hidden by its callers only (and hidden by its cancel
// button).
class TWaitingForm : public QDialog {
    Q_OBJECT

public:
    explicit TWaitingForm(QWidget *owner);

    // Writes the two lines and keeps the callback; neither shows nor hides the window. A
    // visible window draws them at most once per frame, always the latest.
    void ShowStatus(const QString &caption, const QString &content, TCancelCallback cancelCallback);
    // The same for a status that changes once per file of a long series (the analysis): the
    // two lines are asked of texts only when they are drawn, at once or, within a frame drawn
    // already, at the frame's end, the latest ones then. Making and setting the texts of every
    // file was a tenth of the UI thread's work while 100,000 photos were listed.
    using TStatusTexts = std::function<void(QString &caption, QString &content)>;
    void ShowStatus(TStatusTexts texts, TCancelCallback cancelCallback);

    int Animate1Frame() const { return AnimationFrame; }

    QFrame *Panel1;
    QLabel *Animate1;
    QLabel *lblCaption;
    QLabel *lblContent;
    QPushButton *btnCancel;

public slots:
    void btnCancelClick();
    // Moves the animation on by one frame, looping back to the first after the last.
    void Animate1Step();

protected:
    void reject() override;
    // The animation only runs while it can be seen.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void FitLabels();
    // Sets the two lines from the texts kept by a status not drawn yet, if any.
    void SetPendingTexts();

    TCancelCallback CancelCallback;
    TStatusTexts PendingTexts;
    QTimer *AnimationTimer;
    int AnimationFrame;
    TPaintPacer Pacer;
};
