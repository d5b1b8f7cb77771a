// SPDX-License-Identifier: GPL-3.0-or-later

#include "exif/X3fProperties.h"

#include "base/DateTime.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace {

// Real files hold a handful of sections and a few dozen properties.
constexpr std::uint32_t kMaxSections = 64;
constexpr std::uint32_t kMaxProperties = 4096;
// The property texts of a camera take a few KiB.
constexpr std::uint64_t kMaxTextBytes = 1 << 20;

std::uint32_t Little32(const std::uint8_t *bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
           | std::uint32_t(bytes[3]) << 24;
}

// The zero-terminated UTF-16LE text at a character offset of the text block, as UTF-8; empty
// when the offset lies outside it.
std::string TextAt(const std::vector<std::uint8_t> &block, std::uint32_t offset)
{
    std::string text;
    for (std::uint64_t at = std::uint64_t(offset) * 2; at < block.size() && block.size() - at >= 2; at += 2) {
        const unsigned unit = block[at] | unsigned(block[at + 1]) << 8;
        if (unit == 0)
            break;
        // Texts of a camera are ASCII; anything else (surrogates included) becomes U+FFFD or
        // its own UTF-8 form, never a byte that could end the text early.
        if (unit < 0x80) {
            text += char(unit);
        } else if (unit < 0x800) {
            text += char(0xC0 | unit >> 6);
            text += char(0x80 | (unit & 0x3F));
        } else {
            const unsigned shown = unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit;
            text += char(0xE0 | shown >> 12);
            text += char(0x80 | (shown >> 6 & 0x3F));
            text += char(0x80 | (shown & 0x3F));
        }
    }
    return text;
}

// "1182868235" as the wall-clock time it stands for; empty for anything but digits.
std::string ClockText(std::string_view digits)
{
    if (digits.empty() || digits.size() > 12)
        return {};
    std::int64_t seconds = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9')
            return {};
        seconds = seconds * 10 + (digit - '0');
    }
    TDateTime epoch = 0;
    TryEncodeDateTime({1970, 1, 1, 0, 0, 0, 0}, epoch);
    return FormatDateTime("YYYY:MM:DD HH:MM:SS", ShiftDateTime(epoch, seconds));
}

bool ReadProperties(TImageFile &file, std::uint64_t start, std::uint64_t length, TX3fProperties &properties)
{
    std::uint8_t head[24];
    if (length < sizeof head || !file.ReadBytesAt(start, head, sizeof head)
        || std::string_view(reinterpret_cast<const char *>(head), 4) != "SECp")
        return false;
    const std::uint32_t count = Little32(head + 8);
    const std::uint32_t format = Little32(head + 12);
    const std::uint64_t textBytes = std::uint64_t(Little32(head + 20)) * 2;
    // Format 0: the texts are UTF-16. The table and the texts must lie inside the section.
    const std::uint64_t tableBytes = std::uint64_t(count) * 8;
    if (format != 0 || count > kMaxProperties || textBytes > kMaxTextBytes || length - sizeof head < tableBytes
        || length - sizeof head - tableBytes < textBytes)
        return false;
    std::vector<std::uint8_t> table(tableBytes);
    std::vector<std::uint8_t> texts(textBytes);
    // An empty list has nothing to read (and an empty vector no buffer to read into).
    if (count == 0)
        return true;
    if (!file.ReadBytesAt(start + sizeof head, table.data(), table.size())
        || (!texts.empty() && !file.ReadBytesAt(start + sizeof head + tableBytes, texts.data(), texts.size())))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string name = TextAt(texts, Little32(&table[i * 8]));
        if (name == "CAMMANUF")
            properties.Make = TextAt(texts, Little32(&table[i * 8 + 4]));
        else if (name == "CAMMODEL")
            properties.Model = TextAt(texts, Little32(&table[i * 8 + 4]));
        else if (name == "TIME")
            properties.DateTimeOriginal = ClockText(TextAt(texts, Little32(&table[i * 8 + 4])));
    }
    return true;
}

} // namespace

bool ReadX3fProperties(TImageFile &file, TX3fProperties &properties)
{
    const std::uint64_t size = file.FileSize();
    std::uint8_t bytes[12];
    if (size < 4 || !file.ReadBytesAt(size - 4, bytes, 4))
        return false;
    const std::uint64_t directory = Little32(bytes);
    if (directory > size - 4 || size - 4 - directory < 12 || !file.ReadBytesAt(directory, bytes, 12)
        || std::string_view(reinterpret_cast<const char *>(bytes), 4) != "SECd")
        return false;
    const std::uint32_t count = Little32(bytes + 8);
    for (std::uint32_t i = 0; i < count && i < kMaxSections; ++i) {
        const std::uint64_t at = directory + 12 + std::uint64_t(i) * 12;
        if (at > size || size - at < 12 || !file.ReadBytesAt(at, bytes, 12))
            return false;
        const std::uint64_t start = Little32(bytes);
        const std::uint64_t length = Little32(bytes + 4);
        if (std::string_view(reinterpret_cast<const char *>(bytes + 8), 4) == "PROP" && start <= size
            && length <= size - start)
            return ReadProperties(file, start, length, properties);
    }
    return false;
}
