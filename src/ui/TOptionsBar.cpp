// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TOptionsBar.h"

#include "base/DateTime.h"
#include "ui/WidgetHints.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <array>
#include <utility>

TOptionsBar::TOptionsBar(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(StripHeight);
    auto *strip = new QHBoxLayout(this);
    strip->setContentsMargins(6, 0, 6, 0);
    strip->setSpacing(4);

    Label1 = new QLabel(QStringLiteral("文件名样式："), this);
    QStringList patterns;
    for (const std::string &pattern : DatePatterns())
        patterns << QString::fromStdString(pattern);
    patterns << QStringLiteral("<无>");
    cbExpress = MakeDropDownList(
        this, 129, patterns,
        QStringLiteral("选择文件名称样式，YYYY表是年，MM表示月份，DD表示日，HH表示小时，MM表示分钟，SS表示秒"));
    Label2 = new QLabel(QStringLiteral("文件名前缀："), this);
    edtPrefix = new QLineEdit(this);
    edtPrefix->setFixedWidth(72);
    edtPrefix->setAccessibleName(QStringLiteral("文件名前缀"));
    // The lists' names reach screen readers through their labels (the buddies below): on this
    // platform a list's own name is its current item.
    SetHint(edtPrefix, QStringLiteral("设置文件头，例如设置为“ABC”，那么文件名将会成“ABCxxxxxx.Jpg”的名称"));
    Label3 = new QLabel(QStringLiteral("无EXIF时处理："), this);
    cbNoneExif = MakeDropDownList(
        this, 94, {QStringLiteral("忽略不处理"), QStringLiteral("使用文件日期"), QStringLiteral("使用文件名中的日期")},
        QStringLiteral("选择如果JPEG文件没有包含EXIF信息时候的处理方式"));
    Label4 = new QLabel(QStringLiteral("文件保存："), this);
    cbSave = MakeDropDownList(this, 88, {QStringLiteral("替换原文件"), QStringLiteral("另存到其他目录")},
                              QStringLiteral("设置保存的位置，如果没选择，将会保存到源文件的目录"));

    const std::array<std::pair<QLabel *, QWidget *>, 4> pairs{
        {{Label1, cbExpress}, {Label2, edtPrefix}, {Label3, cbNoneExif}, {Label4, cbSave}}};
    for (const auto &[label, control] : pairs) {
        label->setBuddy(control);
        strip->addWidget(label);
        strip->addWidget(control);
        strip->addSpacing(8);
    }
    strip->addStretch(1);
}
