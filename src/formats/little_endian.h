// Little-endian numbers as BMP and XM files store them: read from bytes, appended to them or written over them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Builds and splits numbers byte by byte, so neither the host's byte order nor alignment matters;
// the 32-bit functions work through the 16-bit ones, low half first. No bounds are checked: the
// caller must ensure that the bytes read or overwritten exist. Only the put functions grow the
// vector.
inline std::uint32_t read_u16(const unsigned char* at)
{
    // Bytes 0x14 0x01 give 0x0114, which is 276.
    return at[0] | std::uint32_t(at[1]) << 8;
}

inline std::uint32_t read_u32(const unsigned char* at)
{
    return read_u16(at) | read_u16(at + 2) << 16;
}

inline std::int32_t read_s32(const unsigned char* at)
{
    // Reinterprets the same 32 bits as signed: 0xFFFFFFFF gives -1.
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

inline void set_u16(std::vector<unsigned char>& bytes, std::size_t at, unsigned value)
{
    bytes[at] = static_cast<unsigned char>(value & 0xFF);
    bytes[at + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

inline void set_u32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value)
{
    set_u16(bytes, at, value & 0xFFFF);
    set_u16(bytes, at + 2, value >> 16);
}
