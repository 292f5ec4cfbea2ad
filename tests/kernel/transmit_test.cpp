// Transmit and receive: bodies with names, colours and identities survive files
// and memory blobs; bytes of any other kind are refused and create nothing.
#include "tests/kernel/kernelfixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

using namespace kerneltest;

namespace {

class TransmitTest : public KernelTest {
protected:
    void SetUp() override {
        KernelTest::SetUp();
        int owners[] = {pkx::cls::curve, pkx::cls::edge}, fields[] = {pkx::field::ints};
        pkx::AttdefRecord rec;
        rec.name = "GEOMETRY_ZEPHAN_ID1";
        rec.n_owner_types = 2;
        rec.owner_types = owners;
        rec.n_fields = 1;
        rec.field_types = fields;
        ASSERT_EQ(PK_ATTDEF_create(&rec, &zephan), 0);
        dir = std::filesystem::temp_directory_path() / ("mk-xmt-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        KernelTest::TearDown();
    }

    static int attach(int owner, int def) {
        int attrib = 0;
        EXPECT_EQ(PK_ATTRIB_create_empty(owner, def, &attrib), 0);
        return attrib;
    }

    // A named, coloured block with one coloured face and an edge carrying an identity.
    int decoratedBody() {
        int body = box(0.1, 0.08, 0.05);
        EXPECT_EQ(PK_ATTRIB_set_string(attach(body, attdef("SDL/TYSA_NAME")), 0, "Bracket été"), 0);
        double rgb[3] = {0.1, 0.2, 0.3}, faceRgb[3] = {1, 0, 0};
        EXPECT_EQ(PKX_ATTRIB_set_reals(attach(body, attdef("SDL/TYSA_COLOUR_2")), 0, 3, rgb), 0);
        EXPECT_EQ(PKX_ATTRIB_set_reals(attach(faces(body)[4], attdef("SDL/TYSA_COLOUR")), 0, 3, faceRgb), 0);
        int id[3] = {2, 41, 7};
        EXPECT_EQ(PKX_ATTRIB_set_ints(attach(edges(body)[5], zephan), 0, 3, id), 0);
        return body;
    }

    static double volume(int body) {
        double v = 0;
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 1.0, nullptr, &v, nullptr, nullptr, nullptr, nullptr), 0);
        return v;
    }

    static std::vector<double> reals(int owner, int def) {
        int attrib = 0;
        EXPECT_EQ(PK_ENTITY_ask_first_attrib(owner, def, &attrib), 0);
        if (!attrib) return {};
        int n = 0;
        double* values = nullptr;
        EXPECT_EQ(PKX_ATTRIB_ask_reals(attrib, 0, &n, &values), 0);
        std::vector<double> out(values, values + n);
        PK_MEMORY_free(values);
        return out;
    }

    void expectSameAsDecorated(int copy, double originalVolume) {
        EXPECT_NEAR(volume(copy), originalVolume, originalVolume * 1e-9);
        ASSERT_EQ(faces(copy).size(), 6u);
        int attrib = 0;
        ASSERT_EQ(PK_ENTITY_ask_first_attrib(copy, attdef("SDL/TYSA_NAME"), &attrib), 0);
        char* name = nullptr;
        ASSERT_EQ(PK_ATTRIB_ask_string(attrib, 0, &name), 0);
        EXPECT_STREQ(name, "Bracket été");
        PK_MEMORY_free(name);
        EXPECT_EQ(reals(copy, attdef("SDL/TYSA_COLOUR_2")), (std::vector<double>{0.1, 0.2, 0.3}));
        EXPECT_EQ(reals(faces(copy)[4], attdef("SDL/TYSA_COLOUR")), (std::vector<double>{1, 0, 0}));
        ASSERT_EQ(PK_ENTITY_ask_first_attrib(edges(copy)[5], zephan, &attrib), 0);
        int n = 0;
        int* id = nullptr;
        ASSERT_EQ(PKX_ATTRIB_ask_ints(attrib, 0, &n, &id), 0);
        EXPECT_EQ(std::vector<int>(id, id + n), (std::vector<int>{2, 41, 7}));
        PK_MEMORY_free(id);
    }

    std::vector<int> receiveBlob(const std::string& bytes, int* code) {
        pkx::MemoryBlock block;
        block.bytes = bytes.data();
        block.n_bytes = int64_t(bytes.size());
        int n = 0;
        int* parts = nullptr;
        *code = PK_PART_receive_b(&block, nullptr, &n, &parts);
        std::vector<int> out(parts, parts + n);
        PK_MEMORY_free(parts);
        return out;
    }

    // A 60 x 40 x 5 mm plate with 15 blind holes.
    static int holedPlate() {
        const double corner[3] = {0, 0, 0}, size[3] = {0.06, 0.04, 0.005};
        std::vector<double> holes;
        for (int i = 1; i <= 5; ++i)
            for (int j = 1; j <= 3; ++j) holes.insert(holes.end(), {0.01 * i, 0.01 * j, 0.002});
        int plate = 0;
        EXPECT_EQ(PKX_BODY_create_plate(corner, size, int(holes.size() / 3), holes.data(), &plate), 0);
        return plate;
    }

    std::string transmitBlob(int body) {
        pkx::MemoryBlock* blocks = nullptr;
        EXPECT_EQ(PK_PART_transmit_b(1, &body, nullptr, &blocks), 0);
        std::string bytes;
        for (auto* b = blocks; b; b = b->next) bytes.append(b->bytes, size_t(b->n_bytes));
        PK_MEMORY_block_f(&blocks);
        EXPECT_EQ(blocks, nullptr);
        return bytes;
    }

    int zephan = 0;
    std::filesystem::path dir;
};

TEST_F(TransmitTest, BlobRoundTripKeepsGeometryAndAttributes) {
    int body = decoratedBody();
    double v = volume(body);
    std::string bytes = transmitBlob(body);
    ASSERT_EQ(PK_ENTITY_delete(1, &body), 0);
    int code = -1;
    auto parts = receiveBlob(bytes, &code);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_GT(parts[0], body);
    expectSameAsDecorated(parts[0], v);
}

TEST_F(TransmitTest, AnEmptyListIsAValidStreamWithNoParts) {
    pkx::MemoryBlock* blocks = nullptr;
    ASSERT_EQ(PK_PART_transmit_b(0, nullptr, nullptr, &blocks), 0);
    int n = -1;
    int* parts = nullptr;
    ASSERT_EQ(PK_PART_receive_b(blocks, nullptr, &n, &parts), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(parts, nullptr);
    PK_MEMORY_block_f(&blocks);
}

TEST_F(TransmitTest, LargeStreamsSpanSeveralBlocks) {
    std::vector<int> many;
    for (int i = 0; i < 100; ++i) many.push_back(box(0.01, 0.01, 0.01, 0.02 * i));
    pkx::MemoryBlock* blocks = nullptr;
    ASSERT_EQ(PK_PART_transmit_b(int(many.size()), many.data(), nullptr, &blocks), 0);
    int count = 0;
    for (auto* b = blocks; b; b = b->next) ++count;
    EXPECT_GT(count, 1);
    int n = 0;
    int* parts = nullptr;
    ASSERT_EQ(PK_PART_receive_b(blocks, nullptr, &n, &parts), 0);
    EXPECT_EQ(n, 100);
    PK_MEMORY_free(parts);
    PK_MEMORY_block_f(&blocks);
}

TEST_F(TransmitTest, FileRoundTripsTextAndBinary) {
    int body = decoratedBody();
    int other = box(0.01, 0.01, 0.01, 1.0);
    double v = volume(body);
    for (int format : {pkx::token::transmit_text, pkx::token::transmit_binary}) {
        std::string path = (dir / (format == pkx::token::transmit_text ? "a.x_t" : "a.x_b")).string();
        pkx::TransmitOptions to;
        to.format = format;
        int both[] = {body, other};
        ASSERT_EQ(PK_PART_transmit(2, both, path.c_str(), &to), 0);
        pkx::ReceiveOptions ro;
        ro.format = format;
        int n = 0;
        int* parts = nullptr;
        ASSERT_EQ(PK_PART_receive(path.c_str(), &ro, &n, &parts), 0);
        ASSERT_EQ(n, 2);
        expectSameAsDecorated(parts[0], v);
        EXPECT_NEAR(volume(parts[1]), 1e-6, 1e-15);
        PK_MEMORY_free(parts);
    }
}

TEST_F(TransmitTest, ForeignDamagedAndTruncatedBytesAreRefused) {
    int body = decoratedBody();
    std::string good = transmitBlob(body);
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x20;
    // Binary header: "MKXB", then the version.
    std::string laterVersion = good, versionZero = good;
    const uint32_t four = 4, zero = 0;
    std::memcpy(laterVersion.data() + 4, &four, 4);
    std::memcpy(versionZero.data() + 4, &zero, 4);
    // A text stream begins "MKXT <version>\n".
    pkx::TransmitOptions asText;
    asText.format = pkx::token::transmit_text;
    pkx::MemoryBlock* blocks = nullptr;
    ASSERT_EQ(PK_PART_transmit_b(1, &body, &asText, &blocks), 0);
    std::string laterText(blocks->bytes, size_t(blocks->n_bytes));
    PK_MEMORY_block_f(&blocks);
    ASSERT_EQ(laterText.substr(0, 7), "MKXT 3\n");
    int code = -1;
    EXPECT_EQ(receiveBlob(laterText, &code).size(), 1u);
    EXPECT_EQ(code, 0);
    laterText[5] = '4';
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"garbage", "this is not a kernel stream at all"},
        {"truncated", good.substr(0, good.size() - 7)},
        {"header only", good.substr(0, 28)},
        {"one byte flipped", flipped},
        {"foreign text", "**ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz*****\n**PART1;\n"},
        {"a later version", laterVersion},
        {"version zero", versionZero},
        {"a later text version", laterText},
    };
    auto before = bodies();
    for (const Case& c : cases) {
        int code = 0;
        auto parts = receiveBlob(c.bytes, &code);
        EXPECT_EQ(code, pkx::err::not_transmit) << c.what;
        EXPECT_TRUE(parts.empty()) << c.what;
        EXPECT_EQ(bodies(), before) << c.what;
    }
    // A file of another kind, and a file that does not exist.
    std::string foreign = (dir / "foreign.x_t").string();
    std::ofstream(foreign) << "ISO-10303-21;\nHEADER;\nENDSEC;\n";
    int n = 0;
    int* parts = nullptr;
    EXPECT_EQ(PK_PART_receive(foreign.c_str(), nullptr, &n, &parts), pkx::err::not_transmit);
    EXPECT_EQ(PK_PART_receive((dir / "missing.x_b").c_str(), nullptr, &n, &parts), pkx::err::file_failure);
    EXPECT_EQ(bodies(), before);
}

// Streams of the first version, whose checksum ran byte by byte, still load; a byte
// flipped in one is refused as in a current stream.
TEST_F(TransmitTest, StreamsOfTheFirstVersionStillLoad) {
    auto bytewise = [](std::string_view bytes) {
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : bytes) {
            h ^= c;
            h *= 1099511628211ull;
        }
        return h;
    };
    int body = decoratedBody();
    const double v = volume(body);
    const std::string current = transmitBlob(body);
    // Binary header: "MKXB", version, unit, length, checksum, then the payload.
    constexpr size_t kHeader = 28;
    ASSERT_GT(current.size(), kHeader);
    std::string first = current;
    const uint32_t one = 1;
    std::memcpy(first.data() + 4, &one, 4);
    const uint64_t sum = bytewise(std::string_view(current).substr(kHeader));
    std::memcpy(first.data() + 20, &sum, 8);
    int code = -1;
    auto parts = receiveBlob(first, &code);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(parts.size(), 1u);
    expectSameAsDecorated(parts[0], v);

    std::string flipped = first;
    flipped[kHeader + (flipped.size() - kHeader) / 2] ^= 0x20;
    auto before = bodies();
    EXPECT_TRUE(receiveBlob(flipped, &code).empty());
    EXPECT_EQ(code, pkx::err::not_transmit);
    EXPECT_EQ(bodies(), before);
}

TEST_F(TransmitTest, UnwritablePathLeavesNoFileAndDeadPartsWriteNothing) {
    int body = box(0.1, 0.1, 0.1);
    std::string path = (dir / "missing-folder" / "a.x_b").string();
    EXPECT_EQ(PK_PART_transmit(1, &body, path.c_str(), nullptr), pkx::err::file_failure);
    std::string written = (dir / "b.x_b").string();
    int dead = body + 100000;
    EXPECT_EQ(PK_PART_transmit(1, &dead, written.c_str(), nullptr), pkx::err::not_a_tag);
    EXPECT_FALSE(std::filesystem::exists(written));
}

}  // namespace

std::string readFixture(const char* name) {
    std::ifstream in(std::string(MORVEL_KERNEL_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Blobs of the decorated block kept from the second version, whose shape carries the
// curves of its edges on planes, and from the third, which leaves them out: stored
// projects hold such blobs, so they must keep loading. Writing the same body again
// gives the third version's bytes (a body received from the second may differ in
// OCCT's per-shape flags, so only the current version is compared).
TEST_F(TransmitTest, StoredBlobsOfEarlierVersionsLoad) {
    const std::string second = readFixture("decorated-block-v2.x_b"), third = readFixture("decorated-block-v3.x_b");
    int body = decoratedBody();
    const double v = volume(body);
    // Compared as a whole: a byte dump of two blobs says nothing a reader can use.
    EXPECT_TRUE(transmitBlob(body) == third);
    EXPECT_LT(third.size(), second.size());
    for (const std::string* stored : {&second, &third}) {
        SCOPED_TRACE(stored == &second ? "second version" : "third version");
        int code = -1;
        auto parts = receiveBlob(*stored, &code);
        ASSERT_EQ(code, 0);
        ASSERT_EQ(parts.size(), 1u);
        expectSameAsDecorated(parts[0], v);
        EXPECT_EQ(edges(parts[0]).size(), 12u);
    }
}

// A current blob leaves the plane curves out and the received body gets them made
// again from its planes: a holed plate comes back with its faces and volume, is
// written again byte for byte, leaves its original as it was, and a subtract from
// the copy gives what the same subtract from the original gives.
TEST_F(TransmitTest, APlateReceivedFromACurrentBlobModelsAsTheOriginal) {
    const int plate = holedPlate();
    ASSERT_NE(plate, 0);
    const std::string blob = transmitBlob(plate);
    int code = -1;
    auto parts = receiveBlob(blob, &code);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(parts.size(), 1u);
    const int copy = parts[0];
    EXPECT_EQ(faces(copy).size(), faces(plate).size());
    EXPECT_NEAR(volume(copy), volume(plate), volume(plate) * 1e-9);
    EXPECT_TRUE(transmitBlob(copy) == blob);
    EXPECT_TRUE(transmitBlob(plate) == blob);

    // The notch crosses a hole and a side of the plate.
    pkx::BooleanOptions cut;
    cut.function = pkx::token::boolean_subtract;
    for (int target : {plate, copy}) {
        const double notchCorner[3] = {0.005, 0.005, -0.001}, notchSize[3] = {0.01, 0.01, 0.01};
        int notch = 0;
        ASSERT_EQ(PKX_BODY_create_box(notchCorner, notchSize, &notch), 0);
        pkx::BooleanResults results;
        ASSERT_EQ(PK_BODY_boolean_2(target, 1, &notch, &cut, nullptr, &results), 0);
        EXPECT_EQ(results.n_bodies, 1);
        PK_boolean_r_f(&results);
    }
    EXPECT_EQ(faces(copy).size(), faces(plate).size());
    EXPECT_NEAR(volume(copy), volume(plate), volume(plate) * 1e-9);
    EXPECT_LT(volume(plate), 0.06 * 0.04 * 0.005);
}

namespace {

// A holed plate with attributes spread over its body, faces, edges and vertices, two
// on one edge: the owners are written by their place in the shape, which the tables
// from tags to places must keep however they are held.
class StoredPlateTest : public TransmitTest {
protected:
    struct Owned {
        const char* what;
        int index;  // into the kind's list; -1 for the body
    };

    // In the order the edges first meet them.
    static std::vector<int> vertices(int body) {
        std::vector<int> out;
        for (int edge : edges(body)) {
            int ends[2] = {0, 0};
            EXPECT_EQ(PK_EDGE_ask_vertices(edge, ends), 0);
            for (int v : ends)
                if (v && std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
        }
        return out;
    }

    static int owner(int body, Owned o) {
        if (o.index < 0) return body;
        const std::string what = o.what;
        const auto all = what == "face" ? faces(body) : what == "edge" ? edges(body) : vertices(body);
        return all.at(size_t(o.index));
    }

    static std::string nameOf(int owner) {
        int attrib = 0;
        EXPECT_EQ(PK_ENTITY_ask_first_attrib(owner, attdef("SDL/TYSA_NAME"), &attrib), 0);
        if (!attrib) return {};
        char* name = nullptr;
        EXPECT_EQ(PK_ATTRIB_ask_string(attrib, 0, &name), 0);
        std::string out = name ? name : "";
        PK_MEMORY_free(name);
        return out;
    }

    static constexpr Owned kNamed[] = {{"body", -1}, {"face", 3}, {"face", 17}, {"edge", 7}, {"edge", 40}, {"vertex", 2}, {"vertex", 5}};

    int attributedPlate() {
        const int plate = holedPlate();
        for (const Owned& o : kNamed) {
            const std::string name = std::string(o.what) + " " + std::to_string(o.index);
            EXPECT_EQ(PK_ATTRIB_set_string(attach(owner(plate, o), attdef("SDL/TYSA_NAME")), 0, name.c_str()), 0);
        }
        double rgb[3] = {0.5, 0.25, 0.125};
        EXPECT_EQ(PKX_ATTRIB_set_reals(attach(faces(plate)[17], attdef("SDL/TYSA_COLOUR")), 0, 3, rgb), 0);
        int id[3] = {3, 14, 15};
        EXPECT_EQ(PKX_ATTRIB_set_ints(attach(edges(plate)[7], zephan), 0, 3, id), 0);
        return plate;
    }

    void expectSameAsPlate(int copy, int original) {
        EXPECT_NEAR(volume(copy), volume(original), volume(original) * 1e-9);
        EXPECT_EQ(faces(copy).size(), faces(original).size());
        EXPECT_EQ(edges(copy).size(), edges(original).size());
        EXPECT_EQ(vertices(copy).size(), vertices(original).size());
        for (const Owned& o : kNamed)
            EXPECT_EQ(nameOf(owner(copy, o)), std::string(o.what) + " " + std::to_string(o.index)) << o.what << o.index;
        EXPECT_EQ(reals(faces(copy)[17], attdef("SDL/TYSA_COLOUR")), (std::vector<double>{0.5, 0.25, 0.125}));
        int attrib = 0;
        ASSERT_EQ(PK_ENTITY_ask_first_attrib(edges(copy)[7], zephan, &attrib), 0);
        int n = 0;
        int* id = nullptr;
        ASSERT_EQ(PKX_ATTRIB_ask_ints(attrib, 0, &n, &id), 0);
        EXPECT_EQ(std::vector<int>(id, id + n), (std::vector<int>{3, 14, 15}));
        PK_MEMORY_free(id);
        // Nothing else came along.
        int count = 0;
        for (int f : faces(copy)) count += !nameOf(f).empty();
        EXPECT_EQ(count, 2);
    }
};

// The stored blob of the plate loads with every attribute on the same owner, and the
// same plate written today gives the stored bytes.
TEST_F(StoredPlateTest, AStoredBlobOfAnAttributedPlateLoadsAndIsWrittenAlike) {
    const std::string stored = readFixture("attributed-plate-v3.x_b");
    const int plate = attributedPlate();
    EXPECT_TRUE(transmitBlob(plate) == stored);
    int code = -1;
    auto parts = receiveBlob(stored, &code);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(parts.size(), 1u);
    expectSameAsPlate(parts[0], plate);
    EXPECT_TRUE(transmitBlob(parts[0]) == stored);
}

}  // namespace
