// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TProgressForm.h"

#include "ui/Fonts.h"
#include "ui/ReadableColours.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace {

// How long the last state of a run is shown before the dialog hides.
constexpr int LastShownMs = 100;

// Blanks and control characters (code 32 or below) at either end do not count as a message.
bool IsBlankMessage(const QString &message)
{
    return std::all_of(message.cbegin(), message.cend(), [](QChar c) { return c.unicode() <= 32; });
}

QLabel *PlaceLabel(QWidget *parent, const QString &text, int x, int y)
{
    auto *label = new QLabel(text, parent);
    label->move(x, y);
    label->adjustSize();
    return label;
}

} // namespace

TProgressForm::TProgressForm(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      Pacer(this, [this] { FitLabels(); })
{
    setWindowTitle(QString());
    // The window has no title to name it by.
    setAccessibleName(tr("改名进度"));
    setFixedSize(381, 130);
    setFont(MappedFont(QStringLiteral("宋体"), 12));

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    Panel1->setGeometry(rect());

    lbMsg = PlaceLabel(Panel1, tr("请稍候......"), 24, 16);
    ProgressBar1 = new QProgressBar(Panel1);
    ProgressBar1->setGeometry(24, 40, 337, 16);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setAccessibleName(tr("进度"));
    Label1 = PlaceLabel(Panel1, tr("处理总数："), 24, 72);
    Label3 = PlaceLabel(Panel1, tr("已经处理："), 24, 96);

    const QFont countFont = MappedFont(QStringLiteral("MS Sans Serif"), 11, true);
    lbTotal = PlaceLabel(Panel1, QStringLiteral("0"), 88, 72);
    lbCurrent = PlaceLabel(Panel1, QStringLiteral("0"), 88, 96);
    // Blue, kept readable on the theme's background (plain blue all but vanishes on a dark one).
    QPalette countColours = palette();
    countColours.setColor(QPalette::WindowText, ReadableOn(QColor(Qt::blue), countColours.color(QPalette::Window)));
    for (QLabel *count : {lbTotal, lbCurrent}) {
        count->setFont(countFont);
        count->setPalette(countColours);
        count->adjustSize();
    }

    btnCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), tr("取消"), Panel1);
    btnCancel->setGeometry(285, 87, 75, 25);
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &TProgressForm::btnCancelClick);

    FormCreate();
}

void TProgressForm::FormCreate()
{
    btnCancel->hide();
}

void TProgressForm::ShowProgress(const QString &message, int total, int position, TCancelCallback cancelCallback)
{
    // The title bar's close button is the cancel button, there exactly while the cancel button
    // is. A new flag hides the window, which the show below undoes.
    const bool cancellable = static_cast<bool>(cancelCallback);
    if (windowFlags().testFlag(Qt::WindowCloseButtonHint) != cancellable)
        setWindowFlag(Qt::WindowCloseButtonHint, cancellable);
    const bool appearing = isHidden();
    const bool last = position == total;
    bool drawn = true;
    if (appearing || last)
        Pacer.Flush();
    else
        drawn = Pacer.Changed();
    if (appearing)
        show();
    if (!IsBlankMessage(message))
        lbMsg->setText(message);
    CancelCallback = std::move(cancelCallback);
    btnCancel->setVisible(static_cast<bool>(CancelCallback));

    ProgressBar1->setRange(0, total);
    // The bar ignores a value outside its range and would keep showing the old one; the
    // Windows bar this mirrors shows a full bar for a position past the total.
    ProgressBar1->setValue(std::clamp(position, 0, std::max(total, 0)));
    lbTotal->setNum(total);
    lbCurrent->setNum(position);
    // Sizing a label lays its text out, which cost more than the rename of a file: a held
    // frame sizes them once, when it ends.
    LabelsUnfitted = true;
    if (drawn)
        FitLabels();

    if (appearing || last)
        repaint();

    if (last) {
        // The last state stays in sight for 100 ms while the window goes on handling its
        // events: a sleep would stop it for that long at the end of every run.
        const QDeadlineTimer seen(LastShownMs);
        QTimer wake; // so that the wait for events ends by the deadline
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        while (!seen.hasExpired()) {
            if (!wake.isActive())
                wake.start(static_cast<int>(std::max<qint64>(1, seen.remainingTime())));
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        hide();
    }
}

void TProgressForm::FitLabels()
{
    if (!LabelsUnfitted)
        return;
    LabelsUnfitted = false;
    // Sized to their texts and fixed: a label of a size of its own would post a layout
    // request to the dialog, and wake the event loop, at every new text.
    for (QLabel *label : {lbMsg, lbTotal, lbCurrent})
        label->setFixedSize(label->sizeHint());
}

void TProgressForm::btnCancelClick()
{
    hide();
    if (CancelCallback)
        CancelCallback();
}

void TProgressForm::reject()
{
    if (btnCancel->isVisibleTo(this))
        btnCancel->click();
}
