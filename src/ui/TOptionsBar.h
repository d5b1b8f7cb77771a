// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "base/DateTime.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The main window's naming options `Panel2`, in two rows: each option's label and control, the
// date pattern `cbExpress`, the prefix `edtPrefix`, what to do without EXIF `cbNoneExif` and
// where to save `cbSave`; then where and with what the files go: date folders `cbFolders`,
// the files that travel with a photo `cbCompanions`, and whether videos are taken
// `chkVideos`. The bar owns the controls; the window reacts to them.
class TOptionsBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int StripHeight = 31; // one row
    // The pattern item that means no pattern: every name is the prefix plus the counter.
    static constexpr int NoPatternItem = 7;
    // The save item that copies into another folder.
    static constexpr int OtherFolderItem = 1;
    // The companions item that leaves them alone.
    static constexpr int CompanionsAloneItem = 1;

    explicit TOptionsBar(QWidget *parent);

    // Called when cbExpress changed, before its setting is applied. "<无>" makes names of the
    // prefix alone, which need one: it fills in "照片" and keeps the user's own prefix; a date
    // pattern chosen afterwards brings that prefix back, unless "照片" was edited meanwhile.
    // True when edtPrefix was changed here.
    bool SwapPrefixForPattern();

    // How the date folders of a layout are named ("年/月"), with the folder it makes for the
    // example date ("年/月（例如 2019/07）"): the list shows every layout so.
    static QString FolderLayoutText(const std::string &pattern, TDateTime example);

    QLabel *Label1;
    QComboBox *cbExpress;
    QLabel *Label2;
    QLineEdit *edtPrefix;
    QLabel *Label3;
    QComboBox *cbNoneExif;
    QLabel *Label4;
    QComboBox *cbSave;
    QLabel *lblFolders;
    QComboBox *cbFolders; // item data: the folder pattern, empty for none
    QLabel *lblCompanions;
    QComboBox *cbCompanions;
    QCheckBox *chkVideos; // on at start

private:
    // The user's prefix while "<无>" shows the filled-in one.
    std::optional<QString> PrefixBeforeNoPattern;
};
