// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QString>

#include <string>
#include <string_view>

// Renders a Windows metafile into a transparent image. Both kinds are told apart by their
// content: an enhanced metafile (".emf") starts with its header record and " EMF"; a Windows
// metafile (".wmf") may start with the placeable header that gives its size, otherwise the
// size comes from its window extent.
//
// The basic drawing records are played: pens, brushes and stock objects, lines, rectangles,
// rounded rectangles, ellipses, polylines, polygons (several at once too), Bezier curves, the
// window and viewport mapping and the fill mode; text, bitmaps, regions and clipping are
// skipped. A file whose header or records cannot be read gives false and a message.
bool RenderMetafile(std::string_view bytes, QImage &image, QString &error);

// Reads the file and renders it as above.
bool RenderMetafileFile(const std::string &path, QImage &image, QString &error);
