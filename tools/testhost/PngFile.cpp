/*
 * Writes an RGB picture as a PNG file without a compression library. Each row gets a leading
 * filter byte of zero, and the rows go into stored deflate blocks of at most 65535 bytes inside a
 * zlib stream that ends with its Adler-32 sum. The IHDR, IDAT and IEND chunks each carry a CRC-32
 * over their type and data.
 */
#include "PngFile.h"

#include <cstdint>
#include <cstdio>

namespace
{
    // Bitwise CRC-32 with the reflected polynomial and no table. The value is inverted on entry
    // and exit, so passing an earlier result as crc continues that sum.
    uint32_t crc32Of (const unsigned char* data, size_t n, uint32_t crc = 0)
    {
        crc = ~crc;
        for (size_t i = 0; i < n; ++i)
        {
            crc ^= data[i];
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    }

    void put32 (std::vector<unsigned char>& out, uint32_t v)
    {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back ((unsigned char) (v >> s));
    }

    // The length field counts only the data, but the CRC covers the four type letters plus the
    // data, which is why both are gathered in body first.
    void chunk (std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data)
    {
        put32 (out, (uint32_t) data.size());
        std::vector<unsigned char> body (type, type + 4);
        body.insert (body.end(), data.begin(), data.end());
        out.insert (out.end(), body.begin(), body.end());
        put32 (out, crc32Of (body.data(), body.size()));
    }
}

bool writeRgbPng (const std::string& path, int width, int height, const std::vector<unsigned char>& rgb)
{
    // Rejects an empty picture or too few bytes; bytes beyond width * height * 3 are ignored.
    if (width <= 0 || height <= 0 || rgb.size() < (size_t) width * (size_t) height * 3)
        return false;

    std::vector<unsigned char> raw;
    raw.reserve ((size_t) height * ((size_t) width * 3 + 1));
    for (int y = 0; y < height; ++y)
    {
        // Filter type 0 (none) before each row, so a 2 x 1 picture becomes 1 + 6 = 7 raw bytes.
        raw.push_back (0);
        const auto* row = &rgb[(size_t) y * (size_t) width * 3];
        raw.insert (raw.end(), row, row + (size_t) width * 3);
    }

    std::vector<unsigned char> z { 0x78, 0x01 };
    // Adler-32 over the uncompressed bytes, modulo 65521, appended big-endian after the last
    // block.
    uint32_t a = 1, b = 0;
    for (auto c : raw)
    {
        a = (a + c) % 65521u;
        b = (b + a) % 65521u;
    }
    // The pos == 0 test keeps at least one block even for empty data. For example, 200000 raw
    // bytes give blocks of 65535, 65535, 65535 and 3395, and only the last is flagged 1.
    for (size_t pos = 0; pos < raw.size() || pos == 0; )
    {
        const size_t n = raw.size() - pos < 65535 ? raw.size() - pos : 65535;
        const bool last = pos + n >= raw.size();
        z.push_back (last ? 1 : 0);
        z.push_back ((unsigned char) (n & 0xFF));
        z.push_back ((unsigned char) (n >> 8));
        // Stored block header: the little-endian length followed by its ones' complement.
        z.push_back ((unsigned char) (~n & 0xFF));
        z.push_back ((unsigned char) ((~n >> 8) & 0xFF));
        z.insert (z.end(), raw.begin() + (long) pos, raw.begin() + (long) (pos + n));
        pos += n;
        if (last)
            break;
    }
    put32 (z, (b << 16) | a);

    std::vector<unsigned char> out { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    std::vector<unsigned char> header;
    put32 (header, (uint32_t) width);
    put32 (header, (uint32_t) height);
    // Bit depth 8, colour type 2 (RGB), then compression, filter and interlace methods all 0.
    header.insert (header.end(), { 8, 2, 0, 0, 0 });
    chunk (out, "IHDR", header);
    chunk (out, "IDAT", z);
    chunk (out, "IEND", {});

    auto* f = std::fopen (path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite (out.data(), 1, out.size(), f) == out.size();
    // A short write and a failing close both report false.
    return std::fclose (f) == 0 && ok;
}
