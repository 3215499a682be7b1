/*
 * Exercises the shared file buffer reached through fileBuffer(). Writing goes createFile,
 * putBytes, then closeFile or discardFile; reading goes openFile, getBytes or skipBytes, then
 * closeFile; writeAt patches bytes that have already been flushed. The buffer holds one file at a
 * time, so each test finishes one file before it starts the next. A read that runs short
 * zero-fills what it could not supply, and closeFile reports that failure later. The old file
 * keeps its bytes until closeFile completes the new one.
 */
#include "files/file_buffer.h"

#include <sys/stat.h>

#include <cstring>

#include "tests/files/song_fixture.h"

namespace {

// Each test gets a fresh scratch folder; path is built after folder because members are
// initialised in declaration order.
struct FileBufferTest : ::testing::Test {
    ScratchFolder folder;
    std::string path = folder.file("DATA.BIN");
};

// i * 7 wraps every 256 bytes, and the i / 251 term shifts the run every 251 bytes, so a piece
// copied to the wrong offset shows up; e.g. byte 251 is (1757 + 1) mod 256 = 222.
std::vector<uint8_t> pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + i / 251);
    return bytes;
}

// Counts the entries directly in the folder, so a left-over side file would raise the count above
// one.
size_t filesIn(const std::filesystem::path& folder) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

// Sizes around the buffer's 8192 bytes, moved in pieces that straddle its refills.
TEST_F(FileBufferTest, BytesWrittenInPiecesReadBackInOtherPieces) {
    // Empty, one byte, and one below, at and one above the 8192-byte buffer, then two buffers and
    // more than two.
    const size_t sizes[] = {0, 1, 8191, 8192, 8193, 16384, 20001};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> data = pattern(size);
        ASSERT_TRUE(createFile(path.c_str()));
        fileBuffer().totalBytes = 0;
        // Seeding chunkBytes with 5 shows that putBytes adds each piece to both counters rather
        // than overwriting them: after the loop it is size + 5.
        fileBuffer().chunkBytes = 5;
        // Write pieces run 1, 4, 13, 40, 121, 364, 1093, 3280, 841 and so on, and the last piece
        // is cut to what remains, so pieces fall across buffer refills at uneven points.
        for (size_t at = 0, piece = 1; at < size; at += piece, piece = piece * 3 % 9001 + 1)
            putBytes(data.data() + at, uint32_t(std::min(piece, size - at)));
        EXPECT_EQ(fileBuffer().totalBytes, size);
        EXPECT_EQ(fileBuffer().chunkBytes, size + 5);
        ASSERT_TRUE(closeFile());
        ASSERT_EQ(readBytes(path), data);

        ASSERT_TRUE(openFile(path.c_str()));
        EXPECT_EQ(fileBytesLeft(), size);
        std::vector<uint8_t> back(size);
        // Read pieces follow a different sequence (2, 11, 56, 281, 1406, 7031, 8159), so read
        // boundaries never line up with the write boundaries.
        for (size_t at = 0, piece = 2; at < size; at += piece, piece = piece * 5 % 8999 + 1) {
            ASSERT_TRUE(getBytes(back.data() + at, uint32_t(std::min(piece, size - at))));
            ASSERT_EQ(fileBytesLeft(), size - std::min(at + piece, size));
        }
        EXPECT_EQ(back, data);
        uint8_t more = 0x55;
        // Once every byte is consumed, one more byte fails and the destination is zeroed; the
        // failure then makes closeFile return false.
        EXPECT_FALSE(getBytes(&more, 1));
        EXPECT_EQ(more, 0);
        EXPECT_FALSE(closeFile());  // the short read is remembered
    }
}

TEST_F(FileBufferTest, ShortReadTakesWhatIsThereAndZeroFillsTheRest) {
    writeBytes(path, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    ASSERT_TRUE(openFile(path.c_str()));
    uint8_t first[4];
    ASSERT_TRUE(getBytes(first, 4));
    uint8_t rest[10];
    std::memset(rest, 0xAA, sizeof rest);
    EXPECT_FALSE(getBytes(rest, sizeof rest));
    // The six bytes still in the file arrive, and the four the file lacks are set to zero instead
    // of keeping 0xAA.
    const uint8_t expected[10] = {5, 6, 7, 8, 9, 10, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(rest, expected, sizeof rest), 0);
    EXPECT_EQ(fileBytesLeft(), 0u);
    EXPECT_FALSE(skipBytes(1));
    closeFile();
}

TEST_F(FileBufferTest, WriteAtPatchesFlushedBytes) {
    ASSERT_TRUE(createFile(path.c_str()));
    const std::vector<uint8_t> data = pattern(9000);
    putBytes(data.data(), uint32_t(data.size()));
    ASSERT_TRUE(flushFile());
    const uint8_t patch[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    // Bytes 8190 to 8193 straddle the end of the first 8192-byte buffer that flushFile already
    // wrote, so writeAt must reach back into written data.
    ASSERT_TRUE(writeAt(8190, patch, 4));
    ASSERT_TRUE(closeFile());
    std::vector<uint8_t> expected = data;
    std::copy(patch, patch + 4, expected.begin() + 8190);
    EXPECT_EQ(readBytes(path), expected);
}

TEST_F(FileBufferTest, OldFileStaysUntilTheNewOneIsComplete) {
    writeBytes(path, {9, 9, 9});
    chmod(path.c_str(), 0640);
    ASSERT_TRUE(createFile(path.c_str()));
    putBytes("new", 3);
    EXPECT_EQ(readBytes(path), (std::vector<uint8_t>{9, 9, 9}));
    discardFile();
    EXPECT_EQ(readBytes(path), (std::vector<uint8_t>{9, 9, 9}));
    // After discardFile, only the original file remains in the folder.
    EXPECT_EQ(filesIn(folder.path), 1u);

    ASSERT_TRUE(createFile(path.c_str()));
    putBytes("new", 3);
    ASSERT_TRUE(closeFile());
    EXPECT_EQ(readBytes(path), (std::vector<uint8_t>{'n', 'e', 'w'}));
    EXPECT_EQ(filesIn(folder.path), 1u);
    struct stat info {};
    stat(path.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(FileBufferTest, FoldersAndMissingFilesAreRefused) {
    EXPECT_FALSE(openFile(folder.path.c_str()));
    EXPECT_FALSE(openFile(folder.file("NONE").c_str()));
    EXPECT_FALSE(createFile(folder.path.c_str()));
    EXPECT_FALSE(createFile(folder.file("none/X").c_str()));
    // A failed open or create leaves a description of the error in fileErrorText.
    EXPECT_FALSE(fileErrorText().empty());
}

}  // namespace
