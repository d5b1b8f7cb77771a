// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLabel>
#include <QString>

// A panel of the status bar: one line of text that, when it is wider than the panel, is cut
// at a character with "…" in its middle (a path keeps its folder's start and its file name)
// rather than clipped through a character at the panel's edge; the whole text is then its
// tooltip. The panel is at least one line of its font high.
class TStatusPanel : public QLabel {
public:
    explicit TStatusPanel(QWidget *parent = nullptr);

    void SetFullText(const QString &text);
    // The text as given, whatever the panel shows of it.
    const QString &FullText() const { return Full; }
    // The height of one line of the panel's font with the panel's frame and margins.
    int LineHeight() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void Elide();

    QString Full;
};
