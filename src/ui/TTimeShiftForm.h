// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/TFileInfoList.h"
#include "model/TTimeShiftTable.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

// The "时间校正" dialog: a row for every camera of the listed photos, under a first row for all
// cameras, each with the shift its shooting dates get before the names are made. A camera row
// left empty takes the first row's shift. "按参考照片…" sets the shift of the reference photo's
// camera from the true time of that photo, typed by the user (a photo of a clock). OK reads
// the rows into Shifts(); a row that holds no shift keeps the dialog open and says which.
class TTimeShiftForm : public QDialog {
    Q_OBJECT

public:
    static constexpr int CameraColumn = 0;
    static constexpr int CountColumn = 1;
    static constexpr int ShiftColumn = 2;

    // The rows come from the list's cameras and shifts; reference is the photo "按参考照片…"
    // works from (a listed photo with a shooting date), or nullptr, which disables it.
    TTimeShiftForm(const TFileInfoList &list, const TFileInfo *reference, QWidget *parent = nullptr);

    // Asks for the true time of the reference photo, starting from the time its camera
    // recorded; false on cancel. Tests replace it, as they never wait on a person; an empty
    // presenter shows the real question.
    using TTrueTimePresenter = std::function<bool(const TFileInfo &photo, TDateTime &truth)>;
    static TTrueTimePresenter TrueTimePresenter;

    // Sets the reference camera's row to the shift from the recorded time to the true one.
    void SetReferenceTime(TDateTime truth);
    // The shifts the rows held when the dialog was accepted.
    const TTimeShiftTable &Shifts() const { return Result; }
    // The row of a camera (0 is all cameras), -1 when the dialog has none.
    int CameraRow(const std::string &camera) const;

    void btnReferenceClick();
    void accept() override;

    QLabel *lbHint;
    QTableWidget *tbCameras;
    QPushButton *btnReference;
    QLabel *lbReference;
    QLabel *lbError;

private:
    bool AskTrueTime(TDateTime &truth);

    const TFileInfo *Reference;
    TTimeShiftTable Result;
};
