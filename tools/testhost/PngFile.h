#pragma once

#include <string>
#include <vector>

// Writes 8-bit RGB rows as a PNG file (stored, uncompressed deflate blocks; no library needed).
bool writeRgbPng (const std::string& path, int width, int height, const std::vector<unsigned char>& rgb);
