// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/THelpTips.h"

#include "base/Version.h"
#include "ui/ContactInfo.h"

#include <chrono>
#include <random>

// Holds the translated tips and picks an index among them through a replaceable random source.
// DrawIndex looks only at how many tips are loaded, and Tip turns the index into text.
THelpTips::THelpTips()
    : Random([](int low, int high) {
          std::mt19937 generator(static_cast<std::mt19937::result_type>(
              std::chrono::high_resolution_clock::now().time_since_epoch().count()));
          return std::uniform_int_distribution<int>(low, high)(generator);
      })
{
}

// The texts are translated at this call, so a language installed later does not change them. A
// second call would append them all again.
void THelpTips::LoadHelpTips()
{
    Tips << tr("欢迎你使用本软件，最新的版本发布于2008年9月11日，版本号%1。")
                .arg(QString::fromStdString(VersionNumber()))
         << tr("有什么意见或建议，请与我联系：%1，%2。")
                .arg(QString::fromUtf8(MakerEmail), QString::fromUtf8(MakerMessenger))
         << tr("本软件完全免费。你可以随意复制，传播给其他人。")
         << tr("本软件是根据照片和视频的拍摄日期，根据设定的命名规则，进行照片和视频文件名的批量转换。")
         << tr("你可以直接从外界拖放照片、视频或文件夹到本软件，将自动添加到处理列表。其他文件将被自动忽略。")
         << tr("双击图片预览窗口，预览图可以在最大化方式/预览方式之间切换。")
         << tr("你可以调整处理列表窗口、EXIF信息窗口大小，以改变预览窗口大小。")
         << tr("如果不想改变原文件，仅仅要把处理的图片软件保存到其他路径，请设置文件保存选项为“另存到其他目录”。")
         << tr("如果按照设定的文件名规则，发生重名现在，第一个之外的文件名，将会自动设置为xxxxxx(0002).jpg,"
               "xxxxxx(0003).jpg等形式。")
         << tr("你可以设置文件名的前缀，比如“北京游玩”，这样，所有的处理文件名，将自动会是“北京游玩xxxxxx.jpg”形式。")
         << tr("选择文件后，点击“移除”，将会从列表中移除选定的文件。如果鼠标右键选择“全部移除”，则可以移除"
               "列表中所有文件。");
}

int THelpTips::DrawIndex() const
{
    // With one tip the range would be 0 to -1, which uniform_int_distribution does not allow.
    if (Count() < 2)
        return 0;
    // Eleven tips give a draw from 0 to 9.
    return Random(0, Count() - 2);
}
