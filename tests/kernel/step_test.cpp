/*
 * Shapes are written to STEP files in a temporary folder and read back, and what arrives is
 * compared with what was sent: volumes, names, colours, placements and shared parts. The later
 * tests feed the reader damaged, foreign and too deeply nested bytes and expect a refusal that
 * leaves the session's bodies as they were. The translator's options are static, so they are reset
 * and set again before a call to Write or Read, and the message handler of that same api object is
 * silenced first. Several tests capture standard output around these calls, which is why that
 * silencing matters.
 */
#include "kernel/pkexchange.h"
#include "kernel/psstep.h"
#include "kernel/stepnesting.h"
#include "tests/kernel/kernelfixture.h"
#include "tests/support/commadecimallocale.h"
#include "tests/support/tempfolder.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <Interface_Static.hxx>
#include <STEPControl_Writer.hxx>

#include <cmath>
#include <fstream>
#include <string>

using kerneltest::KernelTest;
using zp::test::fileBytes;
using zp::test::TempFolder;

namespace {

// Swallows the message it is given. One function serves for the four callbacks because they share
// a signature.
void quiet(const char*) {}

class StepTest : public KernelTest {
protected:
    // Has to run on the same api object that then writes or reads, and before it does, because the
    // callbacks are registered on the handler that object hands out.
    static void silence(PsStepApi& api) {
        MessageHandler* h = api.GetMessageHandler(true);
        h->RegisterErrorCallback(quiet);
        h->RegisterWarningCallback(quiet);
        h->RegisterInfoCallback(quiet);
        h->RegisterDebugCallback(quiet);
    }
    // Returns the code of Write, which the tests take as success when it is 0. The reset comes
    // before the two options are set; the other way round it would wipe them.
    int write(std::vector<int> const& parts, std::string const& path) {
        PsStepApi api;
        PSSTEP_OPTION::ResetOptions();
        PSSTEP_OPTION::PSSTEP_SetWriteAP242(true);
        PSSTEP_OPTION::PSSTEP_SetPsToStepAttribTransfOpt(true);
        silence(api);
        return api.Write(int(parts.size()), parts.data(), SPAIFile(path.c_str()));
    }
    // Returns the tags of the parts read, and the result code through `code` when the caller wants
    // it. Tests of good files leave `code` out and judge by the parts alone.
    std::vector<int> read(std::string const& path, int* code = nullptr) {
        PsStepApi api;
        PSSTEP_OPTION::ResetOptions();
        PSSTEP_OPTION::PSSTEP_SetStepToPsAttribTransfOpt(true);
        silence(api);
        int n = 0;
        int* parts = nullptr;
        const int result = api.Read(SPAIFile(path.c_str()), &n, &parts);
        if (code) *code = result;
        // The tags are copied before the kernel's array is freed. If a refused read leaves n at 0
        // and parts null, the range is empty and so is the vector.
        std::vector<int> out(parts, parts + n);
        PK_MEMORY_free(parts);
        return out;
    }
    // Gives the amount from the mass properties, in cubic metres for a solid: a box of 0.01 by
    // 0.02 by 0.03 gives 6e-6. A failed call is recorded, but the test goes on with the returned
    // number.
    static double volume(int body) {
        double amount = 0, mass = 0, cofg[3], periphery = 0;
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 0.99, nullptr, &amount, &mass, cofg, nullptr, &periphery), 0);
        return amount;
    }
    // ASSERT_EQ leaves only this helper, not the calling test, so a failure here is recorded and
    // the test carries on with an entity that may have no name.
    static void name(int entity, const char* text) {
        int attrib = 0;
        ASSERT_EQ(PK_ATTRIB_create_empty(entity, attdef("SDL/TYSA_NAME"), &attrib), 0);
        ASSERT_EQ(PK_ATTRIB_set_string(attrib, 0, text), 0);
    }
    // Returns an empty string both for an entity without the attribute and for one whose text is
    // empty, so a lost name shows up as a plain mismatch.
    static std::string nameOf(int entity) {
        int attrib = 0;
        if (PK_ENTITY_ask_first_attrib(entity, attdef("SDL/TYSA_NAME"), &attrib) != 0 || attrib == 0) return {};
        char* text = nullptr;
        EXPECT_EQ(PK_ATTRIB_ask_string(attrib, 0, &text), 0);
        std::string out = text ? text : "";
        PK_MEMORY_free(text);
        return out;
    }
    // Returns an empty vector when the body has no such attribute, so callers check the size
    // before they index into it.
    static std::vector<double> colourOf(int body) {
        int attrib = 0;
        if (PK_ENTITY_ask_first_attrib(body, attdef("SDL/TYSA_COLOUR_2"), &attrib) != 0 || attrib == 0) return {};
        int n = 0;
        double* values = nullptr;
        EXPECT_EQ(PKX_ATTRIB_ask_reals(attrib, 0, &n, &values), 0);
        std::vector<double> out(values, values + n);
        PK_MEMORY_free(values);
        return out;
    }
    // A shift of 0.2 along y, a different axis and length from the 0.1 along x used beside it, so
    // that swapped placements would be noticed.
    static int shift2() {
        int t = 0;
        const double by[3] = {0, 0.2, 0};
        EXPECT_EQ(PK_TRANSF_create_translation(by, &t), 0);
        return t;
    }
    static int classOf(int entity) {
        int c = 0;
        EXPECT_EQ(PK_ENTITY_ask_class(entity, &c), 0);
        return c;
    }

    TempFolder folder;
};

TEST_F(StepTest, BodiesRoundTripInAP242WithNamesColoursAndVolumes) {
    // Lives to the end of the test, so both writing and reading run under it. STEP separates list
    // items with commas, so a decimal comma would change what a coordinate list says.
    zp::test::CommaDecimalLocale comma;  // the user interface's locale on Linux
    const int bracket = box(0.01, 0.02, 0.03);
    // The bytes c3 a9 are UTF-8 for an accented e. The t between them is not a hexadecimal digit,
    // so it ends the first escape.
    name(bracket, "Bracket \xc3\xa9t\xc3\xa9");
    int colour = 0;
    // The body's colour and the face's colour below are held under different attribute
    // definitions, so each is looked up by its own name after reading.
    ASSERT_EQ(PK_ATTRIB_create_empty(bracket, attdef("SDL/TYSA_COLOUR_2"), &colour), 0);
    const double rgb[3] = {0.25, 0.5, 0.75};
    ASSERT_EQ(PKX_ATTRIB_set_reals(colour, 0, 3, rgb), 0);
    // Which face is taken makes no difference: the check at the end only counts how many faces
    // carry a colour.
    const int top = faces(bracket).back();
    int faceColour = 0;
    ASSERT_EQ(PK_ATTRIB_create_empty(top, attdef("SDL/TYSA_COLOUR"), &faceColour), 0);
    const double red[3] = {1, 0, 0};
    ASSERT_EQ(PKX_ATTRIB_set_reals(faceColour, 0, 3, red), 0);
    const int plain = box(0.005, 0.005, 0.005, 0.1);
    const std::string path = (folder.path / "two bodies.step").string();
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(write({bracket, plain}, path), 0);
    const std::string text = fileBytes(path);
    EXPECT_NE(text.find("AP242"), std::string::npos) << "the schema line names AP242";
    EXPECT_NE(text.find("SI_UNIT(.MILLI.,.METRE.)"), std::string::npos);
    // The 0.01 m side is 10 in millimetres: the point belongs to the number and the comma after it
    // starts the next coordinate.
    EXPECT_NE(text.find("CARTESIAN_POINT('',(10.,"), std::string::npos) << "numbers with a point";

    const auto parts = read(path);
    // The capture began before the write, so this covers both directions of the translation.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "the translator prints nothing";
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(classOf(parts[0]), pkx::cls::body);
    EXPECT_EQ(nameOf(parts[0]), "Bracket \xc3\xa9t\xc3\xa9");
    EXPECT_NEAR(volume(parts[0]), 6e-6, 1e-12);
    const auto read_colour = colourOf(parts[0]);
    ASSERT_EQ(read_colour.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(read_colour[size_t(i)], rgb[i], 1e-6);
    // The second body is a cube of 5 mm a side: 0.005 cubed is 1.25e-7.
    EXPECT_NEAR(volume(parts[1]), 1.25e-7, 1e-13);
    // Counts the faces with a colour attribute of their own. If the body's colour were handed down
    // to its faces, the count would be 6 instead of 1.
    int coloured = 0;
    for (int face : faces(parts[0])) {
        int attrib = 0;
        ASSERT_EQ(PK_ENTITY_ask_first_attrib(face, attdef("SDL/TYSA_COLOUR"), &attrib), 0);
        coloured += attrib != 0;
    }
    EXPECT_EQ(coloured, 1) << "one face keeps its own colour";
}

TEST_F(StepTest, AssembliesComeBackWithSharedPartsNamedInstancesAndPlacements) {
    const int pin = box(0.01, 0.01, 0.01);
    name(pin, "Pin");
    int assembly = 0, shift = 0;
    ASSERT_EQ(PKX_ASSEMBLY_create_empty(&assembly), 0);
    const double by[3] = {0.1, 0, 0};
    ASSERT_EQ(PK_TRANSF_create_translation(by, &shift), 0);
    int a = 0, b = 0;
    ASSERT_EQ(PKX_INSTANCE_create(assembly, pin, shift2(), &a), 0);
    ASSERT_EQ(PKX_INSTANCE_create(assembly, pin, shift, &b), 0);
    name(a, "pin-A");
    name(b, "pin-B");
    const std::string path = (folder.path / "assembly.stp").string();
    // Only the assembly is passed; the pin has to reach the file through the two instances that
    // refer to it.
    ASSERT_EQ(write({assembly}, path), 0);

    const auto parts = read(path);
    ASSERT_EQ(parts.size(), 1u);
    ASSERT_EQ(classOf(parts[0]), pkx::cls::assembly);
    const auto instances = list(PK_ASSEMBLY_ask_instances, parts[0]);
    ASSERT_EQ(instances.size(), 2u);
    // The checks below take the instances in the order they were created, so pin-A must come back
    // first.
    pkx::InstanceSf first, second;
    ASSERT_EQ(PK_INSTANCE_ask(instances[0], &first), 0);
    ASSERT_EQ(PK_INSTANCE_ask(instances[1], &second), 0);
    // A reader that made a copy of the pin for each instance would give two different parts here.
    EXPECT_EQ(first.part, second.part) << "one part shared by both instances";
    EXPECT_EQ(nameOf(instances[0]), "pin-A");
    EXPECT_EQ(nameOf(instances[1]), "pin-B");
    pkx::TransfSf m;
    ASSERT_EQ(PKX_TRANSF_ask(first.transf, &m), 0);
    // The shift sits in the fourth column of the matrix, so row 1 holds y and row 0 holds x.
    EXPECT_NEAR(m.matrix[1][3], 0.2, 1e-12);
    ASSERT_EQ(PKX_TRANSF_ask(second.transf, &m), 0);
    EXPECT_NEAR(m.matrix[0][3], 0.1, 1e-12);
    // The same sharing seen from the part's side: it lists the two instances that refer to it.
    EXPECT_EQ(list(PK_PART_ask_ref_instances, first.part).size(), 2u);
}

TEST_F(StepTest, LengthsArriveInMetresWhateverTheFileUnit) {
    // A 10-inch cube written by the library itself in inches.
    const std::string path = (folder.path / "inch.step").string();
    {
        // The writer is made before the unit is set because its constructor sets up the STEP
        // parameters that Interface_Static then looks up by name.
        STEPControl_Writer writer;
        Interface_Static::SetCVal("write.step.unit", "INCH");
        writer.Transfer(BRepPrimAPI_MakeBox(10, 10, 10).Shape(), STEPControl_AsIs);
        ASSERT_EQ(writer.Write(path.c_str()), IFSelect_RetDone);
        // Interface_Static is shared by the whole process, so the unit is put back; otherwise
        // later writes could come out in inches.
        Interface_Static::SetCVal("write.step.unit", "MM");
    }
    // Confirms that the file really is in inches, without which the volume below would prove
    // nothing about units.
    EXPECT_NE(fileBytes(path).find("INCH"), std::string::npos);
    const auto parts = read(path);
    ASSERT_EQ(parts.size(), 1u);
    // Ten inches are 0.254 m, and cubed that is about 0.01639. Taking the 10 as millimetres would
    // give 1e-6, far outside the tolerance.
    EXPECT_NEAR(volume(parts[0]), std::pow(0.254, 3), 1e-9);
}

TEST_F(StepTest, BrokenFilesAreRefusedWithoutCreatingAnything) {
    const int body = box(0.01, 0.01, 0.01);
    const std::string good = (folder.path / "good.step").string();
    ASSERT_EQ(write({body}, good), 0);
    const std::string text = fileBytes(good);
    // Taken after the good file is written, so the list holds the source body; comparing whole
    // lists catches a body lost as well as one added.
    const auto before = bodies();

    // The third text stops halfway. The last one stops right after the five characters of "DATA;",
    // leaving a whole header and a data section that is opened but has nothing in it.
    std::vector<std::string> broken{"", "not a step file at all", text.substr(0, text.size() / 2),
                                    text.substr(0, text.find("DATA;") + 5)};
    std::string flipped = text;
    // Changes every seventh byte from the D of "DATA;" onwards and leaves the header alone. The
    // mask is not zero, so each byte touched really differs: D, 0x44, becomes 0x1e.
    for (size_t i = flipped.find("DATA;"); i < flipped.size(); i += 7) flipped[i] = char(flipped[i] ^ 0x5a);
    broken.push_back(flipped);
    ::testing::internal::CaptureStdout();
    for (size_t i = 0; i < broken.size(); ++i) {
        const std::string path = (folder.path / ("broken" + std::to_string(i) + ".step")).string();
        // Binary mode keeps the bytes as they are, and the unnamed stream closes at the end of
        // this statement, so the file is complete before it is read.
        std::ofstream(path, std::ios::binary) << broken[i];
        int code = 0;
        const auto parts = read(path, &code);
        EXPECT_NE(code, 0) << "case " << i;
        EXPECT_TRUE(parts.empty()) << "case " << i;
        EXPECT_EQ(bodies(), before) << "case " << i;
    }
    int code = 0;
    read((folder.path / "missing.step").string(), &code);
    EXPECT_NE(code, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // An empty path is turned down by the constructor itself, before an api object is involved.
    EXPECT_THROW(SPAIFile(""), std::invalid_argument);
}

// The reader says why it refused a file; a file that holds entities it could not read
// is refused, not read in part, while a loosely written header changes nothing.
TEST_F(StepTest, ABrokenFileIsRefusedWithItsReasonAndALooseHeaderIsNot) {
    const int body = box(0.01, 0.02, 0.03);
    const std::string good = (folder.path / "good.step").string();
    ASSERT_EQ(write({body}, good), 0);
    const std::string text = fileBytes(good);
    // Works on a copy, so `text` stays intact for the other cases, and changes only the first
    // match. It uses EXPECT because ASSERT cannot be used in a function that returns a value.
    auto replaced = [&](std::string const& from, std::string const& to) {
        std::string bytes = text;
        const size_t at = bytes.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? bytes : bytes.replace(at, from.size(), to);
    };
    // One byte: the last point of the file no longer names its type.
    std::string oneByte = text;
    const size_t point = oneByte.rfind("= CARTESIAN_POINT");
    ASSERT_NE(point, std::string::npos);
    // The byte after the equals sign is a space. Turned into z, it makes the type name
    // zCARTESIAN_POINT while the file keeps its length.
    oneByte[point + 1] = 'z';
    const size_t fileName = text.find("FILE_NAME(");
    ASSERT_NE(fileName, std::string::npos);
    // Closes FILE_NAME after a single argument and hands its original arguments to a header item
    // of an unknown name, so one edit makes two irregularities.
    const std::string looseHeader = replaced("FILE_NAME(", "FILE_NAME('x');\nUNKNOWN_HEADER_ITEM(");

    std::string binary(4096, '\0');
    // The bytes follow from the index alone, so each run sees the same ones: index 0 gives 0x00
    // and index 1 gives 0xbb.
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = char((i * 2654435761u) >> 13);

    using Problem = PSSTEP_ReadProblem;
    struct Case {
        const char* what;
        std::string bytes;
        Problem problem;
        int unread;
    };
    // Only the one-byte change expects an unread entity; the other refused files are recognised as
    // a whole. The case without a shape keeps its header and has a properly closed but empty data
    // section.
    const Case cases[] = {
        {"one byte changed", oneByte, Problem::damaged, 1},
        {"cut short", text.substr(0, text.size() * 2 / 3), Problem::empty_or_cut_short, 0},
        {"empty", "", Problem::empty_or_cut_short, 0},
        {"blank", "  \n\n", Problem::empty_or_cut_short, 0},
        {"another kind of file", "solid cube\nfacet normal 0 0 1\n", Problem::not_step, 0},
        {"its header and then binary bytes", text.substr(0, text.find("DATA;")) + binary, Problem::not_step, 0},
        {"binary bytes just after its first line", text.substr(0, text.find('\n') + 1) + binary, Problem::not_step, 0},
        {"binary bytes and then its end", text.substr(0, text.find("DATA;")) + binary + "\nEND-ISO-10303-21;\n",
         Problem::not_step, 0},
        {"no shape in it", replaced(text.substr(text.find("DATA;")), "DATA;\nENDSEC;\nEND-ISO-10303-21;\n"),
         Problem::nothing_inside, 0},
        {"a loose header", looseHeader, Problem::none, 0},
        {"blank lines after its end", text + "\n\n   \n", Problem::none, 0},
        {"intact", text, Problem::none, 0},
    };
    const auto before = bodies();
    ::testing::internal::CaptureStdout();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (folder.path / "case.step").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        // Read is called directly here instead of through the fixture's read, because the report
        // belongs to the api object, which that helper drops on return.
        PsStepApi api;
        PSSTEP_OPTION::ResetOptions();
        silence(api);
        int n = 0;
        int* parts = nullptr;
        const int code = api.Read(SPAIFile(path.c_str()), &n, &parts);
        const std::vector<int> read(parts, parts + n);
        PK_MEMORY_free(parts);
        EXPECT_EQ(api.ReadReport().problem, c.problem);
        EXPECT_EQ(api.ReadReport().unreadEntities, c.unread);
        if (c.problem != Problem::none) {
            EXPECT_NE(code, 0);
            EXPECT_EQ(bodies(), before) << "nothing is made of a refused file";
            continue;
        }
        ASSERT_EQ(code, 0);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_NEAR(volume(read[0]), 6e-6, 1e-12);
        // Brings the session back to the `before` list, so a refused case that follows a good one
        // can still be compared with it.
        EXPECT_EQ(PK_ENTITY_delete(1, &read[0]), 0);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// An entity nested deeper than any model nests would take the reader's recursion past
// the stack of the thread it reads on: such a file is refused for its nesting before it
// is parsed, and one nested right up to the limit is still read and refused as damaged
// for the entity it cannot make sense of.
TEST_F(StepTest, AnEntityNestedTooDeepIsRefusedBeforeItIsParsed) {
    const int body = box(0.01, 0.02, 0.03);
    const std::string good = (folder.path / "good.step").string();
    ASSERT_EQ(write({body}, good), 0);
    const std::string text = fileBytes(good);
    const size_t data = text.find("DATA;\n");
    ASSERT_NE(data, std::string::npos);
    // A point in an unused entity whose parameters sit inside `levels` parentheses.
    auto nested = [&](int levels) {
        // The point's own parenthesis counts as one level, so 3 levels give
        // CARTESIAN_POINT('(((',((0.,0.,0.))). The parentheses in the string and in the comment
        // put before it must not count: at the limit they would tip the file over.
        const std::string point = "#999999=CARTESIAN_POINT('(((',"  + std::string(size_t(levels - 1), '(') +
                                  "0.,0.,0." + std::string(size_t(levels - 1), ')') + ");\n";
        // The 6 is the length of "DATA;" with its line end, so the entity becomes the first in the
        // data section.
        return text.substr(0, data + 6) + "/* ((((( */\n" + point + text.substr(data + 6);
    };
    using Problem = PSSTEP_ReadProblem;
    struct Case {
        int levels;
        Problem problem;
        int unread;  // entities the reader counted: none when it never saw the file
    };
    // The first two cases stand on either side of the limit, which is taken from the header so
    // that the test follows it. The last is far beyond it.
    const Case cases[] = {{stepnesting::kDeepest, Problem::damaged, 1},
                          {stepnesting::kDeepest + 1, Problem::nested_too_deep, 0},
                          {200000, Problem::nested_too_deep, 0}};
    const auto before = bodies();
    ::testing::internal::CaptureStdout();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.levels);
        const std::string path = (folder.path / "nested.step").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << nested(c.levels);
        PsStepApi api;
        PSSTEP_OPTION::ResetOptions();
        silence(api);
        int n = 0;
        int* parts = nullptr;
        // All three files are refused, so the code alone cannot tell them apart; the problem and
        // the unread count show whether the file was parsed.
        EXPECT_NE(api.Read(SPAIFile(path.c_str()), &n, &parts), 0);
        PK_MEMORY_free(parts);
        EXPECT_EQ(api.ReadReport().problem, c.problem);
        EXPECT_EQ(api.ReadReport().unreadEntities, c.unread);
        EXPECT_EQ(bodies(), before);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

}  // namespace
