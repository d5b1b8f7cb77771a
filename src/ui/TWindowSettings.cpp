// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TWindowSettings.h"

#include "base/DateTime.h"
#include "platform/DirectoryScanner.h"
#include "ui/LocalPaths.h"
#include "ui/TLanguageMenu.h"
#include "ui/TMainForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSplitter>

// Carries the remembered choices between the settings and the window's controls, in both
// directions. Restore fills the controls and hands the same values to the file list and the batch,
// so that the two agree. The layout takes more steps: RestoreSplitters, then NoteShownLayout once
// the window is up, and at the end Store, which compares the current layout with the noted one.
// The form is held by reference and must outlive this object.
TWindowSettings::TWindowSettings(TMainForm &form) : Form(form)
{
}

void TWindowSettings::Restore()
{
    // The controls are set without their signals: their handlers are for the user's choices
    // (the no-pattern message, the folder picker) and rebuild names that no record has yet.
    const TNamingOptions options = Settings.Naming();
    {
        const QSignalBlocker blockPattern(Form.cbExpress);
        const int item =
            options.Pattern.isEmpty() ? TOptionsBar::NoPatternItem : Form.cbExpress->findText(options.Pattern);
        // findText gives -1 for a pattern the box does not hold, and setting that index would
        // clear the box's choice.
        if (item >= 0)
            Form.cbExpress->setCurrentIndex(item);
        Form.FileList->SetDatePattern(options.Pattern.toStdString());
    }
    {
        const QSignalBlocker blockPrefix(Form.edtPrefix);
        Form.edtPrefix->setText(options.Prefix);
        Form.FileList->SetPrefix(options.Prefix.toStdString());
    }
    Form.cbNoneExif->setCurrentIndex(options.NoExif);
    Form.FileList->SetNoExifChoice(static_cast<TNoExifChoice>(options.NoExif));
    if (options.SaveElsewhere && QFileInfo(options.SaveFolder).isDir()) {
        Form.cbSave->setCurrentIndex(TOptionsBar::OtherFolderItem);
        Form.FileList->SetSaveDir(TDirectoryScanner::FolderText(LocalPath(options.SaveFolder)));
    }
    // The item is found by its data, not its text, so the wording of the items does not matter.
    if (const int item = Form.cbFolders->findData(options.DateFolders); item >= 0)
        Form.cbFolders->setCurrentIndex(item);
    // Asked of the box whether or not the stored value was found, so the list follows the item
    // that is really chosen.
    Form.FileList->SetFolderPattern(Form.ChosenFolderPattern());
    Form.cbCompanions->setCurrentIndex(options.Companions ? 0 : TOptionsBar::CompanionsAloneItem);
    Form.Batch->SetCompanions(options.Companions);
    // The open dialog's filters follow the check box through its own signal.
    Form.chkVideos->setChecked(options.Videos);

    // A share of zero or less counts as none stored and leaves the columns as composed.
    if (const double share = Settings.NameColumnShare(); share > 0.0)
        Form.lv->SetNameShare(share);
    Form.Adder->SetLastFolder(Settings.LastFolder());
    if (const QByteArray geometry = Settings.WindowGeometry(); !geometry.isEmpty())
        Form.restoreGeometry(geometry);
}

bool TWindowSettings::RestoreSplitters()
{
    const QByteArray list = Settings.ListSplitter();
    const QByteArray preview = Settings.PreviewSplitter();
    // Both states must be stored before either splitter is touched, and the second is not tried
    // when the first does not fit.
    return !list.isEmpty() && !preview.isEmpty() && Form.Splitter1->restoreState(list)
           && Form.Splitter2->restoreState(preview);
}

void TWindowSettings::NoteShownLayout()
{
    Shown = CurrentLayout();
    LayoutNoted = true;
}

TWindowSettings::TLayout TWindowSettings::CurrentLayout() const
{
    return {Form.saveGeometry(), Form.Splitter1->saveState(), Form.Splitter2->saveState(), Form.lv->NameShare()};
}

TNamingOptions TWindowSettings::CurrentNaming() const
{
    TNamingOptions options;
    // The pattern stays empty for the no-pattern item, which is how Restore recognises it.
    if (Form.cbExpress->currentIndex() != TOptionsBar::NoPatternItem)
        options.Pattern = Form.cbExpress->currentText();
    // The prefix in force: a text typed but not applied is not one.
    options.Prefix = QString::fromStdString(Form.FileList->GetPrefix());
    options.NoExif = static_cast<int>(Form.FileList->GetNoExifChoice());
    const std::string saveDir = Form.FileList->GetSaveDir();
    options.SaveElsewhere = !saveDir.empty();
    options.SaveFolder = saveDir.empty() ? QString() : DisplayPath(saveDir);
    options.DateFolders = Form.cbFolders->currentData().toString();
    options.Companions = Form.cbCompanions->currentIndex() != TOptionsBar::CompanionsAloneItem;
    options.Videos = Form.chkVideos->isChecked();
    return options;
}

void TWindowSettings::Store()
{
    Settings.SetNaming(CurrentNaming());
    Settings.SetLastFolder(Form.Adder->LastFolder());
    // Until NoteShownLayout has run, Shown is empty and would differ from any real layout, so a
    // window that never came up would overwrite the stored one.
    if (LayoutNoted) {
        const TLayout now = CurrentLayout();
        if (now.Geometry != Shown.Geometry)
            Settings.SetWindowGeometry(now.Geometry);
        // A change of one splitter stores both, because RestoreSplitters does nothing with a
        // single one.
        if (now.ListSplitter != Shown.ListSplitter || now.PreviewSplitter != Shown.PreviewSplitter) {
            Settings.SetListSplitter(now.ListSplitter);
            Settings.SetPreviewSplitter(now.PreviewSplitter);
        }
        if (now.NameShare != Shown.NameShare)
            Settings.SetNameColumnShare(now.NameShare);
    }
    Settings.Sync();
}

TLanguageMenu *TWindowSettings::MakeLanguageMenu(QWidget *parent)
{
    auto *menu = new TLanguageMenu(Settings.Language(), parent);
    // With the menu as context the connection ends when the menu goes; the lambda also holds this
    // object, which must therefore live as long as the menu can send Chosen.
    QObject::connect(menu, &TLanguageMenu::Chosen, menu, [this](TLanguageChoice choice) {
        Settings.SetLanguage(choice);
        Settings.Sync();
        // The texts are set as the window is made: another language needs a new start.
        if (TLanguage::LocaleFor(choice).language() != QLocale().language())
            Form.ShowMessageBox(tr("语言将在重新启动本软件后更改。"), QMessageBox::Information);
    });
    return menu;
}
