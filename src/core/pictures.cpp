// The picture catalogue: the picture files, their checked loading and the sprites cut from the sheet.
#include "core/pictures.h"

#include "core/bmp_check.h"
#include "core/bmp_load.h"
#include "core/bmp_rearrange.h"
#include "core/start_up_failure.h"
#include "platform/platform.h"

#include <filesystem>
#include <system_error>

BITMAP* intro_image = nullptr;
BITMAP* title_image = nullptr;
BITMAP* background_image = nullptr;
BITMAP* walk_frames[SHEET_WALK.count] = {};
BITMAP* run_frames[SHEET_RUN.count] = {};
BITMAP* companion_frames[SHEET_COMPANION.count] = {};
BITMAP* finish_marker = nullptr;

const PictureFile intro_picture_file = {"bmp/intro.bmp", BUFFER_WIDTH, BUFFER_HEIGHT};
const PictureFile title_picture_file = {"bmp/title.bmp", BUFFER_WIDTH, BUFFER_HEIGHT};
const PictureFile background_picture_file = {"bmp/background.bmp", BACKGROUND_MIN_WIDTH, BUFFER_HEIGHT};
const PictureFile sprite_sheet_file = {"bmp/spritesheet.bmp", SHEET_WIDTH, SHEET_HEIGHT};

// A family of the sheet and the bitmaps its frames are cut into.
struct SpriteFamily {
    BITMAP** frames;
    SheetFamily layout;
};

static const SpriteFamily sprite_families[] = {
    {walk_frames, SHEET_WALK},
    {run_frames, SHEET_RUN},
    {companion_frames, SHEET_COMPANION},
    {&finish_marker, SHEET_FINISH_MARKER},
};

// Reads a picture file (only if it is a regular file) and reads and checks its headers; on success
// bytes holds the whole file and headers what it says, so the picture is loaded from what was
// checked. A missing, unreadable or odd file gives its own phrase; a missing one says in which
// folder the game looked.
static BmpVerdict read_bmp_file(const char* path, int min_width, int min_height, std::vector<unsigned char>& bytes,
                                BmpHeaders& headers)
{
    const FileProblem file = read_data_file(path, BMP_MAX_FILE_BYTES, bytes);
    BmpVerdict verdict = {BmpFault::unreadable_file, file.phrase};
    switch (file.kind) {
    case FileError::none:
        verdict = read_bmp_headers(bytes.data(), bytes.size(), headers);
        if (verdict.fault == BmpFault::none)
            verdict = check_bmp_headers(headers, min_width, min_height);
        break;
    case FileError::too_large:
        verdict.phrase += ", too big for a picture of at most " + std::to_string(BMP_MAX_PIXELS) + " pixels";
        break;
    case FileError::missing:
        if (std::filesystem::path(path).is_relative()) {
            std::error_code error;
            const std::filesystem::path folder = std::filesystem::current_path(error);
            if (!error)
                verdict.phrase += " in " + folder.string() + "; " + DATA_FOLDER_ADVICE;
        }
        break;
    case FileError::not_regular:
        verdict.phrase += "; it must be a BMP picture file";
        break;
    case FileError::permission_denied:
    case FileError::cannot_open:
    case FileError::cannot_read:
        break;
    }
    if (verdict.fault != BmpFault::none)
        bytes.clear();
    return verdict;
}

std::string check_bmp_file(const char* path, int min_width, int min_height)
{
    std::vector<unsigned char> bytes;
    BmpHeaders headers;
    return read_bmp_file(path, min_width, min_height, bytes, headers).phrase;
}

BITMAP* load_picture(const PictureFile& file)
{
    std::vector<unsigned char> bytes;
    BmpHeaders headers;
    const BmpVerdict verdict = read_bmp_file(file.path, file.min_width, file.min_height, bytes, headers);
    if (verdict.fault != BmpFault::none) {
        // These refusals end with the command to type, which gets no full stop to copy with it.
        const bool ends_with_command = verdict.fault == BmpFault::unreadable_form || verdict.fault == BmpFault::damaged;
        fail_start_up(std::string("The picture ") + file.path + " " + verdict.phrase + (ends_with_command ? "" : "."));
    }
    normalise_bmp_bytes(bytes, headers);
    BITMAP* picture = load_normalised_bmp(bytes);
    if (!picture)
        fail_start_up(std::string("The picture ") + file.path + " could not be loaded: there is not enough memory for it.");
    return picture;
}

BITMAP* make_bitmap(int width, int height)
{
    BITMAP* bitmap = create_bitmap(width, height);
    if (!bitmap)
        fail_start_up("Out of memory for a " + std::to_string(width) + "x" + std::to_string(height) + " picture.");
    return bitmap;
}

void cut_sprites(BITMAP* sheet)
{
    for (const SpriteFamily& family : sprite_families) {
        const SheetFamily& layout = family.layout;
        for (int i = 0; i < layout.count; i++) {
            family.frames[i] = make_bitmap(layout.width, layout.height);
            blit(sheet, family.frames[i], layout.width * i, layout.top, 0, 0, layout.width, layout.height);
        }
    }
}

void load_pictures()
{
    intro_image = load_picture(intro_picture_file);
    title_image = load_picture(title_picture_file);
    background_image = load_picture(background_picture_file);
    BITMAP* sheet = load_picture(sprite_sheet_file);
    cut_sprites(sheet);
    destroy_bitmap(sheet);
}
