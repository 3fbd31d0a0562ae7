// Rearranges a checked BMP picture's bytes into the form Allegro's reader reads alike on every processor.
#pragma once

#include "pictures/bmp_check.h"

#include <vector>

// Rearranges the bytes of a picture whose headers (read once into headers) check_bmp_headers
// accepted, the way Allegro's reader reads them: the headers, the colour masks, the palette
// entries the depth can index, then the pixels moved down from the offset the header gives (the
// reader itself skips nothing after the masks, and takes every byte up to the pixels for the
// palette). Bit-field and 32-bit pictures become 24-bit ones with the colours Allegro would show:
// its readers of those depths work only on a little-endian processor, its 24-bit one on every
// processor. The result passes the check again.
void normalise_bmp_bytes(std::vector<unsigned char>& bytes, const BmpHeaders& headers);
