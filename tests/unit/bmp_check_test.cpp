// The picture-file check that guards load_bitmap: what it accepts, what it refuses, and why.
#include "core/bmp_check.h"
#include "core/game.h"
#include "headless.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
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

TEST_F(BmpCheck, PicturesAllegroWroteAreAcceptedAndLoad)
{
    for (int depth : {32, 8}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        const Bytes bytes = saved_bmp(90, 64, depth);
        EXPECT_EQ(check_bmp_bytes(bytes.data(), bytes.size(), 80, 60), "");
        const std::string path = write("ok.bmp", bytes);
        EXPECT_EQ(check_bmp_file(path.c_str(), 80, 60), "");
        BITMAP* loaded = load_bitmap(path.c_str(), nullptr);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->w, 90);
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
        {"absurd negative height", [](Bytes& b) { put_u32(b, 18, 100); put_u32(b, 22, 0x80000001u); }, "impossible size"},
        {"absurd height", [](Bytes& b) { put_u32(b, 18, 1); put_u32(b, 22, 0x7fffffffu); }, "impossible size"},
        {"absurd width", [](Bytes& b) { put_u32(b, 18, 0x7fffffffu); }, "impossible size"},
        {"zero width", [](Bytes& b) { put_u32(b, 18, 0); }, "impossible size"},
        {"newer header version", [](Bytes& b) { put_u32(b, 14, 124); }, "Windows 3.x BMP"},
        {"V4 header", [](Bytes& b) { put_u32(b, 14, 108); }, "Windows 3.x BMP"},
        {"unknown compression", [](Bytes& b) { put_u32(b, 30, 4); }, "colour format"},
        {"run-length encoded, 8 bits", [](Bytes& b) { put_u16(b, 28, 8); put_u32(b, 30, 1); }, "colour format"},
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

TEST_F(BmpCheck, MissingFileAndFolderAreReported)
{
    EXPECT_EQ(check_bmp_file((folder + "/nothing.bmp").c_str(), 80, 60), "is missing");
    EXPECT_EQ(check_bmp_file(folder.c_str(), 80, 60), "is not a regular file");
}

TEST_F(BmpCheck, LoadPictureEndsTheProgramNamingTheFile)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    Bytes bytes = saved_bmp(80, 60);
    put_u32(bytes, 22, 0x80000001u);
    const std::string broken = write("broken.bmp", bytes);
    const PictureFile broken_file = {broken.c_str(), 80, 60};
    EXPECT_EXIT(load_picture(broken_file), ::testing::ExitedWithCode(1), "The picture .*broken.bmp declares an impossible size");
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
