// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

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
};
