// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>

// The program's own pictures, painted in code so that they scale with the screen and need no
// image files: the twelve 16 x 16 command and row pictures, the About button's picture and the
// frames of the status window's search animation.

// Indexes into the image list with a fixed meaning: the rows' status marks and the commands.
enum TPictureIndex : int {
    piRedCross = 0, // failed row; also the two remove commands
    piDocument = 1,
    piFolder = 2,
    piAddFolder = 3,
    piMagnifier = 4,
    piRefresh = 5,
    piAddFile = 6,
    piRun = 7,
    piGreenTick = 8, // done row
    piAbout = 9,
    piExit = 10,
    piClock = 11, // the time shift
    piPictureCount = 12
};

// The twelve 16 x 16 pictures, indexes 0 to 11.
QList<QIcon> BuildImageList();

// The About button's picture.
QPixmap AboutButtonPicture();

// The program's icon (resources/quillmark.svg, the one the desktop's menu shows), at the sizes
// rendered from it, 16 to 256 pixels: the window's icon.
constexpr int ProgramIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
QIcon ProgramIcon();

// Frames of the search animation: a magnifier circling over a folder; frame runs from
// SearchAnimationFirstFrame to SearchAnimationLastFrame and loops.
constexpr int SearchAnimationFirstFrame = 1;
constexpr int SearchAnimationLastFrame = 29;
QPixmap SearchAnimationFrame(int frame, const QSize &size);

// A strip of film with its sprocket holes, the preview of a video that cannot be decoded.
QImage FilmSymbol(const QSize &size);
// A picture frame struck through, beside the preview's "无法预览" and its reason.
QPixmap NoPreviewSymbol(int side);
