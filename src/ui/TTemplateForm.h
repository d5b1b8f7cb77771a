// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/TNameTemplate.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
struct TFileInfo;
class TFileInfoList;

// The name template editor: the template line, a menu of the fields to insert (each with its
// name and its value for the current photo), the reason a template is refused under the line,
// and the name the list gives the current photo. A template that parses is announced after a
// short pause in typing (TemplateTyped), so that the list's names follow it without a rebuild
// per key; OK is offered only while the template parses.
class TTemplateForm : public QDialog {
    Q_OBJECT

public:
    // current: the photo whose values and name are shown; none shows no examples.
    TTemplateForm(const TFileInfoList &list, const TFileInfo *current, const QString &text, QWidget *parent);

    // The template last typed that parses.
    const TNameTemplate &Template() const { return Parsed; }
    // Shows the current photo's new name as the list holds it now.
    void ShowCurrentName();
    // The reason a template is refused, in the window's words.
    static QString ProblemText(const TTemplateProblem &problem);

    QLineEdit *edtTemplate;
    QToolButton *btnFields;
    QLabel *lblError;
    QLabel *lblName;
    QDialogButtonBox *Buttons;

signals:
    void TemplateTyped(const TNameTemplate &nameTemplate);

private:
    void edtTemplateChange();
    QString ExampleOf(const char *field) const;

    const TFileInfoList &List;
    const TFileInfo *Current;
    TNameTemplate Parsed;
    QTimer *TypingPause;
};
