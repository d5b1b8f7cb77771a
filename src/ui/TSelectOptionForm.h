// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

// The question asked before a folder is scanned: with or without its subfolders. Made fresh,
// shown modally and destroyed on every use, so each use starts from "不包括".
class TSelectOptionForm : public QDialog {
    Q_OBJECT

public:
    // The modal results the callers compare with.
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    explicit TSelectOptionForm(QWidget *parent);

    // Asks the question over the active window. Returns mrOk or mrCancel (Esc and the close
    // box give mrCancel); includeSubdirs tells whether "包含" was selected when it closed.
    static int AskIncludeSubdirs(bool &includeSubdirs);

    QFrame *Bevel1;
    QLabel *Label2;
    QRadioButton *RadioButton2;
    QRadioButton *RadioButton1;
    QPushButton *btnOK;
    QPushButton *btnCancel;

protected:
    // Enter on an option button answers "确定": platform themes that let Enter press a
    // button (GTK's) would otherwise keep it from the dialog's default button.
    bool eventFilter(QObject *watched, QEvent *event) override;
};
