// The picture catalogue: the picture files, their checked loading and the sprites cut from the sheet.
#include "pictures/pictures.h"

#include "formats/data_files.h"
#include "pictures/bmp_check.h"
#include "pictures/bmp_load.h"
#include "pictures/bmp_rearrange.h"
#include "platform/platform.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

BITMAP* intro_image = nullptr;
BITMAP* title_image = nullptr;
BITMAP* background_image = nullptr;
BITMAP* walk_frames[SHEET_WALK.count] = {};
BITMAP* run_frames[SHEET_RUN.count] = {};
BITMAP* companion_frames[SHEET_COMPANION.count] = {};
BITMAP* finish_marker = nullptr;

const PictureFile intro_picture_file = {INTRO_PICTURE_PATH, BUFFER_WIDTH, BUFFER_HEIGHT};
const PictureFile title_picture_file = {TITLE_PICTURE_PATH, BUFFER_WIDTH, BUFFER_HEIGHT};
const PictureFile background_picture_file = {BACKGROUND_PICTURE_PATH, BACKGROUND_MIN_WIDTH, BUFFER_HEIGHT};
const PictureFile sprite_sheet_file = {SPRITE_SHEET_PATH, SHEET_WIDTH, SHEET_HEIGHT};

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

// The pictures drawn whole (their top-left corner, or a window of the background), in loading order.
struct StillPicture {
    BITMAP** bitmap;
    const PictureFile& file;
};

static const StillPicture still_pictures[] = {
    {&intro_image, intro_picture_file},
    {&title_image, title_picture_file},
    {&background_image, background_picture_file},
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

// The one sentence about a picture the game cannot use: its name, then the phrase. Refusals that end
// with the command to type get no full stop to copy with it.
static std::string picture_sentence(const char* path, const BmpVerdict& verdict)
{
    const bool ends_with_command = verdict.fault == BmpFault::unreadable_form || verdict.fault == BmpFault::damaged;
    return std::string("The picture ") + path + " " + verdict.phrase + (ends_with_command ? "" : ".");
}

BITMAP* load_picture(const PictureFile& file, std::string& problem)
{
    std::vector<unsigned char> bytes;
    BmpHeaders headers;
    const BmpVerdict verdict = read_bmp_file(file.path, file.min_width, file.min_height, bytes, headers);
    if (verdict.fault != BmpFault::none) {
        problem = picture_sentence(file.path, verdict);
        return nullptr;
    }
    normalise_bmp_bytes(bytes, headers);
    BITMAP* picture = load_normalised_bmp(bytes);
    if (!picture)
        problem = picture_sentence(file.path, {BmpFault::none, "could not be loaded: there is not enough memory for it"});
    return picture;
}

BITMAP* make_bitmap(int width, int height, std::string& problem)
{
    BITMAP* bitmap = create_bitmap(width, height);
    if (!bitmap)
        problem = "Out of memory for a " + std::to_string(width) + "x" + std::to_string(height) + " picture.";
    return bitmap;
}

// Cuts the sprite families out of a loaded sprite sheet (which the caller then destroys): "" when
// done, otherwise the sentence saying which sprite found no memory.
static std::string cut_sprites(BITMAP* sheet)
{
    std::string problem;
    for (const SpriteFamily& family : sprite_families) {
        const SheetFamily& layout = family.layout;
        for (int i = 0; i < layout.count; i++) {
            family.frames[i] = make_bitmap(layout.width, layout.height, problem);
            if (!family.frames[i])
                return problem;
            blit(sheet, family.frames[i], layout.width * i, layout.top, 0, 0, layout.width, layout.height);
        }
    }
    return problem;
}

std::string load_pictures()
{
    std::string problem;
    for (const StillPicture& still : still_pictures) {
        *still.bitmap = load_picture(still.file, problem);
        if (!*still.bitmap)
            return problem;
    }
    BITMAP* sheet = load_picture(sprite_sheet_file, problem);
    if (!sheet)
        return problem;
    problem = cut_sprites(sheet);
    destroy_bitmap(sheet);
    return problem;
}
