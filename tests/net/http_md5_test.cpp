/*
 * Holds the buffer digest and the file digest to the same published vectors, then to each other on
 * binary data, and checks that a path which cannot be read as a file gives an empty text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "net/Md5.h"

namespace {

// RFC 1321, appendix A.5, in the upper case the update lists use.
struct Vector { std::string input; const char* digest; };
// The lengths exercise the padding: 62 bytes leave no room for the 8-byte length in their 64-byte
// block, and 80 bytes fill one block and start another.
const Vector kRfc1321[] = {
    {"", "D41D8CD98F00B204E9800998ECF8427E"},
    {"a", "0CC175B9C0F1B6A831C399E269772661"},
    {"abc", "900150983CD24FB0D6963F7D28E17F72"},
    {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
    {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57EDF4A22BE3C955AC49DA2E2107B67A"},
    {std::string(1000000, 'a'), "7707D6AE4E027C70EEA2A935C2296F21"},  // many 1 KB blocks and a tail
};

std::string tempPath(const char* name) { return std::string(testing::TempDir()) + name; }

void writeFile(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written before the
    // digest is taken. Opening it cuts off what the vector before left.
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

TEST(Md5, BufferDigestsAreTheRfcValuesInUpperCase) {
    for (const auto& v : kRfc1321)
        EXPECT_EQ(md5FromBuffer(v.input.data(), v.input.size()), v.digest) << v.input.substr(0, 20);
}

TEST(Md5, FileDigestsEqualBufferDigests) {
    const std::string path = tempPath("md5_vector.bin");
    for (const auto& v : kRfc1321) {
        writeFile(path, v.input);
        EXPECT_EQ(md5FromFile(path), v.digest) << v.input.substr(0, 20);
    }
    std::remove(path.c_str());
}

TEST(Md5, BinaryBytesAreDigestedAsBytes) {
    std::string bytes;
    // 3000 bytes make two blocks of 1024 and a tail of 952.
    for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i % 256);  // zero bytes inside
    const std::string path = tempPath("md5_binary.bin");
    writeFile(path, bytes);
    EXPECT_EQ(md5FromFile(path), md5FromBuffer(bytes.data(), bytes.size()));
    EXPECT_EQ(md5FromBuffer(bytes.data(), bytes.size()).size(), 32u);
    std::remove(path.c_str());
}

TEST(Md5, MissingFileGivesEmptyText) {
    EXPECT_EQ(md5FromFile(tempPath("md5_no_such_file.bin")), "");
    EXPECT_EQ(md5FromFile(std::string(testing::TempDir())), "");  // a directory is no file to digest
}
