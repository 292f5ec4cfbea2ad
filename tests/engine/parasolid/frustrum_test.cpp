// The frustrum's file streams: the header written and skipped, codes for bad
// streams, aborts that remove the file, and seeking relative to the data.
#include "engine/parasolid/frustrum.h"

#include "engine/engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zp {
namespace {

namespace fs = std::filesystem;
// Drives the frustrum's calls against a scratch folder and checks both the code each one hands
// back and the bytes left on disk. The fixture starts the frustrum before a test and stops it
// afterwards, so a stream left open by one test is gone before the next. A stream number comes
// from an open call, and later calls must name it together with the guise it was opened with. The
// tests use 4 and 6 as guises for opening, and 3 as the one that does not match.
constexpr int kTransmit = 4, kText = 2;

class FrustrumTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starting at -1 makes the assertion fail if the start call leaves the code untouched.
        int code = -1;
        frustrumStart(&code);
        ASSERT_EQ(code, 0);
        // The process id keeps test programs that run at the same time out of each other's files.
        dir = fs::temp_directory_path() / ("morvel-frustrum-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        int code = 0;
        // Stopping comes before the removal so that streams a test left open are let go before
        // their files are deleted. One test has already stopped the frustrum itself, so a second
        // stop has to be tolerated.
        frustrumStop(&code);
        fs::remove_all(dir);
    }
    int openWrite(const std::string& path, const std::string& header, int* code) {
        int stream = 0;
        // Path and header go over as pointer and length. The stream stays 0 if a failing open does
        // not set it.
        frustrumOpenForWrite(kTransmit, kText, path.c_str(), int(path.size()), header.c_str(), int(header.size()),
                             &stream, code);
        return stream;
    }
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
};

TEST_F(FrustrumTest, HeaderIsWrittenAndSkipped) {
    std::string path = (dir / "part.x_t").string();
    int code = -1;
    // The last piece, "tail", has no value and no closing semicolon. It is absent from the PART2
    // block expected below, which holds just the two complete fields, one to a line.
    int stream = openWrite(path, "KERNEL=morvel;UNIT=mm;tail", &code);
    ASSERT_EQ(code, 0);
    frustrumWrite(kTransmit, stream, 5, "DATA!", &code);
    ASSERT_EQ(code, 0);
    frustrumClose(kTransmit, stream, 1, &code);
    ASSERT_EQ(code, 0);

    std::string text = slurp(path);
    std::string preamble = frustrumPreamble();
    // 162 is twice 81, the length the closing line has too, so offset 81 is where the second half
    // begins.
    ASSERT_EQ(preamble.size(), 162u);
    EXPECT_EQ(text.substr(0, preamble.size()), preamble);
    EXPECT_EQ(preamble.substr(81, 14), "**PARASOLID !\"");
    // After the 12 characters of "**PARASOLID " come 32 punctuation marks, from ! to ~. The ~ is
    // therefore at 81 + 12 + 31 = 124, with the digits straight after it.
    EXPECT_EQ(preamble.substr(81 + 12 + 32 - 1, 11), "~0123456789");
    std::string expected = "**PART1;\nMC=unknown;\nMC_MODEL=unknown;\nMC_ID=unknown;\nOS=unknown;\n"
                           "OS_RELEASE=unknown;\nFRU=Zephan3D;\nAPPL=Zephan3D;\nSITE=Vemra;\nUSER=unknown;\n"
                           "FORMAT=text;\nGUISE=transmit;\nKEY=" + path + ";\nFILE=" + path + ";\nDATE=unknown;\n"
                           "**PART2;\nKERNEL=morvel;\nUNIT=mm;\n**PART3;\n" + frustrumClosingLine() + "DATA!";
    EXPECT_EQ(text.substr(preamble.size()), expected);
    EXPECT_EQ(frustrumClosingLine().size(), 81u);

    stream = 0;
    // The 1 before the stream pointer asks for the header to be skipped, so the first byte read is
    // the D of "DATA!".
    frustrumOpenForRead(kTransmit, kText, path.c_str(), int(path.size()), 1, &stream, &code);
    ASSERT_EQ(code, 0);
    char buf[16] = {};
    int got = 0;
    frustrumRead(kTransmit, stream, 3, buf, &got, &code);
    EXPECT_EQ(std::string(buf, size_t(got)), "DAT");
    // Offset 0 means the first byte after the header, not of the file: the next read gives "DATA!"
    // again from its start.
    EXPECT_EQ(frustrumSeek(kTransmit, stream, 0, 0), 0);
    frustrumRead(kTransmit, stream, 16, buf, &got, &code);
    EXPECT_EQ(std::string(buf, size_t(got)), "DATA!");
    // The read before asked for 16 bytes and got the 5 there were. Only a read that begins at the
    // end answers 4 with nothing delivered.
    frustrumRead(kTransmit, stream, 16, buf, &got, &code);
    EXPECT_EQ(code, 4);
    EXPECT_EQ(got, 0);
    frustrumClose(kTransmit, stream, 1, &code);
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(FrustrumTest, FailuresGiveTheirCodes) {
    std::string plain = (dir / "plain.txt").string();
    std::ofstream(plain) << "first line\nsecond line\nthird\n";
    int stream = 0, code = -1;
    // Skipping a header needs its closing line. This file has none, so the open fails and must not
    // leave a stream behind; the same file opens further down with the flag at 0.
    frustrumOpenForRead(kTransmit, kText, plain.c_str(), int(plain.size()), 1, &stream, &code);
    EXPECT_EQ(code, 99) << "no end-of-header line";
    EXPECT_EQ(frustrumOpenStreamCount(), 0);

    std::string missing = (dir / "missing.x_t").string();
    frustrumOpenForRead(kTransmit, kText, missing.c_str(), int(missing.size()), 0, &stream, &code);
    EXPECT_EQ(code, 10);

    // The folder "no-folder" does not exist, and opening for write is expected to fail rather than
    // create it.
    std::string unwritable = (dir / "no-folder" / "a.x_t").string();
    openWrite(unwritable, "", &code);
    EXPECT_EQ(code, 10);
    EXPECT_FALSE(fs::exists(unwritable));

    char buf[4];
    int got = 0;
    frustrumRead(kTransmit, 12345, 4, buf, &got, &code);
    EXPECT_EQ(code, 99);
    frustrumOpenForRead(kTransmit, kText, plain.c_str(), int(plain.size()), 0, &stream, &code);
    ASSERT_EQ(code, 0);
    // The wrong calls from here on hit a live stream. They must leave it usable, since the last
    // close, with the right guise, still has to answer 0.
    frustrumRead(3, stream, 4, buf, &got, &code);
    EXPECT_EQ(code, 99) << "other guise";
    frustrumWrite(kTransmit, stream, 1, "x", &code);
    EXPECT_EQ(code, 99) << "reading stream";
    EXPECT_EQ(frustrumSeek(3, stream, 0, 0), 18);
    frustrumClose(3, stream, 1, &code);
    EXPECT_EQ(code, 99);
    frustrumClose(kTransmit, stream, 1, &code);
    EXPECT_EQ(code, 0);
}

TEST_F(FrustrumTest, AbortRemovesTheHalfFileAndStreamsAreNumbered) {
    std::string a = (dir / "a.x_t").string(), b = (dir / "b.x_t").string();
    int code = -1;
    int first = openWrite(a, "", &code);
    int second = openWrite(b, "", &code);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // Status 2 aborts and removes the file, where status 1 keeps it.
    frustrumClose(kTransmit, second, 2, &code);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(fs::exists(b));
    // The freed number 2 is handed out again while stream 1 is still open.
    EXPECT_EQ(openWrite(b, "", &code), 2);
    // Two streams are open here. Stopping closes them without treating them as aborted, so the
    // first file stays.
    frustrumStop(&code);
    EXPECT_EQ(frustrumOpenStreamCount(), 0);
    EXPECT_TRUE(fs::exists(a));
}

TEST_F(FrustrumTest, SchemaFilesAreReadFromTheSchemaFolder) {
    Engine::shared().schemaPath = dir.string();
    EXPECT_EQ(frustrumSchemaPath("sch_13006"), dir.string() + "/sch_13006.sch_txt");
    std::ofstream(dir / "sch_13006.sch_txt") << "schema";
    int stream = 0, code = -1;
    // Under guise 6 the name is a bare schema name of 9 characters, which is turned into the path
    // checked above.
    frustrumOpenForRead(6, kText, "sch_13006", 9, 0, &stream, &code);
    EXPECT_EQ(code, 0);
    frustrumClose(6, stream, 1, &code);
}

}  // namespace
}  // namespace zp
