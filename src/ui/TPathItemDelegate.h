// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStyledItemDelegate>

class QFontMetrics;

// Draws a path cut so that its file name stays whole: the folder part loses its middle first,
// and only a name too wide for the cell by itself is cut (in its middle, keeping its extension).
// A plain cut in the middle of the whole text takes the file name with it in a narrow column.
class TPathItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The path as it fits into width pixels of the given font.
    static QString ElidedPath(const QString &path, const QFontMetrics &metrics, int width);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
