// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The About box: the project's photograph, the product name with a white highlight, the
// version text, the author, a welcome text and a link that starts an e-mail to the maker.
// Fixed size, 360 x 257; "知道了" closes it with the OK result.
class TAboutForm : public QDialog {
    Q_OBJECT

public:
    explicit TAboutForm(QWidget *parent = nullptr);

    // Asks the desktop to open "mailto:" plus the link's address; the outcome is not checked,
    // so a machine without a mail program gives no message.
    void lbMailToClick();

    QFrame *Bevel1 = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *lbVersion = nullptr;
    QLabel *Label3 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QFrame *Bevel2 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *lbMailTo = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
};
