/*
 * Tests canOpen, sizeofFile and fUnique against real files in a temporary directory of each test's
 * own, named by process id and test name. SetUp makes the directory empty and TearDown removes it.
 * fUnique must create a new empty file each time and raise EInOutError when it cannot.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <kavel/tools/Nwtools.h>

using namespace kavel::rtl;

using namespace Nwtools;
namespace fs = std::filesystem;

namespace {

class FileTools : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kavel-nwtools-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears whatever an earlier run with the same process id and test name left behind.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& content) {
        const fs::path path = dir_ / name;
        // The stream is a temporary closed at the end of this statement, so the file is complete
        // before its path is returned; binary mode keeps the bytes as given.
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    fs::path dir_;
};

TEST_F(FileTools, canOpenReadableFilesOnly) {
    EXPECT_TRUE(canOpen(write("a.txt", "hello")));
    EXPECT_TRUE(canOpen(write("empty", "")));
    EXPECT_FALSE(canOpen((dir_ / "missing").string()));
    EXPECT_FALSE(canOpen(dir_.string()));  // a directory is no file
    EXPECT_FALSE(canOpen(""));
    EXPECT_FALSE(canOpen(write("x", "1") + std::string("\0.y", 3)));  // no name beyond an embedded zero
}

TEST_F(FileTools, sizeofFileMeasuresExistingFiles) {
    EXPECT_EQ(sizeofFile(write("five", "12345")), 5);
    EXPECT_EQ(sizeofFile(write("empty", "")), 0);
    EXPECT_EQ(sizeofFile((dir_ / "missing").string()), 0);
    EXPECT_EQ(sizeofFile(dir_.string()), 0);
}

TEST_F(FileTools, sizeofFileTakesPathsOfAtMost255Characters) {
    // Build real files whose full paths are 255 and 256 characters long.
    std::string base = (dir_ / "").string();
    fs::path deep = dir_;
    // Adds directories of up to 60 d's until the prefix reaches 200 characters; it ends between
    // 200 and 202, leaving over 50 characters for the file name.
    while (base.size() < 200) {
        const std::string part(std::min<std::size_t>(60, 200 - base.size() + 1), 'd');
        deep /= part;
        base = (deep / "").string();
    }
    fs::create_directories(deep);
    const std::string fits = base + std::string(255 - base.size(), 'f');
    const std::string tooLong = base + std::string(256 - base.size(), 'g');
    std::ofstream(fits) << "abc";
    std::ofstream(tooLong) << "abc";
    ASSERT_EQ(fits.size(), 255u);
    // The 256-character file must exist, so the 0 below comes from the length and not from a
    // missing file.
    ASSERT_TRUE(fs::exists(tooLong));
    EXPECT_EQ(sizeofFile(fits), 3);
    EXPECT_EQ(sizeofFile(tooLong), 0);
}

TEST_F(FileTools, fUniqueCreatesNewEmptyFiles) {
    std::set<std::string> names;
    for (int i = 0; i < 3; ++i) {
        // Blanks round the directory are trimmed; the dot search starts after the directory, so a
        // dot in the temporary path does not count.
        const std::string name = fUnique(" " + dir_.string() + " ");
        EXPECT_EQ(name.rfind(dir_.string() + "/", 0), 0u) << name;
        EXPECT_EQ(name.back(), '1');
        EXPECT_EQ(name.find('.', dir_.string().size()), std::string::npos) << "no extension: " << name;
        ASSERT_TRUE(fs::is_regular_file(name));
        EXPECT_EQ(fs::file_size(name), 0u);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 3u);
}

TEST_F(FileTools, fUniqueNeverReusesAFileThatExists) {
    // The first call has a trailing slash and the second has none; the first file, now holding 7
    // bytes, must be left untouched.
    const std::string first = fUnique(dir_.string() + "/");
    std::ofstream(first) << "keep me";
    const std::string second = fUnique(dir_.string());
    EXPECT_NE(second, first);
    EXPECT_EQ(sizeofFile(first), 7);
}

TEST_F(FileTools, fUniqueRaisesWhenItCannotCreateTheFile) {
    EXPECT_THROW(fUnique((dir_ / "no" / "such").string()), EInOutError);
    EXPECT_THROW(fUnique(write("plain", "") ), EInOutError);  // a file is no directory
}

}  // namespace
