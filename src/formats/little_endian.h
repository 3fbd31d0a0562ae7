// Little-endian numbers as BMP and XM files store them: read from bytes, appended to them or written over them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline std::uint32_t read_u16(const unsigned char* at)
{
    return at[0] | std::uint32_t(at[1]) << 8;
}

inline std::uint32_t read_u32(const unsigned char* at)
{
    return read_u16(at) | read_u16(at + 2) << 16;
}

inline std::int32_t read_s32(const unsigned char* at)
{
    return std::int32_t(read_u32(at));
}

inline void put_u8(std::vector<unsigned char>& out, unsigned value)
{
    out.push_back(static_cast<unsigned char>(value & 0xFF));
}

inline void put_u16(std::vector<unsigned char>& out, unsigned value)
{
    put_u8(out, value);
    put_u8(out, value >> 8);
}

inline void put_u32(std::vector<unsigned char>& out, std::uint32_t value)
{
    put_u16(out, value & 0xFFFF);
    put_u16(out, value >> 16);
}

inline void set_u32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; i++)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}
