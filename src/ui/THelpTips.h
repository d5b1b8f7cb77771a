// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QCoreApplication>
#include <QStringList>

#include <functional>

// The usage tips of the tip strip `mmHelp`, and the draw of the tip shown at each tick of the
// ten-second timer `tmInfo`.
class THelpTips {
    Q_DECLARE_TR_FUNCTIONS(THelpTips)

public:
    // Gives a whole number drawn uniformly from low to high, both included.
    using TRandomSource = std::function<int(int low, int high)>;

    // The default random source is seeded afresh from the high-resolution clock at every draw.
    THelpTips();

    // Appends the eleven tips; the first carries the program's version text.
    void LoadHelpTips();
    int Count() const { return static_cast<int>(Tips.size()); }
    // The tip with that index; empty text when there is none.
    QString Tip(int index) const { return Tips.value(index); }

    // The index of the tip for the next tick: uniform over 0 to Count() - 2, so the last tip
    // is never drawn; 0 while fewer than two tips are loaded.
    int DrawIndex() const;

    void SetRandomSource(TRandomSource source) { Random = std::move(source); }

private:
    QStringList Tips;
    TRandomSource Random;
};
