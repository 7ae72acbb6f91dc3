// Writes the application icon as a Windows icon file: the program's own pictures (32x32
// and 16x16, in XPM form) in 16 colours of the standard palette, fully opaque.
//   make-windows-icon OUTPUT.ico

#include "resources/program_resources.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One colour in red, green, blue order; the file stores its palette the other way round.
struct Rgb {
    std::uint8_t r, g, b;
};

// The sixteen colours of a 16-colour icon, in palette order.
constexpr std::array<Rgb, 16> kPalette = {{
    {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xC0, 0xC0, 0xC0},
    {0x80, 0x80, 0x80}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
}};

// The text after '#' is read as hex with red in the top byte, for example "#C0C0C0" gives index 7;
// an exact match is required, and a non-hex string makes stoul throw, which main reports.
std::uint8_t PaletteIndex(const std::string& hex)
{
    const unsigned long value = std::stoul(hex.substr(1), nullptr, 16);
    const Rgb colour{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                     static_cast<std::uint8_t>(value)};
    for (std::size_t i = 0; i < kPalette.size(); ++i)
        if (kPalette[i].r == colour.r && kPalette[i].g == colour.g && kPalette[i].b == colour.b)
            return static_cast<std::uint8_t>(i);
    throw std::runtime_error("colour " + hex + " is not one of the sixteen");
}

struct Picture {
    int size = 0;
    std::vector<std::uint8_t> pixels; // palette indexes, top row first
};

// image[0] holds "width height colours perPixel", the next colours lines each map one character to
// a colour after '#', and the rest are the pixel rows; a character that no colour line lists makes
// at() throw.
Picture FromXpm(IconImage image)
{
    std::istringstream header(image[0]);
    int width = 0, height = 0, colours = 0, perPixel = 0;
    header >> width >> height >> colours >> perPixel;
    if (width != height || perPixel != 1)
        throw std::runtime_error("an icon picture is square, one character a pixel");
    std::map<char, std::uint8_t> indexOf;
    for (int c = 0; c < colours; ++c) {
        const std::string row = image[1 + c];
        indexOf[row[0]] = PaletteIndex(row.substr(row.find('#')));
    }
    Picture picture{width, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels.push_back(indexOf.at(image[1 + colours + y][x]));
    return picture;
}

// Little-endian, low byte first, as the icon format stores numbers.
void Put16(std::string& out, unsigned value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, unsigned value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// BITMAPINFOHEADER, palette, colour bits (4 a pixel) and mask bits (1 a pixel), bottom
// row first, each row padded to four bytes.
std::string ImageData(const Picture& picture)
{
    const int n = picture.size;
    // Rows are rounded up to 32 bits: for n = 32 this is 16 colour bytes and 4 mask bytes a row,
    // and for n = 16 it is 8 and 4.
    const int colourRow = ((n * 4 + 31) / 32) * 4;
    const int maskRow = ((n + 31) / 32) * 4;
    std::string out;
    Put32(out, 40);
    Put32(out, static_cast<unsigned>(n));
    // The height covers the colour and mask bitmaps together; then come one plane, 4 bits a pixel,
    // and no compression.
    Put32(out, static_cast<unsigned>(2 * n)); // colour and mask, one above the other
    Put16(out, 1);
    Put16(out, 4);
    Put32(out, 0);
    // For n = 32 this is (16 + 4) * 32 = 640 bytes; no resolution is given, and all 16 palette
    // entries are used.
    Put32(out, static_cast<unsigned>((colourRow + maskRow) * n));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 16);
    Put32(out, 0);
    // Each palette entry is stored as blue, green, red, and a zero byte.
    for (const Rgb& colour : kPalette) {
        out += static_cast<char>(colour.b);
        out += static_cast<char>(colour.g);
        out += static_cast<char>(colour.r);
        out += '\0';
    }
    for (int y = n - 1; y >= 0; --y) {
        std::string row(static_cast<std::size_t>(colourRow), '\0');
        for (int x = 0; x < n; ++x) {
            const std::uint8_t index = picture.pixels[static_cast<std::size_t>(y * n + x)];
            // Two pixels share a byte, the even x in the high nibble: x = 0 with index 9 and x = 1
            // with index 4 give the byte 0x94.
            row[static_cast<std::size_t>(x / 2)] |= static_cast<char>(x % 2 == 0 ? index << 4 : index);
        }
        out += row;
    }
    // A zero mask bit leaves the colour pixel drawn.
    out += std::string(static_cast<std::size_t>(maskRow * n), '\0'); // every pixel opaque
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.ico\n", argv[0]);
        return 2;
    }
    try {
        std::vector<std::string> images;
        for (IconImage image : kApplicationIconImages)
            images.push_back(ImageData(FromXpm(image)));
        std::string file;
        // The header is a reserved zero, type 1 for an icon, and the number of images.
        Put16(file, 0);
        Put16(file, 1); // an icon
        Put16(file, static_cast<unsigned>(images.size()));
        // Image data begins after the 6-byte header and one 16-byte entry per image, so with two
        // images it begins at 38.
        unsigned offset = 6 + 16 * static_cast<unsigned>(images.size());
        for (std::size_t i = 0; i < images.size(); ++i) {
            // The picture is parsed again only for its size, which fits in the entry's width and
            // height bytes, as 32 and 16 do.
            const int size = FromXpm(kApplicationIconImages[i]).size;
            file += static_cast<char>(size);
            file += static_cast<char>(size);
            file += static_cast<char>(16); // colours
            file += '\0';
            Put16(file, 1);
            Put16(file, 4);
            Put32(file, static_cast<unsigned>(images[i].size()));
            Put32(file, offset);
            offset += static_cast<unsigned>(images[i].size());
        }
        for (const std::string& image : images)
            file += image;
        std::ofstream(argv[1], std::ios::binary) << file;
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
