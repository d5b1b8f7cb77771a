#pragma once

#include <QImage>
#include <QString>

#include <string>

// Renders a Windows metafile (".wmf", with or without its placeable header, or ".emf") into
// an image of the size its header states; false with a message when the file cannot be read.
bool RenderMetafile(const std::string &path, QImage &image, QString &error);
