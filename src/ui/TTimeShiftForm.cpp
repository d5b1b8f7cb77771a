// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TTimeShiftForm.h"

#include "base/TextCompare.h"

#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The camera's name as bytes, kept on its row: the shifts are keyed by the EXIF texts
// themselves, which need not be valid UTF-8.
constexpr int CameraRole = Qt::UserRole;

QString CameraTitle(const std::string &camera)
{
    return camera.empty() ? TTimeShiftForm::tr("（未记录相机）") : QString::fromStdString(camera);
}

QTableWidgetItem *FixedItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    // Table items are editable by default; clearing the flag leaves the shift column as the one
    // the user can type in.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

QString ShiftText(std::int64_t seconds)
{
    return QString::fromStdString(TTimeShiftTable::Format(seconds));
}

QDateTime ToQDateTime(TDateTime value)
{
    const TDateTimeParts p = DecodeDateTime(value);
    return QDateTime(QDate(p.Year, p.Month, p.Day), QTime(p.Hour, p.Minute, p.Second));
}

} // namespace

// Static and empty at first: one presenter serves every dialog of the program until it is
// replaced, and while it is empty AskTrueTime builds its own dialog.
TTimeShiftForm::TTrueTimePresenter TTimeShiftForm::TrueTimePresenter;

// Row 0 stands for all cameras, so the camera at index i sits in row i + 1. The dialog keeps the
// reference pointer without copying the photo, so the photo must outlive the dialog.
TTimeShiftForm::TTimeShiftForm(const TFileInfoList &list, const TFileInfo *reference, QWidget *parent)
    : QDialog(parent), Reference(reference)
{
    setWindowTitle(tr("时间校正"));
    lbHint = new QLabel(tr("校正只用于生成新文件名，照片文件不变。格式：±[天 ]时:分[:秒]，例如 +01:00、"
                           "-1 02:00:00。相机一行留空，则按“所有相机”一行校正。"),
                        this);
    lbHint->setWordWrap(true);

    const std::vector<TFileInfoList::TCameraCount> cameras = list.Cameras();
    const TTimeShiftTable &shifts = list.GetTimeShifts();
    tbCameras = new QTableWidget(static_cast<int>(cameras.size()) + 1, 3, this);
    tbCameras->setHorizontalHeaderLabels({tr("相机"), tr("照片数"), tr("时间校正")});
    tbCameras->verticalHeader()->hide();
    tbCameras->setSelectionMode(QAbstractItemView::SingleSelection);
    tbCameras->horizontalHeader()->setSectionResizeMode(CameraColumn, QHeaderView::Stretch);
    // A long shift ("-29220 00:00:00", eighty years) stays on one line, its column as wide
    // as it needs.
    tbCameras->setWordWrap(false);
    tbCameras->horizontalHeader()->setSectionResizeMode(CountColumn, QHeaderView::ResizeToContents);
    tbCameras->horizontalHeader()->setSectionResizeMode(ShiftColumn, QHeaderView::ResizeToContents);
    tbCameras->setAccessibleName(tr("各相机的时间校正"));
    int total = 0;
    for (const auto &camera : cameras)
        total += camera.Count;
    tbCameras->setItem(0, CameraColumn, FixedItem(tr("所有相机")));
    tbCameras->setItem(0, CountColumn, FixedItem(QString::number(total)));
    // The first row shows its shift even when that is zero, unlike a camera row, where an empty
    // cell has a meaning of its own.
    tbCameras->setItem(0, ShiftColumn, new QTableWidgetItem(ShiftText(shifts.ForAll())));
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        auto *name = FixedItem(CameraTitle(cameras[i].Camera));
        name->setData(CameraRole, QByteArray::fromStdString(cameras[i].Camera));
        tbCameras->setItem(row, CameraColumn, name);
        tbCameras->setItem(row, CountColumn, FixedItem(QString::number(cameras[i].Count)));
        // A camera without a shift of its own gets an empty cell, not the first row's value: a
        // copied value would be read back by accept() as the camera's own and would no longer
        // follow the first row.
        const std::optional<std::int64_t> own = shifts.OwnShift(cameras[i].Camera);
        tbCameras->setItem(row, ShiftColumn, new QTableWidgetItem(own ? ShiftText(*own) : QString()));
    }

    btnReference = new QPushButton(tr("按参考照片…"), this);
    lbReference = new QLabel(this);
    lbReference->setWordWrap(true);
    // The camera's title brings its own brackets when none was recorded.
    if (Reference && Reference->CameraName().empty())
        lbReference->setText(
            tr("参考照片：%1（未记录相机）").arg(QString::fromStdString(Reference->BaseName + Reference->Ext)));
    else if (Reference)
        lbReference->setText(tr("参考照片：%1（%2）")
                                 .arg(QString::fromStdString(Reference->BaseName + Reference->Ext),
                                      CameraTitle(Reference->CameraName())));
    else
        lbReference->setText(tr("在文件列表中选定一张有拍摄日期的照片，可按它的实际时间计算校正。"));
    // SetReferenceTime and AskTrueTime use Reference without a test for null, so the way to them
    // is closed when there is no photo.
    btnReference->setEnabled(Reference != nullptr);
    connect(btnReference, &QPushButton::clicked, this, &TTimeShiftForm::btnReferenceClick);

    lbError = new QLabel(this);
    lbError->setStyleSheet(QStringLiteral("color: red"));
    lbError->hide();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // This reaches the accept() below, which closes the dialog only when the rows can be read.
    connect(buttons, &QDialogButtonBox::accepted, this, &TTimeShiftForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TTimeShiftForm::reject);

    auto *referenceLine = new QHBoxLayout;
    referenceLine->addWidget(btnReference);
    referenceLine->addWidget(lbReference, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbHint);
    layout->addWidget(tbCameras, 1);
    layout->addLayout(referenceLine);
    layout->addWidget(lbError);
    layout->addWidget(buttons);
    resize(480, 320);
}

int TTimeShiftForm::CameraRow(const std::string &camera) const
{
    // The search starts below the all-cameras row. That row's item has no CameraRole data and
    // would read as an empty name, just like the row of photos without a recorded camera.
    for (int row = 1; row < tbCameras->rowCount(); ++row)
        if (SameTextBlind(tbCameras->item(row, CameraColumn)->data(CameraRole).toByteArray().toStdString(), camera))
            return row;
    return -1;
}

// Needs a reference photo. A photo recorded at 10:00:00 and truly taken at 11:00:00 gives a shift
// of one hour forward. Only the cell's text changes; it counts once accept() parses it, so Format
// must write what TryParse can read.
void TTimeShiftForm::SetReferenceTime(TDateTime truth)
{
    const int row = CameraRow(Reference->CameraName());
    if (row < 0)
        return;
    tbCameras->item(row, ShiftColumn)->setText(ShiftText(SecondsBetween(Reference->ExifDate, truth)));
    tbCameras->setCurrentCell(row, ShiftColumn);
}

// Needs a reference photo. A true result means that truth holds the chosen time; false, whether
// from a cancel or from a time that cannot be encoded, makes btnReferenceClick leave the row as it
// was.
bool TTimeShiftForm::AskTrueTime(TDateTime &truth)
{
    if (TrueTimePresenter)
        return TrueTimePresenter(*Reference, truth);
    // The dialog lives on the stack and owns the label, the editor and the buttons, so the editor
    // has to be read before this function returns.
    QDialog ask(this);
    ask.setWindowTitle(tr("按参考照片校正"));
    auto *recorded = new QLabel(ToQDateTime(Reference->ExifDate).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), &ask);
    // Starting from the recorded time means that the user corrects only the parts that are wrong;
    // confirming it untouched asks for no shift.
    auto *edit = new QDateTimeEdit(ToQDateTime(Reference->ExifDate), &ask);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &ask);
    connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
    auto *form = new QFormLayout(&ask);
    form->addRow(tr("相机记录的时间："), recorded);
    form->addRow(tr("照片中的实际时间："), edit);
    form->addRow(buttons);
    if (ask.exec() != QDialog::Accepted)
        return false;
    const QDateTime chosen = edit->dateTime();
    return TryEncodeDateTime({chosen.date().year(), chosen.date().month(), chosen.date().day(), chosen.time().hour(),
                              chosen.time().minute(), chosen.time().second(), 0},
                             truth);
}

void TTimeShiftForm::btnReferenceClick()
{
    TDateTime truth = 0;
    if (Reference && AskTrueTime(truth))
        SetReferenceTime(truth);
}

// Reads the rows from the top and stops at the first one it cannot parse. That row is named in the
// error line and made current, and the dialog stays open because QDialog::accept is not reached.
void TTimeShiftForm::accept()
{
    // The shifts are gathered in a local table, so a bad row further down leaves Result as it was,
    // without half of the new values.
    TTimeShiftTable shifts;
    for (int row = 0; row < tbCameras->rowCount(); ++row) {
        const QString text = tbCameras->item(row, ShiftColumn)->text().trimmed();
        std::int64_t seconds = 0;
        // An empty camera row is skipped and so gets no entry of its own, which lets it follow the
        // first row. A typed zero shift is not empty: it is parsed and handed to SetForCamera.
        if (row > 0 && text.isEmpty())
            continue;
        // An empty first row passes this test with seconds still 0, so clearing it means no shift
        // for all cameras.
        if (!text.isEmpty() && !TTimeShiftTable::TryParse(text.toStdString(), seconds)) {
            lbError->setText(tr("“%1”的时间校正“%2”无法识别，格式为 ±[天 ]时:分[:秒]。")
                                 .arg(tbCameras->item(row, CameraColumn)->text(), text));
            lbError->show();
            tbCameras->setCurrentCell(row, ShiftColumn);
            return;
        }
        if (row == 0)
            shifts.SetForAll(seconds);
        else
            shifts.SetForCamera(tbCameras->item(row, CameraColumn)->data(CameraRole).toByteArray().toStdString(),
                                seconds);
    }
    Result = shifts;
    QDialog::accept();
}
