#include "ui/TMetafile.h"

bool RenderMetafile(const std::string &path, QImage &, QString &error)
{
    error = QStringLiteral("无法显示图元文件 %1").arg(QString::fromStdString(path));
    return false;
}
