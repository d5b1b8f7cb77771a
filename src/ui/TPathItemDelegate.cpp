// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TPathItemDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionViewItem>

// Shortens paths for display only: initStyleOption lets the base class fill in the text, then
// replaces it with what ElidedPath makes for the cell's width, so the model's path stays whole.
QString TPathItemDelegate::ElidedPath(const QString &path, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    // Without a slash this is -1: the name is then the whole path and the folder part is empty.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    const int nameWidth = metrics.horizontalAdvance(name);
    if (nameWidth >= width)
        return metrics.elidedText(name, Qt::ElideMiddle, width);
    // The name is narrower than the cell here, so the folder gets a positive width.
    return metrics.elidedText(path.left(slash + 1), Qt::ElideMiddle, width - nameWidth) + name;
}

void TPathItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The room the style leaves for the text: the cell less its text margin on both sides.
    const QStyle *style = option->widget ? option->widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option->widget) + 1;
    option->text = ElidedPath(option->text, option->fontMetrics, option->rect.width() - 2 * margin);
}
