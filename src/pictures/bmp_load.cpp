// Hands a checked and rearranged picture to Allegro's BMP reader, from memory: the Allegro side of loading a picture.
#include "pictures/bmp_load.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Normalised picture bytes, handed to Allegro's BMP reader as a PACKFILE.
struct PictureBytes {
    const std::vector<unsigned char>* bytes;
    std::size_t at;
};

int bytes_close(void*) { return 0; }

int bytes_getc(void* userdata)
{
    PictureBytes& in = *static_cast<PictureBytes*>(userdata);
    return in.at < in.bytes->size() ? (*in.bytes)[in.at++] : EOF;
}

int bytes_ungetc(int c, void* userdata)
{
    PictureBytes& in = *static_cast<PictureBytes*>(userdata);
    if (in.at == 0)
        return EOF;
    in.at--;
    return c;
}

long bytes_read(void* p, long n, void* userdata)
{
    PictureBytes& in = *static_cast<PictureBytes*>(userdata);
    const std::size_t count = std::min(std::size_t(std::max(n, 0L)), in.bytes->size() - in.at);
    std::memcpy(p, in.bytes->data() + in.at, count);
    in.at += count;
    return long(count);
}

int bytes_putc(int, void*) { return EOF; }
long bytes_write(const void*, long, void*) { return 0; }

int bytes_seek(void* userdata, int offset)
{
    PictureBytes& in = *static_cast<PictureBytes*>(userdata);
    if (offset < 0 || std::size_t(offset) > in.bytes->size() - in.at)
        return -1;
    in.at += std::size_t(offset);
    return 0;
}

int bytes_eof(void* userdata)
{
    PictureBytes& in = *static_cast<PictureBytes*>(userdata);
    return in.at >= in.bytes->size();
}

int bytes_error(void*) { return 0; }

const PACKFILE_VTABLE picture_bytes_vtable = {bytes_close, bytes_getc,  bytes_ungetc, bytes_read, bytes_putc,
                                                     bytes_write, bytes_seek, bytes_eof,    bytes_error};

}  // namespace

BITMAP* load_normalised_bmp(const std::vector<unsigned char>& normalised)
{
    PictureBytes in = {&normalised, 0};
    PACKFILE* packfile = pack_fopen_vtable(&picture_bytes_vtable, &in);
    if (!packfile)
        return nullptr;
    // Allegro fills only the entries the file holds and converts through all 256.
    PALETTE palette;
    std::memset(palette, 0, sizeof palette);
    BITMAP* picture = load_bmp_pf(packfile, palette);
    pack_fclose(packfile);
    return picture;
}
