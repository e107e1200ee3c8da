/*
 * Converts between packed 0xRRGGBB pixels and PNG files through libpng's simplified API, and turns
 * palette-indexed video memory into pixels. A captured frame goes through framepixels, which calls
 * screenpixels, and the result has the size writepng demands. The functions share no state.
 */
#include "tests/support/pngfile.h"

#include <png.h>

#include "host/common/picture.h"

int writepng(const char *path, const std::vector<uint32_t> &screen)
{
    // The copy below takes its length from the vector but libpng takes VIDWIDTH by VIDHEIGHT, so a
    // shorter vector would be read past its end.
    if (screen.size() != size_t(VIDWIDTH) * VIDHEIGHT)
        return -1;
    std::vector<uint8_t> bytes(screen.size() * 3);
    for (size_t i = 0; i < screen.size(); i++) {
        // 0x123456 becomes the bytes 0x12, 0x34, 0x56.
        bytes[3 * i] = uint8_t(screen[i] >> 16);
        bytes[3 * i + 1] = uint8_t(screen[i] >> 8);
        bytes[3 * i + 2] = uint8_t(screen[i]);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = VIDWIDTH;
    image.height = VIDHEIGHT;
    image.format = PNG_FORMAT_RGB;
    int ok = png_image_write_to_file(&image, path, 0, bytes.data(), 0, nullptr);
    png_image_free(&image);
    return ok ? 0 : -1;
}

int readpng(const char *path, std::vector<uint32_t> &rgb, int &w, int &h)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
        return -1;
    // Set after the header is read and before PNG_IMAGE_SIZE, which depends on it.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        return -1;
    }
    // The outputs change only from here, so a failed read leaves them as they were.
    w = int(image.width);
    h = int(image.height);
    rgb.resize(size_t(w) * size_t(h));
    for (size_t i = 0; i < rgb.size(); i++)
        rgb[i] = uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
    return 0;
}

std::vector<uint32_t> screenpixels(const uint8_t *vram, const uint32_t *palette)
{
    std::vector<uint32_t> argb(size_t(VIDWIDTH) * VIDHEIGHT);
    convertpixels(vram, palette, argb.data(), VIDWIDTH * VIDHEIGHT);
    return argb;
}

std::vector<uint32_t> framepixels(const hlframe &f)
{
    std::vector<uint32_t> argb = screenpixels(f.vram.data(), f.palette);
    // Drawn last, over the converted copy, so the frame's own video memory stays untouched.
    if (f.pointershown)
        drawpointer(argb.data(), VIDWIDTH, f.px, f.py);
    return argb;
}
