// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TTemplateForm.h"

#include "model/TFileInfoList.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// What each field names, in the order of TNameTemplate::Fields().
const char *const FieldTitles[] = {
    QT_TRANSLATE_NOOP("TTemplateForm", "年（四位）"),
    QT_TRANSLATE_NOOP("TTemplateForm", "年（两位）"),
    QT_TRANSLATE_NOOP("TTemplateForm", "月"),
    QT_TRANSLATE_NOOP("TTemplateForm", "日"),
    QT_TRANSLATE_NOOP("TTemplateForm", "时"),
    QT_TRANSLATE_NOOP("TTemplateForm", "分"),
    QT_TRANSLATE_NOOP("TTemplateForm", "秒"),
    QT_TRANSLATE_NOOP("TTemplateForm", "毫秒"),
    QT_TRANSLATE_NOOP("TTemplateForm", "原文件名"),
    QT_TRANSLATE_NOOP("TTemplateForm", "所在文件夹名"),
    QT_TRANSLATE_NOOP("TTemplateForm", "相机厂商"),
    QT_TRANSLATE_NOOP("TTemplateForm", "相机型号"),
    QT_TRANSLATE_NOOP("TTemplateForm", "镜头"),
    QT_TRANSLATE_NOOP("TTemplateForm", "ISO感光度"),
    QT_TRANSLATE_NOOP("TTemplateForm", "按拍摄时间的序号"),
};

// A pause in typing this long applies the template to the list: one rebuild of a long list
// per pause, not per key.
constexpr int TypingPauseMs = 250;

} // namespace

// The field menu is built first, with examples from the current photo, then the labels, buttons
// and timer that edtTemplateChange uses. That method is called by hand at the end, so these must
// exist by then.
TTemplateForm::TTemplateForm(const TFileInfoList &list, const TFileInfo *current, const QString &text, QWidget *parent)
    : QDialog(parent), List(list), Current(current)
{
    setWindowTitle(tr("自定义文件名样式"));
    auto *layout = new QVBoxLayout(this);
    auto *hint = new QLabel(tr("字段写在大括号中，例如 {YYYY}{MM}{DD}_{name}；“/”建立文件夹"), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    auto *line = new QHBoxLayout;
    edtTemplate = new QLineEdit(text, this);
    edtTemplate->setAccessibleName(tr("文件名样式"));
    edtTemplate->setMinimumWidth(360);
    btnFields = new QToolButton(this);
    btnFields->setText(tr("插入字段"));
    btnFields->setPopupMode(QToolButton::InstantPopup);
    auto *fields = new QMenu(btnFields);
    // FieldTitles is read with the same index, so it needs a title at the same place for each
    // entry of Fields(); a field added there without one would read past the array.
    for (std::size_t i = 0; i < TNameTemplate::Fields().size(); ++i) {
        const char *name = TNameTemplate::Fields()[i].Name;
        // For a field named YYYY this is "{YYYY}", the text the menu item inserts.
        const QString field = QLatin1Char('{') + QLatin1String(name) + QLatin1Char('}');
        const QString example = ExampleOf(name);
        QString title = tr(FieldTitles[i]) + QStringLiteral("  ") + field;
        // The example is left out when there is no current photo or the field gives an empty value
        // for it.
        if (!example.isEmpty())
            title += tr("  例：%1").arg(example);
        // insert() works at the cursor and replaces a selection. It emits textChanged, so an
        // inserted field is checked like typed text. The field is captured by value because the
        // loop's variable is gone when the action fires.
        fields->addAction(title, this, [this, field] { edtTemplate->insert(field); });
    }
    btnFields->setMenu(fields);
    line->addWidget(edtTemplate);
    line->addWidget(btnFields);
    layout->addLayout(line);

    lblError = new QLabel(this);
    lblError->setStyleSheet(QStringLiteral("color: #b00000"));
    lblError->setWordWrap(true);
    layout->addWidget(lblError);
    lblName = new QLabel(this);
    lblName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblName);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Ok)->setText(tr("确定"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(Buttons);

    TypingPause = new QTimer(this);
    TypingPause->setSingleShot(true);
    TypingPause->setInterval(TypingPauseMs);
    // Parsed is read when the timer fires, so the signal carries the latest template that parsed.
    connect(TypingPause, &QTimer::timeout, this, [this] { emit TemplateTyped(Parsed); });
    connect(edtTemplate, &QLineEdit::textChanged, this, &TTemplateForm::edtTemplateChange);
    // The initial text was set before the connection, so no signal reported it; this call sets the
    // OK button, the error line and Parsed for it.
    edtTemplateChange();
    // The call above starts the pause when the text parses. Stopped here, so that opening the
    // editor does not announce a template nobody typed.
    TypingPause->stop();
    ShowCurrentName();
}

// Runs at each change of the line. A text that does not parse disables OK and shows the reason,
// but leaves Parsed at the last template that did.
void TTemplateForm::edtTemplateChange()
{
    TNameTemplate typed;
    const TTemplateProblem problem = TNameTemplate::Parse(edtTemplate->text().toStdString(), typed);
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(problem.Ok());
    lblError->setText(problem.Ok() ? QString() : ProblemText(problem));
    if (!problem.Ok()) {
        // Drops an announcement still waiting from an earlier valid text, so the list does not
        // change while the line shows an error.
        TypingPause->stop();
        return;
    }
    Parsed = std::move(typed);
    // Starting a running timer restarts it: keys at 0, 100 and 200 ms give one TemplateTyped at
    // about 450 ms.
    TypingPause->start();
}

// Reads the name from the photo's record, not from the typed template, so it is right only after
// the list has applied the template. TTemplateChoice therefore calls it after its Apply.
void TTemplateForm::ShowCurrentName()
{
    lblName->setText(Current ? tr("当前照片的新名称：%1").arg(QString::fromStdString(Current->NewNameInFolder()))
                             : tr("列表中还没有照片"));
}

// Gets the value from the template code itself: a template of this single field, such as "{MM}",
// is parsed and applied to the photo's values and date. The example thus follows the same rules as
// a real name. Empty without a photo.
QString TTemplateForm::ExampleOf(const char *field) const
{
    if (!Current)
        return {};
    TNameTemplate single;
    TNameTemplate::Parse(std::string("{") + field + "}", single);
    TDateTimeParts parts;
    std::string value;
    single.Apply(List.ValuesOf(*Current, List.DateOf(*Current), parts), value);
    return QString::fromStdString(value);
}

// Gives one sentence per error. The chained arg() calls fill the lowest-numbered marker first, so
// the position goes to %1 and the field to %2, also in a translation that swaps them.
QString TTemplateForm::ProblemText(const TTemplateProblem &problem)
{
    const QString field = QString::fromStdString(problem.Field);
    // Converted to an integer type that QString::arg has an overload for.
    const auto at = static_cast<qulonglong>(problem.Position);
    switch (problem.Error) {
    case TTemplateError::teEmpty:
        return tr("文件名样式不能为空");
    case TTemplateError::teUnknownField:
        return tr("第%1个字符处：没有字段 {%2}").arg(at).arg(field);
    case TTemplateError::teUnclosedBrace:
        return tr("第%1个字符处：“{”没有配对的“}”（大括号本身请写“{{”）").arg(at);
    case TTemplateError::teStrayBrace:
        return tr("第%1个字符处：“}”没有配对的“{”（大括号本身请写“}}”）").arg(at);
    case TTemplateError::teUnknownModifier:
        return tr("第%1个字符处：没有修饰“%2”（可用 |lower 或 |upper）").arg(at).arg(field);
    case TTemplateError::teBadWidth:
        return tr("第%1个字符处：字段 {%2} 不能指定位数（只有 {counter:N}，N 为1到9）").arg(at).arg(field);
    case TTemplateError::teUnsafeText:
        return tr("第%1个字符处：“%2”不能用在文件名或文件夹名中").arg(at).arg(field);
    case TTemplateError::teEmptyFolder:
        return tr("第%1个字符处：“/”使文件夹名或文件名为空").arg(at);
    // No error gives the empty text below. The switch has no default, so a compiler can warn when
    // a new TTemplateError value has no sentence here.
    case TTemplateError::teNone:
        break;
    }
    return {};
}
