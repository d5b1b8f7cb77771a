// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TWaitingForm.h"

#include "ui/Fonts.h"
#include "ui/Pictures.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace {

constexpr int AnimationIntervalMs = 60;

} // namespace

// The title bar has only a close button, which presses the cancel button (through reject).
TWaitingForm::TWaitingForm(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                         | Qt::WindowStaysOnTopHint),
      AnimationTimer(new QTimer(this)), AnimationFrame(SearchAnimationFirstFrame), Pacer(this, [this] {
          SetPendingTexts();
          FitLabels();
      })
{
    setWindowTitle(QString());
    // The window has no title to name it by.
    setAccessibleName(tr("请稍候"));
    setFixedSize(513, 129);
    setFont(MappedFont(QStringLiteral("Tahoma"), 11));

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    Panel1->setGeometry(rect());

    Animate1 = new QLabel(Panel1);
    Animate1->setGeometry(16, 22, 80, 50);
    Animate1->setPixmap(SearchAnimationFrame(AnimationFrame, Animate1->size()));

    lblCaption = new QLabel(tr("正在获取文件夹文件列表，请稍候......"), Panel1);
    lblCaption->move(112, 24);
    lblContent = new QLabel(tr("找到符合文件数量："), Panel1);
    lblContent->move(112, 48);
    FitLabels();

    btnCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), tr("取消"), Panel1);
    btnCancel->setGeometry(423, 91, 75, 25);
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &TWaitingForm::btnCancelClick);

    AnimationTimer->setInterval(AnimationIntervalMs);
    connect(AnimationTimer, &QTimer::timeout, this, &TWaitingForm::Animate1Step);
}

void TWaitingForm::ShowStatus(const QString &caption, const QString &content, TCancelCallback cancelCallback)
{
    // A folder scan and an analysis write here once per file. Laying the text out while the
    // window is hidden was most of the scan's time, so a hidden window does it when shown, and
    // a visible one once per frame.
    const bool drawn = isVisible() && Pacer.Changed();
    PendingTexts = nullptr;
    lblCaption->setText(caption);
    lblContent->setText(content);
    if (drawn)
        FitLabels();
    CancelCallback = std::move(cancelCallback);
}

void TWaitingForm::ShowStatus(TStatusTexts texts, TCancelCallback cancelCallback)
{
    CancelCallback = std::move(cancelCallback);
    PendingTexts = std::move(texts);
    if (isVisible() && !Pacer.Changed())
        return;
    SetPendingTexts();
    if (isVisible())
        FitLabels();
}

void TWaitingForm::SetPendingTexts()
{
    if (!PendingTexts)
        return;
    QString caption;
    QString content;
    PendingTexts(caption, content);
    PendingTexts = nullptr;
    lblCaption->setText(caption);
    lblContent->setText(content);
}

void TWaitingForm::FitLabels()
{
    lblCaption->adjustSize();
    lblContent->adjustSize();
}

void TWaitingForm::btnCancelClick()
{
    hide();
    if (CancelCallback)
        CancelCallback();
}

void TWaitingForm::Animate1Step()
{
    AnimationFrame = AnimationFrame >= SearchAnimationLastFrame ? SearchAnimationFirstFrame : AnimationFrame + 1;
    Animate1->setPixmap(SearchAnimationFrame(AnimationFrame, Animate1->size()));
}

void TWaitingForm::reject()
{
    btnCancel->click();
}

void TWaitingForm::showEvent(QShowEvent *event)
{
    // A window that was hidden drew nothing of the series: it shows the latest texts at once.
    Pacer.Restart();
    SetPendingTexts();
    FitLabels();
    AnimationTimer->start();
    QDialog::showEvent(event);
}

void TWaitingForm::hideEvent(QHideEvent *event)
{
    // The lines keep the latest status while hidden, as they do when shown.
    SetPendingTexts();
    AnimationTimer->stop();
    QDialog::hideEvent(event);
}
