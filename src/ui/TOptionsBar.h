// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

// The main window's naming-options row `Panel2`: each option's label and control, the date
// pattern `cbExpress`, the prefix `edtPrefix`, what to do without EXIF `cbNoneExif` and where
// to save `cbSave`. The row owns the controls; the window reacts to them.
class TOptionsBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int StripHeight = 31;
    // The pattern item that means no pattern: every name is the prefix plus the counter.
    static constexpr int NoPatternItem = 7;
    // The save item that copies into another folder.
    static constexpr int OtherFolderItem = 1;

    explicit TOptionsBar(QWidget *parent);

    QLabel *Label1;
    QComboBox *cbExpress;
    QLabel *Label2;
    QLineEdit *edtPrefix;
    QLabel *Label3;
    QComboBox *cbNoneExif;
    QLabel *Label4;
    QComboBox *cbSave;
};
