// The session object: start and restart, going to marks with body change lists,
// the failure log line, and bodies stored through the program's frustrum.
#include "engine/engine.h"
#include "engine/parasolid/parasolid.h"
#include "engine/parasolid/parasolidlog.h"
#include "kernel/pk.h"
#include "tests/support/debuglog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zp {
namespace {

using Tags = std::vector<int32_t>;

// All tests share the one session of Engine::shared(), so a restart on both sides keeps bodies,
// marks and the last error of one test out of the next.
class ParasolidTest : public ::testing::Test {
protected:
    void SetUp() override { session().restart(); }
    void TearDown() override { session().restart(); }
    static Parasolid& session() { return Engine::shared().parasolid; }
    // The size is the edge length in metres. The result is checked with EXPECT because gtest's
    // ASSERT macros only work in functions that return void.
    static int box(double size = 0.1) {
        double corner[3] = {0, 0, 0}, sides[3] = {size, size, size};
        int body = 0;
        EXPECT_EQ(PKX_BODY_create_box(corner, sides, &body), 0);
        return body;
    }
};

TEST_F(ParasolidTest, StartFindsPartitionAndDefinitionsAgainAfterRestart) {
    Parasolid& p = session();
    int firstBody = box();
    int32_t firstPartition = p.partition;
    EXPECT_NE(p.partition, 0);
    // The five definitions are looked up on start; the attribute code creates its attributes from
    // these tags, so a zero here would break it later.
    for (int32_t def : {p.colourAttdef, p.colour2Attdef, p.zephanIdAttdef, p.nameAttdef, p.uniqueNameAttdef})
        EXPECT_NE(def, 0);
    p.restart();
    // The new partition gets a higher tag than the old one, so tags go on counting across a
    // restart. If they began again, the old body's tag could name a new entity and the check below
    // would prove nothing.
    EXPECT_GT(p.partition, firstPartition);
    EXPECT_NE(p.zephanIdAttdef, 0);
    // Starts as true, so a call that leaves the flag unwritten fails the test.
    bool alive = true;
    PK_ENTITY_is(firstBody, &alive);
    EXPECT_FALSE(alive);
    EXPECT_GT(box(), firstBody);
    EXPECT_FALSE(p.containsFacetGeometry());
}

TEST_F(ParasolidTest, StoppingAStoppedSessionPrintsTheCode) {
    session().stop();
    // The capture begins after the first stop, so the exact comparison sees only what the second
    // stop prints.
    zp::test::CapturedDiagnostics diagnostics("engine,kernel");
    session().stop();
    EXPECT_EQ(diagnostics.text(),
              "PK_SESSION_stop error : " + std::to_string(pkx::err::session_not_started) + "\n");
    // Started by hand, because the test has left the session stopped.
    session().start();
    EXPECT_NE(session().partition, 0);
}

TEST_F(ParasolidTest, GoingToMarksReportsBodyChanges) {
    Parasolid& p = session();
    int a = p.makePmark();
    ASSERT_NE(a, 0);
    // The session already stands at this mark, so there is nothing to report.
    auto same = p.gotoPmark(a);
    EXPECT_TRUE(same->deletedBodies.empty() && same->createdBodies.empty() && same->modifiedBodies.empty());

    // An "extrusion" that makes one body.
    int made = box();
    // Only the creation of the box lies between marks a and b, so going back to a must delete it
    // and going on to b must bring it back under the same tag.
    int b = p.makePmark();
    auto back = p.gotoPmark(a);
    EXPECT_EQ(back->deletedBodies, Tags{made});
    EXPECT_TRUE(back->createdBodies.empty());
    EXPECT_TRUE(back->modifiedBodies.empty());
    auto forward = p.gotoPmark(b);
    EXPECT_EQ(forward->createdBodies, Tags{made});
    // A body that returns is listed as created and as modified. Code that walks both lists meets
    // the same tag twice.
    EXPECT_EQ(forward->modifiedBodies, Tags{made});
    EXPECT_TRUE(forward->deletedBodies.empty());

    // A change of A that consumes B, rolled back and forward again.
    int consumed = box(0.05);
    // Taken after the second box exists, so that the step from c to d holds only the attribute and
    // the deletion.
    int c = p.makePmark();
    int attrib = 0;
    // A new attribute is enough to count as a change of the body; its geometry stays as it was.
    ASSERT_EQ(PK_ATTRIB_create_empty(made, p.colour2Attdef, &attrib), 0);
    ASSERT_EQ(PK_ENTITY_delete(1, &consumed), 0);
    int d = p.makePmark();
    p.gotoPmark(c);
    auto redo = p.gotoPmark(d);
    EXPECT_EQ(redo->deletedBodies, Tags{consumed});
    EXPECT_EQ(redo->modifiedBodies, Tags{made});
    EXPECT_TRUE(redo->createdBodies.empty());

    // A mark that is gone with its session: empty lists, nothing moves.
    p.restart();
    int fresh = box();
    auto none = p.gotoPmark(d);
    EXPECT_TRUE(none->deletedBodies.empty() && none->createdBodies.empty());
    // Starts as false here, the other way round from the restart test, because this body is
    // expected to live.
    bool alive = false;
    PK_ENTITY_is(fresh, &alive);
    EXPECT_TRUE(alive);
}

TEST_F(ParasolidTest, LogLineForAFreshSessionAndAfterAFailure) {
    EXPECT_EQ(parasolid::lastErrorText(), "no-error");
    zp::test::CapturedDiagnostics diagnostics("engine,kernel");
    // Only the file name reaches the line; the folders before it are dropped.
    parasolid::logError("/some/folder/parasolid.cpp", 42);
    EXPECT_EQ(diagnostics.text(), "parasolid.cpp:42 - no-error\n");

    int entityClass = 0;
    // Zero is no entity, so the call fails with code 22 and becomes the last error, which the next
    // log line describes.
    ASSERT_EQ(PK_ENTITY_ask_class(0, &entityClass), 22);
    zp::test::CapturedDiagnostics laterDiagnostics("engine,kernel");
    parasolid::logError("tools/extrude.cpp", 7);
    EXPECT_EQ(laterDiagnostics.text(),
              "extrude.cpp:7 - PK_ENTITY_ask_class -> mk_err_not_a_tag:22  [ argument 'entity': argnum '1' ] MILD\n");
}

TEST_F(ParasolidTest, TextFileThroughTheFrustrumCarriesTheHeaderAndReadsBack) {
    namespace fs = std::filesystem;
    // The process id keeps test runs that go on at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("morvel-xmt-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    int body = box();
    double volume = 0;
    ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &body, 1, nullptr, &volume, nullptr, nullptr, nullptr, nullptr), 0);
    for (int format : {pkx::token::transmit_text, pkx::token::transmit_binary}) {
        std::string path = (dir / (format == pkx::token::transmit_text ? "part.x_t" : "part.x_b")).string();
        pkx::TransmitOptions out;
        out.format = format;
        ASSERT_EQ(PK_PART_transmit(1, &body, path.c_str(), &out), 0);
        // Opened as binary for both formats, since the three header lines are expected as plain
        // text even in the binary file.
        std::ifstream in(path, std::ios::binary);
        std::string first, second, third;
        std::getline(in, first);
        std::getline(in, second);
        std::getline(in, third);
        EXPECT_EQ(first, "**ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz**************************");
        EXPECT_EQ(second.substr(0, 12), "**PARASOLID ");
        EXPECT_EQ(third, "**PART1;");
        pkx::ReceiveOptions options;
        options.format = format;
        int n = 0;
        int* parts = nullptr;
        ASSERT_EQ(PK_PART_receive(path.c_str(), &options, &n, &parts), 0);
        ASSERT_EQ(n, 1);
        double back = 0;
        ASSERT_EQ(PK_TOPOL_eval_mass_props(1, parts, 1, nullptr, &back, nullptr, nullptr, nullptr, nullptr), 0);
        // The tolerance is relative: the box holds 0.001 cubic metres, so the volumes may differ
        // by 1e-12.
        EXPECT_NEAR(back, volume, volume * 1e-9);
        PK_MEMORY_free(parts);
    }
    // A file of another kind through the real frustrum: no header, refused.
    std::string foreign = (dir / "foreign.x_t").string();
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the kernel reads it.
    std::ofstream(foreign) << "ISO-10303-21;\nHEADER;\n";
    int n = 0;
    int* parts = nullptr;
    EXPECT_NE(PK_PART_receive(foreign.c_str(), nullptr, &n, &parts), 0);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace zp
