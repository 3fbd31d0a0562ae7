// The picture-file check that guards load_bitmap: what it accepts, what it refuses, and why.
#include "core/bmp_check.h"
#include "core/pictures.h"
#include "bmp_writer.h"
#include "headless.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

class BmpCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_headless_allegro();
        char pattern[] = "/tmp/bmpcheck.XXXXXX";
        folder = mkdtemp(pattern);
        remove_at_exit(folder);
    }
    // A death test's child ends inside the game's exit path and never reaches TearDown.
    static void remove_at_exit(const std::string& path)
    {
        static std::vector<std::string> folders;
        static const bool registered = std::atexit([] {
            for (const std::string& each : folders)
                std::filesystem::remove_all(each);
        }) == 0;
        if (registered)
            folders.push_back(path);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // A real BMP written by Allegro: 24-bit, or 8-bit with a palette.
    Bytes saved_bmp(int width, int height, int depth = 32)
    {
        BITMAP* picture = create_bitmap_ex(depth, width, height);
        clear_to_color(picture, depth == 8 ? 3 : makecol_depth(depth, 10, 200, 30));
        PALETTE palette;
        for (int i = 0; i < 256; i++)
            palette[i] = RGB{static_cast<unsigned char>(i / 4), 20, 40, 0};
        const std::string path = folder + "/saved.bmp";
        save_bmp(path.c_str(), picture, palette);
        destroy_bitmap(picture);
        return read_file(path);
    }
    static Bytes read_file(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    std::string write(const std::string& name, const Bytes& bytes)
    {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }
    static void put_u32(Bytes& bytes, std::size_t at, std::uint32_t value)
    {
        for (int i = 0; i < 4; i++)
            bytes[at + i] = (value >> (8 * i)) & 255;
    }
    static void put_u16(Bytes& bytes, std::size_t at, unsigned value)
    {
        bytes[at] = value & 255;
        bytes[at + 1] = value >> 8;
    }

    std::string folder;
};

struct Readable {
    const char* name;
    Bytes bytes;
    int width, height;
    bool striped;  // columns alternate between the BMP writer's two colours
};

TEST_F(BmpCheck, PicturesInEveryReadFormAreAcceptedAndLoad)
{
    const std::vector<Readable> pictures = {
        {"Allegro's 32-bit", saved_bmp(90, 64, 32), 90, 64, false},
        {"Allegro's 8-bit", saved_bmp(90, 64, 8), 90, 64, false},
        {"1-bit", write_bmp({91, 64, 1, false}), 91, 64, true},
        {"4-bit", write_bmp({91, 64, 4, false}), 91, 64, true},
        {"OS/2 header, 8-bit", write_bmp({91, 64, 8, true}), 91, 64, true},
        {"OS/2 header, 24-bit", write_bmp({91, 64, 24, true}), 91, 64, true},
        {"32-bit at the pixel limit", write_bmp({1600, 1250, 32, false}), 1600, 1250, true},
    };
    for (const Readable& picture : pictures) {
        SCOPED_TRACE(picture.name);
        EXPECT_EQ(check_bmp_bytes(picture.bytes.data(), picture.bytes.size(), 80, 60), "");
        const std::string path = write("ok.bmp", picture.bytes);
        EXPECT_EQ(check_bmp_file(path.c_str(), 80, 60), "");
        BITMAP* loaded = load_bitmap(path.c_str(), nullptr);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->w, picture.width);
        EXPECT_EQ(loaded->h, picture.height);
        if (picture.striped) {
            const int even = makecol(BMP_WRITER_EVEN_RGB[0], BMP_WRITER_EVEN_RGB[1], BMP_WRITER_EVEN_RGB[2]);
            const int odd = makecol(BMP_WRITER_ODD_RGB[0], BMP_WRITER_ODD_RGB[1], BMP_WRITER_ODD_RGB[2]);
            EXPECT_EQ(getpixel(loaded, 0, 0), even);
            EXPECT_EQ(getpixel(loaded, 1, picture.height - 1), odd);
            EXPECT_EQ(getpixel(loaded, picture.width - 1, picture.height / 2), (picture.width - 1) % 2 ? odd : even);
        }
        destroy_bitmap(loaded);
    }
}

struct Defect {
    const char* name;
    void (*apply)(Bytes&);
    const char* says;  // part of the message
};

TEST_F(BmpCheck, DefectiveFilesGetAClearReason)
{
    const std::vector<Defect> defects = {
        {"text file", [](Bytes& b) { b.assign({'h', 'e', 'l', 'l', 'o', '\n'}); }, "not a BMP"},
        {"empty file", [](Bytes& b) { b.clear(); }, "not a BMP"},
        {"cut inside the header", [](Bytes& b) { b.resize(30); }, "cut short"},
        {"cut inside the pixels", [](Bytes& b) { b.resize(b.size() / 2); }, "cut short"},
        {"too small", [](Bytes& b) { put_u32(b, 18, 40); put_u32(b, 22, 30); }, "too small"},
        {"one column too narrow", [](Bytes& b) { put_u32(b, 18, 79); }, "is 79x60 pixels, too small"},
        {"one row too short", [](Bytes& b) { put_u32(b, 22, 59); }, "is 80x59 pixels, too small"},
        {"top-down", [](Bytes& b) { put_u32(b, 22, std::uint32_t(-60)); }, "top-down"},
        {"absurd negative height", [](Bytes& b) { put_u32(b, 18, 100); put_u32(b, 22, 0x80000001u); }, "top-down"},
        {"absurd height", [](Bytes& b) { put_u32(b, 18, 1); put_u32(b, 22, 0x7fffffffu); },
         "is 1x2147483647 pixels, too large: a picture of the game may have at most 2000000 pixels"},
        {"absurd width", [](Bytes& b) { put_u32(b, 18, 0x7fffffffu); }, "at most 2000000 pixels"},
        {"one pixel over the limit", [](Bytes& b) { put_u32(b, 18, 2000001); put_u32(b, 22, 1); }, "at most 2000000 pixels"},
        {"20000x200", [](Bytes& b) { put_u32(b, 18, 20000); put_u32(b, 22, 200); }, "at most 2000000 pixels"},
        {"zero width", [](Bytes& b) { put_u32(b, 18, 0); }, "impossible size"},
        {"zero height", [](Bytes& b) { put_u32(b, 22, 0); }, "impossible size"},
        {"newer header version", [](Bytes& b) { put_u32(b, 14, 124); }, "convert picture.png -type TrueColor BMP3:picture.bmp"},
        {"V4 header", [](Bytes& b) { put_u32(b, 14, 108); }, "convert picture.png -type TrueColor BMP3:picture.bmp"},
        {"unknown compression", [](Bytes& b) { put_u32(b, 30, 4); }, "colour format"},
        {"run-length encoded, 8 bits", [](Bytes& b) { put_u16(b, 28, 8); put_u32(b, 30, 1); }, "BMP3:picture.bmp"},
        {"run-length encoded, 4 bits", [](Bytes& b) { put_u16(b, 28, 4); put_u32(b, 30, 2); }, "colour format"},
        {"odd bit depth", [](Bytes& b) { put_u16(b, 28, 7); }, "colour format"},
        {"pixels past the end", [](Bytes& b) { put_u32(b, 10, 0x7ffffff0u); }, "cut short"},
        {"huge palette", [](Bytes& b) { put_u16(b, 28, 8); put_u32(b, 46, 0x40000000u); }, "palette"},
    };
    for (const Defect& defect : defects) {
        SCOPED_TRACE(defect.name);
        Bytes bytes = saved_bmp(80, 60);
        defect.apply(bytes);
        const std::string reason = check_bmp_bytes(bytes.data(), bytes.size(), 80, 60);
        EXPECT_NE(reason.find(defect.says), std::string::npos) << "reason: " << reason;
    }
}

// The pixel limit is exact: a picture of exactly that many pixels is read, one more row is refused.
TEST_F(BmpCheck, PicturesUpToThePixelLimitAreAccepted)
{
    struct Size {
        int width, height;
        bool accepted;
    };
    for (const Size& size : {Size{1600, 1250, true}, Size{2000000, 1, true}, Size{1600, 1251, false},
                             Size{20000, 101, false}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        ASSERT_EQ(std::int64_t(size.width) * size.height <= BMP_MAX_PIXELS, size.accepted);
        const std::string path = write("large.bmp", saved_bmp(size.width, size.height, 8));
        const std::string reason = check_bmp_file(path.c_str(), 80, 1);
        if (size.accepted)
            EXPECT_EQ(reason, "");
        else
            EXPECT_NE(reason.find("too large: a picture of the game may have at most 2000000 pixels"),
                      std::string::npos) << reason;
    }
}

// In the child: the file is unreadable for the user running the game (root gives up its rights).
[[noreturn]] void check_as_ordinary_user(const std::string& path)
{
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
        std::_Exit(2);
    std::fprintf(stderr, "%s\n", check_bmp_file(path.c_str(), 80, 60).c_str());
    std::_Exit(0);
}

TEST_F(BmpCheck, MissingUnreadableAndOddFilesAreReported)
{
    EXPECT_EQ(check_bmp_file((folder + "/nothing.bmp").c_str(), 80, 60), "is missing");
    EXPECT_EQ(check_bmp_file(folder.c_str(), 80, 60), "is not a regular file; it must be a BMP picture file");
    const std::string fifo = folder + "/fifo.bmp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(check_bmp_file(fifo.c_str(), 80, 60), "is not a regular file; it must be a BMP picture file");

    // A relative path that is missing names the folder the game looked in.
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const std::string relative = check_bmp_file("bmp/intro.bmp", 80, 60);
    std::filesystem::current_path(was);
    EXPECT_EQ(relative, "is missing in " + std::filesystem::path(folder).string() +
                            "; the game runs from its data folder: start it with the tapsprint command");

    const std::string locked = write("locked.bmp", saved_bmp(80, 60));
    chmod(folder.c_str(), 0755);
    chmod(locked.c_str(), 0);
    EXPECT_EXIT(check_as_ordinary_user(locked), ::testing::ExitedWithCode(0),
                "^cannot be opened: permission denied\n$");
}

TEST_F(BmpCheck, LoadPictureEndsTheProgramNamingTheFile)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    Bytes bytes = saved_bmp(80, 60);
    put_u32(bytes, 22, 0x80000001u);
    const std::string broken = write("broken.bmp", bytes);
    const PictureFile broken_file = {broken.c_str(), 80, 60};
    EXPECT_EXIT(load_picture(broken_file), ::testing::ExitedWithCode(1), "The picture .*broken.bmp is stored top-down");
    const std::string missing = folder + "/missing.bmp";
    const PictureFile missing_file = {missing.c_str(), 80, 60};
    EXPECT_EXIT(load_picture(missing_file), ::testing::ExitedWithCode(1), "missing.bmp is missing");
    const std::string fine = write("fine.bmp", saved_bmp(80, 60));
    const PictureFile fine_file = {fine.c_str(), 80, 60};
    BITMAP* loaded = load_picture(fine_file);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(bitmap_color_depth(loaded), 32);
    destroy_bitmap(loaded);
}

}  // namespace
