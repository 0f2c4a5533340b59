#include "image_headers.h"

#include <algorithm>

namespace fernwick::module_image {
namespace {

constexpr std::uint64_t kSmallestImage = 64;
constexpr std::uint64_t kStandardOptionalHeader = 224;
constexpr std::uint64_t kNtHeaders = 4 + 20 + kStandardOptionalHeader;
constexpr std::uint64_t kSectionHeader = 40;
constexpr std::uint64_t kLimit32 = std::uint64_t{1} << 32;

DataDirectory directory(const platform::ByteView& bytes, std::uint64_t optional_header, int index)
{
    const std::uint64_t entry = optional_header + 96 + 8 * static_cast<std::uint64_t>(index);
    return {bytes.u32(entry), bytes.u32(entry + 4)};
}

} // namespace

SectionHeader ImageHeaders::section(const platform::ByteView& bytes, int index) const
{
    const std::uint64_t entry = section_table + kSectionHeader * static_cast<std::uint64_t>(index);
    return {bytes.u32(entry + 8), bytes.u32(entry + 12), bytes.u32(entry + 16), bytes.u32(entry + 20)};
}

std::optional<ImageHeaders> read_image_headers(const platform::ByteView& bytes)
{
    if (!bytes.contains(0, kSmallestImage) || bytes.u16(0) != 0x5A4D)
        return std::nullopt;
    // e_lfanew is a signed field; a negative one points nowhere in the image.
    const auto nt_offset = static_cast<std::int32_t>(bytes.u32(0x3C));
    if (nt_offset < 0 || !bytes.contains(static_cast<std::uint64_t>(nt_offset), kNtHeaders))
        return std::nullopt;
    const auto nt = static_cast<std::uint64_t>(nt_offset);
    const std::uint64_t file_header = nt + 4;
    const std::uint64_t optional_header = file_header + 20;
    const std::uint16_t optional_size = bytes.u16(file_header + 16);
    ImageHeaders headers;
    headers.section_count = bytes.u16(file_header + 2);
    headers.characteristics = bytes.u16(file_header + 18);
    if (bytes.u32(nt) != 0x4550 || bytes.u16(file_header) != 0x014C || (headers.characteristics & 0x0002) == 0
        || optional_size < kStandardOptionalHeader)
        return std::nullopt;

    headers.entry_point = bytes.u32(optional_header + 16);
    headers.image_base = bytes.u32(optional_header + 28);
    headers.section_alignment = bytes.u32(optional_header + 32);
    headers.image_size = bytes.u32(optional_header + 56);
    headers.exports = directory(bytes, optional_header, 0);
    headers.imports = directory(bytes, optional_header, 1);
    headers.relocations = directory(bytes, optional_header, 5);
    headers.section_table = optional_header + optional_size;
    headers.header_bytes = headers.section_table + kSectionHeader * headers.section_count;
    if (!bytes.contains(0, headers.header_bytes))
        return std::nullopt;
    return headers;
}

std::optional<std::uint32_t> mapped_image_size(const platform::ByteView& bytes, const ImageHeaders& headers)
{
    const std::uint64_t alignment = headers.section_alignment;
    if (alignment == 0)
        return std::nullopt;
    std::uint64_t size = headers.image_size;
    for (int i = 0; i < headers.section_count; ++i) {
        const SectionHeader section = headers.section(bytes, i);
        const std::uint64_t end =
            std::uint64_t{section.virtual_address} + std::max(section.virtual_size, section.raw_size);
        size = std::max(size, (end + alignment - 1) / alignment * alignment);
    }
    // The headers are copied to the start of the block; an image too small for them is malformed.
    if (size < headers.header_bytes || size >= kLimit32)
        return std::nullopt;
    return static_cast<std::uint32_t>(size);
}

std::optional<MappedImage> open_mapped_image(platform::Address base)
{
    if (base == 0)
        return std::nullopt;
    // The headers of a mapped image are the checked headers of its input,
    // which mapping never lets anything overwrite; they tell the extent.
    const platform::ByteView above_base(platform::at(base), kLimit32 - base);
    std::optional<ImageHeaders> headers = read_image_headers(above_base);
    if (!headers)
        return std::nullopt;
    const std::optional<std::uint32_t> size = mapped_image_size(above_base, *headers);
    if (!size)
        return std::nullopt;
    return MappedImage{base, *headers, platform::ByteView(platform::at(base), *size)};
}

} // namespace fernwick::module_image
