// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TTemplateChoice.h"

#include "model/TFileInfoList.h"
#include "ui/TOptionsBar.h"
#include "ui/TTemplateForm.h"
#include "ui/TTemplateStore.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QSignalBlocker>

namespace {

// Saved templates start right after the no-pattern item and run up to the last item, which opens
// the editor.
constexpr int FirstSavedItem = TOptionsBar::NoPatternItem + 1;

} // namespace

TTemplateChoice::TTemplateChoice(QComboBox *patterns, TFileInfoList &list, TApply apply,
                                 std::function<const TFileInfo *()> current, QWidget *window)
    : QObject(window), RunEditor([](TTemplateForm &form) { return form.exec() == QDialog::Accepted; }),
      Patterns(patterns), List(list), Apply(std::move(apply)), Current(std::move(current)), Window(window)
{
    FillItems(TTemplateStore::Load());
}

// Keeps the presets and rebuilds what follows: two saved templates take FirstSavedItem and the
// item after it, and "自定义…" comes third. A template's text is also its item data, which Choose
// parses and Edit searches.
void TTemplateChoice::FillItems(const QStringList &saved)
{
    // Removing and adding items can move the current index; blocked, so that this does not look
    // like a pick by the user.
    const QSignalBlocker quiet(Patterns);
    while (Patterns->count() > FirstSavedItem)
        Patterns->removeItem(FirstSavedItem);
    for (const QString &text : saved)
        Patterns->addItem(text, text);
    Patterns->addItem(QCoreApplication::translate("TTemplateChoice", "自定义…"));
}

// Chosen moves only when an item really takes effect. The editor item leaves it alone, so that a
// cancelled edit can go back to it.
bool TTemplateChoice::Choose(int index)
{
    if (index < FirstSavedItem) {
        Chosen = index;
        return false;
    }
    if (index == Patterns->count() - 1) {
        Edit();
        return true;
    }
    TNameTemplate saved;
    // A saved entry edited by hand into something refused names nothing: the editor opens on it.
    if (!TNameTemplate::Parse(Patterns->itemData(index).toString().toStdString(), saved).Ok()) {
        Edit();
        return true;
    }
    Chosen = index;
    // The change refers to a local variable, so Apply has to run it before returning.
    Apply([this, &saved] { List.SetTemplate(saved); });
    return true;
}

// Keeps the list's pattern and template before the form opens, since typing changes the list while
// the editor runs.
void TTemplateChoice::Edit()
{
    const std::string patternBefore = List.GetDatePattern();
    const TNameTemplate templateBefore = List.GetTemplate();
    const TFileInfo *current = Current();
    TTemplateForm form(List, current, QString::fromStdString(templateBefore.Text()), Window);
    // Stays false while no typed template has reached the list; a cancel then needs no rebuild of
    // the names.
    bool followed = false;
    connect(&form, &TTemplateForm::TemplateTyped, this, [this, &form, &followed](const TNameTemplate &typed) {
        followed = true;
        Apply([this, &typed] { List.SetTemplate(typed); });
        form.ShowCurrentName();
    });
    // An accepted form whose template is still empty is handled like a cancel.
    const bool accepted = RunEditor(form) && !form.Template().IsEmpty();
    const QSignalBlocker quiet(Patterns);
    if (!accepted) {
        // The pick that opened the editor left its own item current, so the item in force is shown
        // again.
        Patterns->setCurrentIndex(Chosen);
        if (followed)
            Apply([this, &patternBefore, &templateBefore] {
                // A non-empty pattern wins. With both empty the empty pattern is set again, and
                // the template is restored only when it alone was set.
                if (templateBefore.IsEmpty() || !patternBefore.empty())
                    List.SetDatePattern(patternBefore);
                else
                    List.SetTemplate(templateBefore);
            });
        return;
    }
    const QString text = QString::fromStdString(form.Template().Text());
    FillItems(TTemplateStore::Remember(text));
    // Looked up after the refill, because the saved items may have moved.
    Chosen = Patterns->findData(text);
    Patterns->setCurrentIndex(Chosen);
    // Applied once more because OK can come before the typing pause ends, when the list still has
    // an earlier template.
    Apply([this, &form] { List.SetTemplate(form.Template()); });
}
