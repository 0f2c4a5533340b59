#pragma once

// The PE32 files the loader tests map, read whole.

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "platform/text.h"

namespace fernwick::testing {

inline ByteBuffer read_module_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    return ByteBuffer(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace fernwick::testing
