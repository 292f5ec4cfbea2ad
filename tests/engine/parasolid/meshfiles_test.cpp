// Mesh files without the kernel: the STL readers and writer, the unit guess, 3MF
// number formats and XML escaping.
#include "engine/parasolid/parasolidmeshimporter.h"
#include "engine/parasolid/stlio.h"
#include "engine/parasolid/stlwriter.h"
#include "engine/parasolid/threemfwriter.h"
#include "engine/parasolid/xmlwriter.h"
#include "tests/support/commadecimallocale.h"
#include "tests/support/meshfixtures.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace zp {
namespace {

using test::Corner;
using test::fileBytes;

// A binary STL of the corners (three per facet) with the given claimed count.
std::string binaryStl(std::vector<Corner> const& corners, std::optional<uint32_t> claimed = std::nullopt) {
    std::string bytes(80, ' ');
    // A claimed count lets the header disagree with the facets that follow, for files that are cut
    // short or corrupt.
    const uint32_t count = claimed.value_or(uint32_t(corners.size() / 3));
    // The count is written lowest byte first, whatever the byte order of the machine.
    for (int i = 0; i < 4; ++i) bytes += char((count >> (8 * i)) & 0xff);
    auto put = [&](float v) {
        char b[4];
        std::memcpy(b, &v, 4);
        bytes.append(b, 4);
    };
    // Written as i + 3 <= size so that an empty list gives no pass at all; size - 3 would wrap
    // round. One or two corners left over are dropped.
    for (size_t i = 0; i + 3 <= corners.size(); i += 3) {
        // The normal is left at zero. With 36 bytes of corners and the 2 bytes at the end, a
        // record comes to 50.
        for (int k = 0; k < 3; ++k) put(0);
        for (size_t c = i; c < i + 3; ++c)
            for (double v : corners[c]) put(float(v));
        bytes += std::string(2, '\0');
    }
    return bytes;
}

// Collects whatever the reader hands out and passes its code back through result, so a test can
// check both what was read and how it ended.
std::vector<stlio::Triangle> readAll(std::string const& bytes, int* result) {
    std::istringstream in(bytes);
    std::vector<stlio::Triangle> triangles;
    *result = stlio::readStlFile(in, [&](stlio::Triangle const& t) { triangles.push_back(t); });
    return triangles;
}

TEST(StlReading, BinaryFilesAreCheckedAgainstTheirCount) {
    const auto cube = test::boxCorners({0, 0, 0}, {1, 2, 3});
    struct Case {
        const char* what;
        std::string bytes;
        int result;
        size_t triangles;
    };
    const std::string whole = binaryStl(cube);
    // 149 bytes are one short of the 150 that 3 facets need, and 0xffffffff facets would need far
    // more than there is. Both answer 3 before a single triangle is handed out, while too few
    // bytes for a header answer 1.
    const Case cases[] = {
        {"a whole cube", whole, 0, 12},
        {"count 0 in 84 bytes", binaryStl({}), 0, 0},
        {"bytes past the count are ignored", whole + "junk", 0, 12},
        {"count 3 in 149 bytes", binaryStl(cube, 3).substr(0, 84 + 149), 3, 0},
        {"a huge count", binaryStl(cube, 0xffffffffu), 3, 0},
        {"shorter than a header", std::string(50, 'x'), 1, 0},
    };
    for (auto const& c : cases) {
        int result = -1;
        const auto triangles = readAll(c.bytes, &result);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(triangles.size(), c.triangles) << c.what;
    }
    int result = -1;
    const auto triangles = readAll(whole, &result);
    EXPECT_EQ(triangles[1].corners[2].z, 0.0f);
    EXPECT_EQ(triangles[3].corners[2].y, 2.0f);
}

TEST(StlReading, TextFilesAreReadInTheCLocaleAndKeepAMissingCornerAtTheOrigin) {
    // With a comma as the decimal sign, a reader that follows the locale would stop at the point
    // and take 1.5 for 1.
    test::CommaDecimalLocale comma;
    // Between them the lines hold an exponent, a leading plus sign, a facet with only two vertices
    // and a second solid after the first one's end.
    const std::string text =
        "solid part\n"
        "facet normal 0 0 1\n outer loop\n  vertex 1.5 2.5e1 -3\n  vertex 4 5 6\n  vertex 7 8 9\n endloop\nendfacet\n"
        "facet normal 0 0 1\n outer loop\n  vertex 1 1 1\n  vertex 2 2 2\n endloop\nendfacet\n"
        "endsolid part\nsolid second\n"
        "facet normal 0 0 1\n outer loop\n  vertex +1 0 0\n  vertex 0 1 0\n  vertex 0 0 1\n endloop\nendfacet\n"
        "endsolid second\n";
    std::istringstream probe(text);
    EXPECT_TRUE(stlio::isAsciiStlFile(probe));
    int result = -1;
    const auto triangles = readAll(text, &result);
    EXPECT_EQ(result, 0);
    // Three facets means that the short one was kept and that reading went on into the second
    // solid.
    ASSERT_EQ(triangles.size(), 3u);
    EXPECT_EQ(triangles[0].corners[0].x, 1.5f);
    EXPECT_EQ(triangles[0].corners[0].y, 25.0f);
    EXPECT_EQ(triangles[1].corners[2].x, 0.0f) << "the missing vertex line leaves the corner at the origin";
    EXPECT_EQ(triangles[2].corners[0].x, 1.0f);

    // A binary file whose header starts with "solid" is still binary.
    std::string binary = binaryStl(test::boxCorners({0, 0, 0}, {1, 1, 1}));
    // Five bytes replace five, so the count stays at byte 80 and the size still fits it.
    binary.replace(0, 5, "solid");
    std::istringstream header(binary);
    EXPECT_FALSE(stlio::isAsciiStlFile(header));
}

TEST(StlReading, FilesCutShortOrWithoutAFacetAreToldApart) {
    const std::string facet =
        "facet normal 0 0 1\n outer loop\n  vertex 1.25 0 0\n  vertex 0 1 0\n  vertex 0 0 1\n endloop\nendfacet\n";
    const std::string text = "solid part\n" + facet + facet + "endsolid part\n";
    const std::string whole = binaryStl(test::boxCorners({0, 0, 0}, {1, 1, 1}));
    // Cuts behind the last place the mark occurs. The text has two facets, so the first stays
    // whole in these cuts, and the file must be refused for its damaged second one.
    const auto cutAfter = [&](std::string const& mark) { return text.substr(0, text.rfind(mark) + mark.size()); };
    std::string bigText = "solid part\n";
    while (bigText.size() < (3u << 20) / 2) bigText += facet;
    bigText += "endsolid part\n";
    struct Case {
        const char* what;
        std::string bytes;
        bool read;   // the reader answers 0
        bool facets; // and finds a whole facet
    };
    // The cut inside a number leaves "1.", which would still parse, so only the missing rest of
    // the facet gives it away. A binary count of 0 is where the two answers part: the file reads
    // without error, yet holds no facet.
    const Case cases[] = {
        {"text, whole", text, true, true},
        {"text, without its endsolid line", text.substr(0, text.rfind("endsolid")), true, true},
        {"text, cut inside a number", text.substr(0, text.rfind("1.25") + 2), false, false},
        {"text, cut after the last vertex", cutAfter("0 0 1\n"), false, false},
        {"text, cut after endloop", cutAfter("endloop\n"), false, false},
        {"text, cut after facet normal", cutAfter("facet normal 0 0 1\n"), false, false},
        {"text, no facet", "solid part\nendsolid part\n", false, false},
        {"binary, whole", whole, true, true},
        {"binary, count 0", binaryStl({}), true, false},
        {"binary, cut inside a record", whole.substr(0, whole.size() - 10), false, false},
        {"no bytes at all", "", false, false},
        {"text with a line longer than a text STL's", "solid part\n" + facet + std::string(70000, 'x') + "\n" + facet,
         false, false},
        {"text over a megabyte, whole", bigText, true, true},
        {"text over a megabyte, cut inside its last facet", bigText.substr(0, bigText.rfind("endloop")), false, false},
    };
    for (auto const& c : cases) {
        int result = -1;
        readAll(c.bytes, &result);
        EXPECT_EQ(result == 0, c.read) << c.what;
        // The second question gets a stream of its own, since the read above has used up the
        // first.
        std::istringstream in(c.bytes);
        EXPECT_EQ(stlio::holdsWholeFacets(in), c.facets) << c.what;
    }
}

// A stream of a prefix and then zero bytes up to its size, made as they are read and
// counted: a file far larger than any test should write.
class MadeBytes : public std::streambuf {
public:
    // The size is that of the whole stream, with the prefix included in it.
    MadeBytes(std::string prefix, uint64_t size) : prefix_(std::move(prefix)), size_(size) {}
    // Counts bytes each time they are handed over, so a stretch read again after a seek counts
    // twice.
    uint64_t served = 0;

protected:
    int_type underflow() override {
        if (at_ >= size_) return traits_type::eof();
        chunk_.fill('\0');
        // The chunk has just been cleared, so the copy lays whatever is left of the prefix over
        // zeros. A prefix longer than a chunk carries on in the next one.
        if (at_ < prefix_.size()) prefix_.copy(chunk_.data(), chunk_.size(), std::size_t(at_));
        // The last chunk is cut to what remains before the size.
        const auto n = std::size_t(std::min<uint64_t>(chunk_.size(), size_ - at_));
        setg(chunk_.data(), chunk_.data(), chunk_.data() + n);
        at_ += n;
        served += n;
        // The conversion keeps a byte of 0xff from being taken for the end of the stream.
        return traits_type::to_int_type(chunk_[0]);
    }
    pos_type seekoff(off_type offset, std::ios_base::seekdir from, std::ios_base::openmode which) override {
        // at_ is ahead of the reader by what is still in the buffer. With one chunk of 4096 served
        // and 96 bytes taken, 4000 are left and the position is 96.
        const uint64_t here = at_ - uint64_t(egptr() - gptr());
        const uint64_t base = from == std::ios_base::beg ? 0 : from == std::ios_base::end ? size_ : here;
        return seekpos(pos_type(off_type(base) + offset), which);
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode) override {
        // A seek to the very end is allowed, and the next read there gives end of file. Negative
        // positions and those beyond the end are refused and change nothing.
        if (position < 0 || uint64_t(off_type(position)) > size_) return pos_type(off_type(-1));
        at_ = uint64_t(off_type(position));
        // Emptying the buffer makes the next read call underflow at the new position. Asking for
        // the position comes through here too, so it costs a fresh chunk.
        setg(nullptr, nullptr, nullptr);
        return position;
    }

private:
    std::string prefix_;
    uint64_t size_;
    // Offset just past the buffered chunk, not the reader's own position.
    uint64_t at_ = 0;
    std::array<char, 4096> chunk_{};
};

// A large file without a line end (a sparse one, all zeros) is judged from its first
// bytes: it is never read whole into one line.
TEST(StlReading, TheFacetCheckOfALargeFileReadsABoundedPrefix) {
    constexpr uint64_t size = 64u << 20;
    // None of these prefixes ends in a line break, and the last breaks off inside a facet, so a
    // search for the next line end would run through all the zeros.
    for (std::string const prefix : {"", "solid part ", "solid part\nfacet normal 0 0 1 "}) {
        SCOPED_TRACE(prefix);
        MadeBytes bytes(prefix, size);
        std::istream in(&bytes);
        EXPECT_FALSE(stlio::isAsciiStlFile(in));
        EXPECT_FALSE(stlio::holdsWholeFacets(in));
        // The two checks share the stream, so 2 MiB of the 64 is the limit for both together.
        EXPECT_LT(bytes.served, 2u << 20);
    }
}

TEST(StlWriting, TextIsScientificWithAPointAndBinaryCountsEverySolid) {
    test::CommaDecimalLocale comma;
    test::TempFolder folder;
    const auto text = (folder.path / "a.stl").string();
    {
        // The inner block ends the writer's life before the file is read back, so that nothing it
        // holds is still unwritten.
        StlWriter writer(text, StlWriter::Ascii);
        ASSERT_TRUE(writer.open_stream());
        ASSERT_TRUE(writer.start_solid(""));
        ASSERT_TRUE(writer.push_facet({0, 0, 1}, {-0.125f, 0, 0}, {1, 0, 0}, {0, 1, 0}));
        ASSERT_TRUE(writer.end_solid());
    }
    EXPECT_EQ(fileBytes(text),
              "solid \nfacet normal 0.000000e+00 0.000000e+00 1.000000e+00\nouter loop\n"
              "vertex -1.250000e-01 0.000000e+00 0.000000e+00\nvertex 1.000000e+00 0.000000e+00 0.000000e+00\n"
              "vertex 0.000000e+00 1.000000e+00 0.000000e+00\nendloop\nendfacet\nendsolid \n");

    const auto binary = (folder.path / "b.stl").string();
    {
        StlWriter writer(binary, StlWriter::Binary);
        ASSERT_TRUE(writer.open_stream());
        for (int solid = 0; solid < 2; ++solid) {
            ASSERT_TRUE(writer.start_solid(""));
            // The first solid gets one facet and the second two, which makes the 3 records and the
            // single count expected below.
            for (int i = 0; i <= solid; ++i) ASSERT_TRUE(writer.push_facet({0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
            ASSERT_TRUE(writer.end_solid());
        }
    }
    const std::string bytes = fileBytes(binary);
    ASSERT_EQ(bytes.size(), 84u + 3 * 50);
    EXPECT_EQ(bytes.substr(0, 80), std::string(80, '-'));
    EXPECT_EQ(uint8_t(bytes[80]), 3);
    // The 2 bytes at offset 48 of a record, behind the normal and the corners, carry the number of
    // its solid counted from 1: here 1, 2, 2.
    EXPECT_EQ(uint8_t(bytes[84 + 48]), 1);
    EXPECT_EQ(uint8_t(bytes[84 + 50 + 48]), 2);
    EXPECT_EQ(uint8_t(bytes[84 + 100 + 48]), 2);
}

TEST(StlWriting, AFacetWithoutAreaGetsAZeroNormal) {
    // The corners lie on one line, so their cross product is zero and has no length to divide by.
    const float3 n = facetNormal({0, 0, 0}, {1, 0, 0}, {2, 0, 0});
    EXPECT_EQ(n, (float3{0, 0, 0}));
    // Sides of length 2 give a cross product of length 4, so a result of 1 shows that it was
    // scaled. Corners running anticlockwise seen from above point it up.
    const float3 up = facetNormal({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    EXPECT_EQ(up, (float3{0, 0, 1}));
}

TEST(MeshUnits, SmallModelsAreMetresAndLargerOnesMillimetres) {
    test::TempFolder folder;
    auto stl = [&](std::string const& name, Corner size) {
        const auto path = (folder.path / name).string();
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its path is used.
        std::ofstream(path, std::ios::binary) << binaryStl(test::boxCorners({0, 0, 0}, size));
        return path;
    };
    auto text = [&](std::string const& name, std::string const& content) {
        const auto path = (folder.path / name).string();
        std::ofstream(path) << content;
        return path;
    };
    struct Case {
        std::string path;
        UnitLength expected;
    };
    // The limit itself counts as millimetres: a cube of side 1 is already large. The points
    // without faces get metres although they span 1, and a file that is missing or cannot be read
    // falls back to millimetres.
    const Case cases[] = {
        {stl("small.stl", {0.5, 0.2, 0.1}), UnitLength::Meter},
        {stl("large.stl", {500, 200, 100}), UnitLength::Millimeter},
        {stl("unit.stl", {1, 1, 1}), UnitLength::Millimeter},
        {stl("model.STL", {0.5, 0.2, 0.1}), UnitLength::Meter},
        {stl("no extension", {0.5, 0.2, 0.1}), UnitLength::Meter},
        {text("corrupt.stl", std::string(80, ' ') + "\x05\x00\x00\x00"), UnitLength::Millimeter},
        {folder.path.string() + "/missing.stl", UnitLength::Millimeter},
        {text("points.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n"), UnitLength::Meter},
        {text("small.obj", "v 0 0 0\nv 0.5 0 0\nv 0 0.2 0\nf 1 2 3\n"), UnitLength::Meter},
        {text("large.obj", "v 0 0 0\nv 50 0 0\nv 0 20 0\nf 1 2 3\n"), UnitLength::Millimeter},
    };
    for (auto const& c : cases)
        EXPECT_EQ(ParasolidMeshImporter::guessUnitFromFile(c.path), c.expected) << c.path;
}

// The guess read in slices of any size agrees with a whole read of every triangle,
// text and binary, a text facet cut short (its missing corners at the origin) and
// files that cannot be read.
TEST(MeshUnits, TheGuessInSlicesAgreesWithAWholeRead) {
    // This facet spans 2 along x, so the whole text is judged as millimetres even though its first
    // vertex alone would suggest metres.
    const std::string facet = "facet normal 0 0 1\nouter loop\nvertex 0.5 0 0\nvertex 2 0 0\nvertex 0 0.25 0\n"
                              "endloop\nendfacet\n";
    const std::string cases[] = {
        binaryStl(test::boxCorners({0, 0, 0}, {0.5, 0.2, 0.1})),
        binaryStl(test::boxCorners({-3, 0, 0}, {0.5, 0.2, 0.1})),
        binaryStl(test::boxCorners({0, 0, 0}, {0.5, 0.2, 0.1}), 1000),
        binaryStl({}),
        "solid a\n" + facet + "endsolid a\n",
        "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0.5 0 0\nvertex 0.2 0 0\nvertex 0 0.5 0\nendloop\n",
        "solid a\nfacet normal 0 0 1\nouter loop\nvertex 5 5 5\n",
        std::string(30, 'x'),
    };
    for (auto const& bytes : cases) {
        std::istringstream whole(bytes);
        constexpr float big = std::numeric_limits<float>::max();
        // The bounds start inside out, so the first corner sets both. With no triangles the extent
        // stays hugely negative, which is below 1, so a readable file with a count of 0 is
        // expected to give metres.
        float low[3] = {big, big, big}, high[3] = {-big, -big, -big};
        const int result = stlio::readStlFile(whole, [&](stlio::Triangle const& t) {
            for (float3 p : t.corners) {
                const float v[3] = {p.x, p.y, p.z};
                for (int a = 0; a < 3; ++a) low[a] = std::min(low[a], v[a]), high[a] = std::max(high[a], v[a]);
            }
        });
        const float extent = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
        // A failed read gives millimetres whatever corners were seen before it failed.
        const UnitLength expected = result == 0 && extent < 1 ? UnitLength::Meter : UnitLength::Millimeter;
        // The largest slice exceeds every input here and the smallest forces the most stops, so
        // the answer must not depend on where the reading pauses.
        for (std::size_t slice : {std::size_t(1), std::size_t(7), std::size_t(50), std::size_t(1) << 20}) {
            std::istringstream in(bytes);
            stlio::UnitGuess guess(in);
            // Counts the calls that ask to be continued. The unit is read only after readOn has
            // answered false.
            int turns = 0;
            while (guess.readOn(slice)) ++turns;
            EXPECT_EQ(guess.unit(), expected) << slice << " " << bytes.substr(0, 20);
            // rfind with position 0 tests for a prefix. A text that reads well must take more than
            // one turn at the smallest slice, which shows that the work really is split up.
            if (slice == 1 && result == 0 && bytes.rfind("solid", 0) == 0) {
                EXPECT_GT(turns, 1);
            }
        }
    }
}

TEST(ThreeMFText, CoordinatesAndAttributeValuesAreWrittenPlainly) {
    test::CommaDecimalLocale comma;
    // Whole numbers carry no point, fractions no trailing zeros, and 1e-6 is spelt out instead of
    // being written with an exponent. The comma locale set above must not reach the text either.
    const std::pair<float, const char*> numbers[] = {
        {12.5f, "12.5"}, {10, "10"}, {0, "0"}, {1e-6f, "0.000001"}, {-3.25f, "-3.25"}, {100, "100"}};
    for (auto const& [value, text] : numbers) EXPECT_EQ(formatCoordinate(value), text) << value;
    // All five special characters of XML occur once or more. The ampersands that the replacements
    // bring in must not be escaped a second time.
    EXPECT_EQ(XmlWriter::escape(R"(a "b" & <c> 'd')"), "a &quot;b&quot; &amp; &lt;c&gt; &apos;d&apos;");
    // A file that cannot be opened is reported by the constructor itself, so no writer exists
    // without its file.
    EXPECT_THROW(XmlWriter("/no/such/folder/x.xml"), std::runtime_error);
}

}  // namespace
}  // namespace zp
