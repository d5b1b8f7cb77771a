// SPDX-License-Identifier: GPL-3.0-or-later

#include "exif/TMovieReader.h"

#include <optional>
#include <string_view>

namespace {

constexpr auto FourCc = TIsoBoxes::FourCc;

// The user-data types start with the byte A9 ("©" in Mac Roman).
constexpr std::uint32_t kUserDataDay = 0xA9646179;   // ©day
constexpr std::uint32_t kUserDataMake = 0xA96D616B;  // ©mak
constexpr std::uint32_t kUserDataModel = 0xA96D6F64; // ©mod
constexpr std::uint32_t kUserDataDateAtom = TIsoBoxes::FourCc("date");

// A value box larger than this is not one of the short texts read here; the key table of a
// phone's video holds a dozen names.
constexpr std::uint64_t kMaxValueLength = 65536;

// Bounds the key table: real files name a few dozen keys.
constexpr std::uint32_t kMaxKeys = 1024;

std::uint64_t BigEndian(std::string_view bytes, std::size_t at, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value = value << 8 | std::uint8_t(bytes[at + i]);
    return value;
}

// The text up to its first zero byte, trailing spaces and control characters cut.
std::string Trimmed(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    while (!text.empty() && std::uint8_t(text.back()) <= ' ')
        text.remove_suffix(1);
    return std::string(text);
}

// The value of an item-list "data" box: a 4-byte type, a 4-byte locale, the value.
std::optional<std::string_view> DataValue(std::string_view data)
{
    if (data.size() < 8)
        return std::nullopt;
    return data.substr(8);
}

} // namespace

void TMovieReader::Clear()
{
    CreationDate.clear();
    UserDataDate.clear();
    UserDataDateAtom.clear();
    HeaderTime = 0;
    Duration = 0;
    Make.clear();
    Model.clear();
    MovieFound = false;
}

bool TMovieReader::ReadFromFile(const std::string &path)
{
    Clear();
    return ReadOpened(File.Open(path));
}

bool TMovieReader::ReadFromDescriptor(int handle)
{
    Clear();
    return ReadOpened(File.Adopt(handle));
}

bool TMovieReader::ReadOpened(TImageFile::TOpenResult opened)
{
    if (opened != TImageFile::TOpenResult::Opened)
        return false;
    const std::optional<TIsoBoxes::TBox> moov = Boxes.Find(Boxes.WholeFile(), FourCc("moov"));
    if (moov) {
        MovieFound = true;
        if (const std::optional<TIsoBoxes::TBox> mvhd = Boxes.Find(moov->Payload, FourCc("mvhd")))
            ReadMovieHeader(mvhd->Payload);
        if (const std::optional<TIsoBoxes::TBox> meta = Boxes.Find(moov->Payload, FourCc("meta")))
            ReadKeyedItems(meta->Payload);
        if (const std::optional<TIsoBoxes::TBox> udta = Boxes.Find(moov->Payload, FourCc("udta")))
            ReadUserData(udta->Payload);
    }
    File.Close(); // closed at once, so that the file can be renamed right after
    return true;
}

bool TMovieReader::Bytes(const TByteRange &range, std::string &bytes)
{
    if (range.Length > kMaxValueLength)
        return false;
    bytes.resize(std::size_t(range.Length));
    return File.ReadBytesAt(range.Start, bytes.data(), bytes.size());
}

// A full box: version and flags, then the creation and modification times, the time scale
// and the duration, 32-bit in version 0 and 64-bit (but the time scale) in version 1.
void TMovieReader::ReadMovieHeader(const TByteRange &payload)
{
    std::string bytes;
    if (!Bytes({payload.Start, std::min<std::uint64_t>(payload.Length, 32)}, bytes) || bytes.size() < 20)
        return;
    std::uint64_t scale = 0, duration = 0;
    bool known = false;
    if (bytes[0] == 1) {
        if (bytes.size() < 32)
            return;
        HeaderTime = BigEndian(bytes, 4, 8);
        scale = BigEndian(bytes, 20, 4);
        duration = BigEndian(bytes, 24, 8);
        known = duration != ~std::uint64_t(0);
    } else {
        HeaderTime = BigEndian(bytes, 4, 4);
        scale = BigEndian(bytes, 12, 4);
        duration = BigEndian(bytes, 16, 4);
        known = duration != 0xFFFFFFFFu; // all ones: the length is not known
    }
    if (known && scale != 0)
        Duration = double(duration) / double(scale);
}

// Apple's metadata: a "keys" table names each key once ("mdta" and the name), and the item
// list "ilst" holds one box per value whose type is the key's 1-based index in that table.
// The same "meta" box in an MP4 is a full box (version and flags before its children); in a
// QuickTime file it is not, and its first child's size stands there instead, never zero.
void TMovieReader::ReadKeyedItems(const TByteRange &meta)
{
    std::uint8_t head[4];
    if (meta.Length < 4 || !File.ReadBytesAt(meta.Start, head, sizeof head))
        return;
    const bool fullBox = head[0] == 0 && head[1] == 0 && head[2] == 0 && head[3] == 0;
    const TByteRange children = fullBox ? TByteRange{meta.Start + 4, meta.Length - 4} : meta;
    const std::optional<TIsoBoxes::TBox> ilst = Boxes.Find(children, FourCc("ilst"));
    if (!ilst)
        return;
    const auto value = [this, &ilst](std::uint32_t type) -> std::string {
        const std::optional<TIsoBoxes::TBox> item = Boxes.Find(ilst->Payload, type);
        const std::optional<TIsoBoxes::TBox> data = item ? Boxes.Find(item->Payload, FourCc("data")) : std::nullopt;
        std::string bytes;
        if (!data || !Bytes(data->Payload, bytes))
            return {};
        const std::optional<std::string_view> text = DataValue(bytes);
        return text ? Trimmed(*text) : std::string();
    };

    // An item list in "udta/meta" (as MP4 writers store tags) holds "©day" itself.
    if (UserDataDate.empty())
        UserDataDate = value(kUserDataDay);

    const std::optional<TIsoBoxes::TBox> keys = Boxes.Find(children, FourCc("keys"));
    std::string table;
    if (!keys || !Bytes(keys->Payload, table) || table.size() < 8)
        return;
    const std::uint64_t count = BigEndian(table, 4, 4);
    std::size_t at = 8;
    for (std::uint32_t index = 1; index <= count && index <= kMaxKeys && table.size() - at >= 8; ++index) {
        const std::uint64_t size = BigEndian(table, at, 4);
        if (size < 8 || size > table.size() - at)
            return;
        const std::string_view name = std::string_view(table).substr(at + 8, std::size_t(size - 8));
        at += std::size_t(size);
        if (name == "com.apple.quicktime.creationdate")
            CreationDate = value(index);
        else if (name == "com.apple.quicktime.make")
            Make = value(index);
        else if (name == "com.apple.quicktime.model")
            Model = value(index);
    }
}

// QuickTime's user data: each "©" text box holds a 16-bit length, a 16-bit language code and
// the text; some writers put an item-list "data" box there instead.
void TMovieReader::ReadUserData(const TByteRange &udta)
{
    const auto text = [this, &udta](std::uint32_t type) -> std::string {
        const std::optional<TIsoBoxes::TBox> box = Boxes.Find(udta, type);
        std::string bytes;
        if (!box || !Bytes(box->Payload, bytes) || bytes.size() < 4)
            return {};
        if (bytes.size() >= 16 && bytes.compare(4, 4, "data") == 0) {
            const std::optional<std::string_view> value = DataValue(std::string_view(bytes).substr(8));
            return value ? Trimmed(*value) : std::string();
        }
        const std::size_t length = std::size_t(BigEndian(bytes, 0, 2));
        return Trimmed(std::string_view(bytes).substr(4, length));
    };
    const std::string day = text(kUserDataDay);
    if (!day.empty())
        UserDataDate = day;
    // Unlike the "©" boxes, "date" holds its text alone, without length and language.
    if (const std::optional<TIsoBoxes::TBox> date = Boxes.Find(udta, kUserDataDateAtom)) {
        std::string bytes;
        if (Bytes(date->Payload, bytes))
            UserDataDateAtom = Trimmed(bytes);
    }
    if (Make.empty())
        Make = text(kUserDataMake);
    if (Model.empty())
        Model = text(kUserDataModel);
    if (UserDataDate.empty())
        if (const std::optional<TIsoBoxes::TBox> meta = Boxes.Find(udta, FourCc("meta")))
            ReadKeyedItems(meta->Payload);
}
