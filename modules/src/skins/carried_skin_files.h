#pragma once

// The skin files of data/skins, built into the program.

#include <cstdint>
#include <span>

namespace fernwick::skin_files {

std::span<const std::uint8_t> skin_1_light();
std::span<const std::uint8_t> skin_2_light();
std::span<const std::uint8_t> skin_3_light();
std::span<const std::uint8_t> skin_4_light();
std::span<const std::uint8_t> skin_5_light();
std::span<const std::uint8_t> skin_6_light();
std::span<const std::uint8_t> skin_7_light();
std::span<const std::uint8_t> skin_8_light();
std::span<const std::uint8_t> skin_9_light();
std::span<const std::uint8_t> skin_1_dark();
std::span<const std::uint8_t> skin_2_dark();
std::span<const std::uint8_t> skin_3_dark();
std::span<const std::uint8_t> skin_4_dark();
std::span<const std::uint8_t> skin_5_dark();
std::span<const std::uint8_t> skin_6_dark();
std::span<const std::uint8_t> skin_7_dark();
std::span<const std::uint8_t> skin_8_dark();
std::span<const std::uint8_t> skin_9_dark();

} // namespace fernwick::skin_files
