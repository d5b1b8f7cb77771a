// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TOptionsBar.h"

#include "base/DateTime.h"
#include "base/TFolderPattern.h"
#include "ui/WidgetHints.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <array>
#include <utility>

// Builds the two rows of naming options and keeps the prefix in step with the "<无>" pattern. The
// constructor makes the controls first and lays them out afterwards in label and control pairs,
// taking the texts of the folder list from FolderLayoutText. No change signal is connected here,
// so SwapPrefixForPattern runs only when its caller reacts to cbExpress, and PrefixBeforeNoPattern
// carries the user's own prefix from one such call to a later one.
TOptionsBar::TOptionsBar(QWidget *parent) : QWidget(parent)
{
    // Two rows of 31 make 62 pixels; the layout adds no vertical margin or spacing, so nothing
    // else takes height.
    setFixedHeight(2 * StripHeight);
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(6, 0, 6, 0);
    rows->setSpacing(0);
    auto *strip = new QHBoxLayout;
    strip->setSpacing(4);
    auto *second = new QHBoxLayout;
    second->setSpacing(4);
    rows->addLayout(strip);
    rows->addLayout(second);

    Label1 = new QLabel(tr("文件名样式(&N)："), this);
    QStringList patterns;
    for (const std::string &pattern : DatePatterns())
        patterns << QString::fromStdString(pattern);
    // Appended last, so its index is the number of date patterns. NoPatternItem (7) fits only
    // while DatePatterns() gives seven.
    patterns << tr("<无>");
    cbExpress =
        MakeDropDownList(this, 129, patterns,
                         tr("选择文件名称样式，YYYY表是年，MM表示月份，DD表示日，HH表示小时，MM表示分钟，SS表示秒"));
    Label2 = new QLabel(tr("文件名前缀(&P)："), this);
    edtPrefix = new QLineEdit(this);
    edtPrefix->setFixedWidth(72);
    edtPrefix->setAccessibleName(tr("文件名前缀"));
    // The lists' names reach screen readers through their labels (the buddies below): on this
    // platform a list's own name is its current item.
    SetHint(edtPrefix, tr("设置文件头，例如设置为“ABC”，那么文件名将会成“ABCxxxxxx.Jpg”的名称"));
    Label3 = new QLabel(tr("无EXIF时处理(&X)："), this);
    cbNoneExif = MakeDropDownList(this, 94, {tr("忽略不处理"), tr("使用文件日期"), tr("使用文件名中的日期")},
                                  tr("选择如果照片或视频文件没有包含拍摄日期时候的处理方式"));
    Label4 = new QLabel(tr("文件保存(&V)："), this);
    // The order of the items counts: the second one is OtherFolderItem.
    cbSave = MakeDropDownList(this, 88, {tr("替换原文件"), tr("另存到其他目录")},
                              tr("设置保存的位置，如果没选择，将会保存到源文件的目录"));

    // The date folders, each layout named in words with the folders of an example date: a
    // layout shown as today's folders read as one fixed folder.
    lblFolders = new QLabel(tr("日期文件夹(&O)："), this);
    // Item 0, so each layout sits one place further down than in TFolderPattern::Layouts().
    QStringList layouts{tr("不分文件夹")};
    TDateTime example = 0;
    TryEncodeDateTime({2019, 7, 1, 0, 0, 0, 0}, example);
    for (const TFolderPattern &layout : TFolderPattern::Layouts())
        layouts << FolderLayoutText(layout.Pattern(), example);
    cbFolders = MakeDropDownList(this, 129, layouts,
                                 tr("把照片放进按拍摄日期建立的文件夹，例如“2019/07”：原目录或另存目录之下"));
    // Item i belongs to layout i - 1. Item 0 gets no data, which reads as an empty string.
    for (int i = 1; i < cbFolders->count(); ++i)
        cbFolders->setItemData(i, QString::fromStdString(TFolderPattern::Layouts()[i - 1].Pattern()));
    // Whether the files that share a photo's stem (its RAW twin, sidecars, a live photo's
    // video) take its new name with it.
    lblCompanions = new QLabel(tr("附属文件(&C)："), this);
    // The second item has to stay at CompanionsAloneItem.
    cbCompanions = MakeDropDownList(this, 94, {tr("一起改名"), tr("不处理")},
                                    tr("同名的RAW、JPEG、XMP等附属文件和实况照片的视频跟照片一起改名"));
    chkVideos = new QCheckBox(tr("包括视频(&I)"), this);
    chkVideos->setChecked(true);
    SetHint(chkVideos, tr("添加文件、文件夹和拖放时也取MOV、MP4等视频文件，按拍摄时间改名"));

    const std::array<std::pair<QLabel *, QWidget *>, 4> pairs{
        {{Label1, cbExpress}, {Label2, edtPrefix}, {Label3, cbNoneExif}, {Label4, cbSave}}};
    for (const auto &[label, control] : pairs) {
        // The buddy makes the label's Alt mnemonic, such as N in "(&N)", move the focus to the
        // control.
        label->setBuddy(control);
        strip->addWidget(label);
        strip->addWidget(control);
        strip->addSpacing(8);
    }
    strip->addStretch(1);
    for (const auto &[label, control] :
         {std::pair<QLabel *, QWidget *>{lblFolders, cbFolders}, {lblCompanions, cbCompanions}}) {
        label->setBuddy(control);
        second->addWidget(label);
        second->addWidget(control);
        second->addSpacing(8);
    }
    second->addWidget(chkVideos);
    second->addStretch(1);
}

QString TOptionsBar::FolderLayoutText(const std::string &pattern, TDateTime example)
{
    TFolderPattern layout;
    TFolderPattern::Parse(pattern, layout);
    const std::string folder = layout.Folder(example);
    QString words = QString::fromStdString(pattern);
    words.replace(QStringLiteral("YYYY"), tr("年"))
        .replace(QStringLiteral("MM"), tr("月"))
        .replace(QStringLiteral("DD"), tr("日"));
    // The folder's last character, its closing slash, is left out: "2019/07/" shows as "2019/07".
    return tr("%1（例如 %2）").arg(words, QString::fromStdString(folder.substr(0, folder.size() - 1)));
}

bool TOptionsBar::SwapPrefixForPattern()
{
    const QString filled = tr("照片");
    if (cbExpress->currentIndex() == NoPatternItem) {
        // Kept only once: a second call while "<无>" is still chosen would otherwise store "照片" as
        // the user's prefix.
        if (!PrefixBeforeNoPattern)
            PrefixBeforeNoPattern = edtPrefix->text();
        edtPrefix->setText(filled);
        return true;
    }
    // Emptied whether or not the prefix is restored, so the next "<无>" stores a fresh one. "ABC"
    // comes back if the field still says "照片"; if it was edited to "照片1", that stays and "ABC" is
    // forgotten.
    const std::optional<QString> own = std::exchange(PrefixBeforeNoPattern, std::nullopt);
    if (!own || edtPrefix->text() != filled)
        return false;
    edtPrefix->setText(*own);
    return true;
}
