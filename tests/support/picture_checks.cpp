// The picture checks as tests ask them in one step, made of the game's public picture operations.
#include "picture_checks.h"

#include "pictures/pictures.h"

#include <cstdlib>
#include <filesystem>

std::string check_bmp_file(const char* path, int min_width, int min_height)
{
    std::string problem;
    BITMAP* picture = load_picture({path, min_width, min_height}, problem);
    if (picture) {
        destroy_bitmap(picture);
        return "";
    }
    // "The picture PATH PHRASE", with a full stop unless the phrase ends with a command to type.
    const std::string start = std::string("The picture ") + path + " ";
    if (problem.compare(0, start.size(), start) != 0)
        return problem;
    std::string phrase = problem.substr(start.size());
    if (!phrase.empty() && phrase.back() == '.')
        phrase.pop_back();
    return phrase;
}

// Saves a plain picture of that size under folder, at the path the game reads it from.
static void save_plain(const std::filesystem::path& folder, const char* path, int width, int height)
{
    BITMAP* plain = create_bitmap(width, height);
    clear_to_color(plain, makecol(40, 80, 120));
    save_bmp((folder / path).string().c_str(), plain, nullptr);
    destroy_bitmap(plain);
}

std::string load_sprites_from(BITMAP* sheet)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tapsprint-sprites.XXXXXX").string();
    const std::filesystem::path folder = mkdtemp(pattern.data());
    std::filesystem::create_directory(folder / "bmp");
    for (const PictureFile* file : {&intro_picture_file, &title_picture_file, &background_picture_file})
        save_plain(folder, file->path, file->min_width, file->min_height);
    save_bmp((folder / sprite_sheet_file.path).string().c_str(), sheet, nullptr);

    // The still pictures loaded meanwhile are released, and those the catalogue held come back.
    BITMAP** const stills[] = {&intro_image, &title_image, &background_image};
    BITMAP* kept[3];
    for (int i = 0; i < 3; i++)
        kept[i] = *stills[i];
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const std::string problem = load_pictures();
    std::filesystem::current_path(was);
    std::filesystem::remove_all(folder);
    for (int i = 0; i < 3; i++) {
        if (*stills[i] != kept[i] && *stills[i])
            destroy_bitmap(*stills[i]);
        *stills[i] = kept[i];
    }
    return problem;
}
