// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TSelectOptionForm.h"

#include "ui/Fonts.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>
#include <memory>

// Asks one question in a fixed-size modal dialog and turns the answer into a result code and a
// flag. AskIncludeSubdirs makes the form, runs its event loop and reads the option button before
// the form is destroyed. The constructor places the children at pixel positions and connects the
// two push buttons to accept and reject. The form also filters the option buttons' events, so
// Enter there takes the same path as a click on btnOK. The children have the form as parent and
// are deleted with it.
TSelectOptionForm::TSelectOptionForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(tr("添加文件选项"));
    setFixedSize(322, 97);
    setFont(MappedFont(QStringLiteral("宋体"), 12));

    Bevel1 = new QFrame(this);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    // Needs the setFixedSize above: rect() is then already the final 322 by 97 pixels, and the
    // frame is never resized later.
    Bevel1->setGeometry(rect());

    Label2 = new QLabel(tr("是否包含子目录（包含子目录，可能需要比较长的时间）"), this);
    Label2->setGeometry(10, 19, 300, 12);
    // The composed 12-pixel height clips the descenders of the fallback CJK face.
    Label2->resize(300, std::max(12, Label2->sizeHint().height()));

    // Siblings of one parent: the two option buttons form one exclusive group.
    RadioButton2 = new QRadioButton(tr("不包括"), this);
    RadioButton2->setGeometry(8, 40, 73, 17);
    RadioButton2->setChecked(true);
    RadioButton1 = new QRadioButton(tr("包含"), this);
    RadioButton1->setGeometry(88, 40, 65, 17);

    btnOK = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), tr("确定"), this);
    btnOK->setGeometry(160, 64, 75, 25);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    btnCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), tr("取消"), this);
    btnCancel->setGeometry(240, 64, 75, 25);
    // A push button in a dialog is auto-default and takes over the default role while it has the
    // focus; switched off here, so btnOK keeps it.
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    RadioButton1->installEventFilter(this);
    RadioButton2->installEventFilter(this);
}

bool TSelectOptionForm::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == RadioButton1 || watched == RadioButton2) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnOK->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The flag is written on cancel too: "包含" selected and then Esc gives mrCancel with includeSubdirs
// true, so callers test the result first.
int TSelectOptionForm::AskIncludeSubdirs(bool &includeSubdirs)
{
    // Destroyed on the way out, also when showing it throws.
    const auto form = std::make_unique<TSelectOptionForm>(QApplication::activeWindow());
    const int result = form->exec() == QDialog::Accepted ? mrOk : mrCancel;
    includeSubdirs = form->RadioButton1->isChecked();
    return result;
}
