#pragma once

// Reading and changing fields of a PE32 image held in a buffer, for tests
// that hand the loader an image broken in one known place. Every access is
// checked, so a test that aims outside the image fails instead of writing
// somewhere else.

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "platform/text.h"

namespace fernwick::testing {

// Offsets from the "PE\0\0" signature, which e_lfanew locates.
namespace nt_field {
constexpr std::size_t kSignature = 0;
constexpr std::size_t kMachine = 4;
constexpr std::size_t kNumberOfSections = 6;
constexpr std::size_t kSizeOfOptionalHeader = 20;
constexpr std::size_t kCharacteristics = 22;
constexpr std::size_t kAddressOfEntryPoint = 24 + 16;
constexpr std::size_t kImageBase = 24 + 28;
constexpr std::size_t kSectionAlignment = 24 + 32;
constexpr std::size_t kSizeOfImage = 24 + 56;
// Each directory entry is its RVA followed by its size.
constexpr std::size_t kExportDirectory = 24 + 96;
constexpr std::size_t kImportDirectory = 24 + 104;
constexpr std::size_t kRelocationDirectory = 24 + 136;
} // namespace nt_field

// Offsets within one 40-byte section header.
namespace section_field {
constexpr std::size_t kVirtualSize = 8;
constexpr std::size_t kVirtualAddress = 12;
constexpr std::size_t kSizeOfRawData = 16;
constexpr std::size_t kPointerToRawData = 20;
} // namespace section_field

inline void check_range(const ByteBuffer& image, std::size_t offset, std::size_t width)
{
    if (offset > image.size() || width > image.size() - offset)
        throw std::out_of_range("image field beyond the image");
}

inline std::uint32_t get_u32(const ByteBuffer& image, std::size_t offset)
{
    check_range(image, offset, 4);
    std::uint32_t value;
    std::memcpy(&value, image.data() + offset, 4);
    return value;
}

inline std::uint16_t get_u16(const ByteBuffer& image, std::size_t offset)
{
    check_range(image, offset, 2);
    std::uint16_t value;
    std::memcpy(&value, image.data() + offset, 2);
    return value;
}

inline void put_u32(ByteBuffer& image, std::size_t offset, std::uint32_t value)
{
    check_range(image, offset, 4);
    std::memcpy(image.data() + offset, &value, 4);
}

inline void put_u16(ByteBuffer& image, std::size_t offset, std::uint16_t value)
{
    check_range(image, offset, 2);
    std::memcpy(image.data() + offset, &value, 2);
}

// The file offset of the NT signature.
inline std::size_t nt_headers(const ByteBuffer& image)
{
    return get_u32(image, 0x3C);
}

// The file offset of section header `index`.
inline std::size_t section_header(const ByteBuffer& image, int index)
{
    const std::size_t nt = nt_headers(image);
    return nt + 24 + get_u16(image, nt + nt_field::kSizeOfOptionalHeader) + 40 * static_cast<std::size_t>(index);
}

// The file offset that holds the byte at `rva`, found through the raw data of the sections.
inline std::size_t file_offset(const ByteBuffer& image, std::uint32_t rva)
{
    const int count = get_u16(image, nt_headers(image) + nt_field::kNumberOfSections);
    for (int i = 0; i < count; ++i) {
        const std::size_t header = section_header(image, i);
        const std::uint32_t start = get_u32(image, header + section_field::kVirtualAddress);
        if (rva >= start && rva - start < get_u32(image, header + section_field::kSizeOfRawData))
            return get_u32(image, header + section_field::kPointerToRawData) + (rva - start);
    }
    throw std::out_of_range("no section holds the RVA in the file");
}

inline void put_nt_u16(ByteBuffer& image, std::size_t field, std::uint16_t value)
{
    put_u16(image, nt_headers(image) + field, value);
}

inline void put_nt_u32(ByteBuffer& image, std::size_t field, std::uint32_t value)
{
    put_u32(image, nt_headers(image) + field, value);
}

inline void put_section_u32(ByteBuffer& image, int index, std::size_t field, std::uint32_t value)
{
    put_u32(image, section_header(image, index) + field, value);
}

inline std::uint32_t get_rva_u32(const ByteBuffer& image, std::uint32_t rva)
{
    return get_u32(image, file_offset(image, rva));
}

inline void put_rva_u32(ByteBuffer& image, std::uint32_t rva, std::uint32_t value)
{
    put_u32(image, file_offset(image, rva), value);
}

} // namespace fernwick::testing
