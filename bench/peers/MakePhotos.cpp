// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the synthetic card that bench/peers.sh renames: COUNT small JPEG files in nested
// folders (10 folders of 10 subfolders), each a 16 x 16 picture with a distinct camera model
// text so that a file can be told apart after any tool renamed it. About 1 photo in 20 shares
// its shooting second with the one before it, and about 1 in 20 has no EXIF data at all. A
// manifest lists every photo's path and the date stamp (YYYYMMDD.HHMMSS, or "-" without
// EXIF) that every tool must put at the start of its new name.
//
//   peers_make_photos FOLDER COUNT MANIFEST
#include "JpegBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::cerr << "usage: peers_make_photos FOLDER COUNT MANIFEST\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const int count = std::atoi(argv[2]);
    std::ofstream manifest(argv[3]);

    // Shooting seconds go up by 7 from 2021-05-01 08:00:00; calendar arithmetic in UTC via
    // timegm keeps it free of the machine's time zone.
    std::tm start{};
    start.tm_year = 2021 - 1900;
    start.tm_mon = 4;
    start.tm_mday = 1;
    start.tm_hour = 8;
    const std::time_t first = ::timegm(&start);

    std::time_t shot = first;
    for (int i = 0; i < count; ++i) {
        if (i % 20 != 7) // the 8th of every 20 repeats the second before it
            shot = first + static_cast<std::time_t>(i) * 7;
        std::tm parts{};
        ::gmtime_r(&shot, &parts);
        char exifDate[32], stamp[32], name[64], folder[32];
        std::strftime(exifDate, sizeof exifDate, "%Y:%m:%d %H:%M:%S", &parts);
        std::strftime(stamp, sizeof stamp, "%Y%m%d.%H%M%S", &parts);
        std::snprintf(folder, sizeof folder, "d%02d/s%02d", i % 10, (i / 10) % 10);
        std::snprintf(name, sizeof name, "IMG_%05d.jpg", i);
        char model[32];
        std::snprintf(model, sizeof model, "peer-bench %05d", i);

        const bool withoutExif = i % 20 == 13;
        // A real picture after the EXIF data: jhead reads a file to its image data.
        JpegBuilder photo;
        photo.Picture(16, 16);
        if (withoutExif)
            photo.WithoutExif().Comment(model);
        else
            photo.Model(model).DateTimeOriginal(exifDate).Iso(100);
        const std::filesystem::path dir = root / folder;
        std::filesystem::create_directories(dir);
        const std::string relative = std::string(folder) + "/" + name;
        std::ofstream(dir / name, std::ios::binary) << photo.Bytes();
        manifest << relative << '\t' << (withoutExif ? "-" : stamp) << '\n';
    }
    return 0;
}
