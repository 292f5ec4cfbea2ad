// Colours, identities and names kept in kernel attributes.
#include "engine/engine.h"
#include "engine/parasolid/parasolidattributes.h"
#include "engine/parasolid/parasolidnames.h"
#include "kernel/pk.h"
#include "tests/support/debuglog.h"

#include <gtest/gtest.h>

namespace zp {
namespace {

// Works on the shared session, restarted around each test, so that no attribute outlives the test
// that made it.
class AttributesTest : public ::testing::Test {
protected:
    void SetUp() override { p().restart(); }
    void TearDown() override { p().restart(); }
    static Parasolid& p() { return Engine::shared().parasolid; }
    static int box() {
        double corner[3] = {0, 0, 0}, sides[3] = {0.1, 0.1, 0.1};
        int body = 0;
        EXPECT_EQ(PKX_BODY_create_box(corner, sides, &body), 0);
        return body;
    }
    // Takes one of the kernel's list questions, such as the faces or edges of a body, copies the
    // returned array and frees it, so callers never hold kernel memory.
    static std::vector<int> tagsOf(int (*ask)(int, int*, int**), int body) {
        int n = 0;
        int* tags = nullptr;
        EXPECT_EQ(ask(body, &n, &tags), 0);
        std::vector<int> out(tags, tags + n);
        PK_MEMORY_free(tags);
        return out;
    }
    // The return code is not read: an attribute tag still at zero after the call means there is
    // none.
    static bool hasAttribute(int owner, int attdef) {
        int attrib = 0;
        PK_ENTITY_ask_first_attrib(owner, attdef, &attrib);
        return attrib != 0;
    }
};

TEST_F(AttributesTest, BodyColourReplacesFaceColours) {
    int body = box();
    // A body without a colour attribute reads as this configured default.
    float3 fallback = Engine::shared().configuration.bodyDefaultColor.xyz();
    EXPECT_EQ(parasolid::getBodyColorAttributes(body), fallback);
    int face = tagsOf(PK_BODY_ask_faces, body)[1];
    int faceColour = 0;
    // Gives one face a colour attribute of its own, to see that colouring the body removes it.
    ASSERT_EQ(PK_ATTRIB_create_empty(face, p().colourAttdef, &faceColour), 0);

    parasolid::setBodyColorAttributes(body, float3{1, 0, 0});
    // The second call must write into the attribute that the first one made. Were it to add
    // another, the deletion below would count two.
    parasolid::setBodyColorAttributes(body, float3{0, 0.5f, 1});
    EXPECT_EQ(parasolid::getBodyColorAttributes(body), (float3{0, 0.5f, 1}));
    int deleted = 0;
    // This also leaves the body without a colour, so the two-value attribute made further down is
    // the only one that can be read.
    ASSERT_EQ(PK_ENTITY_delete_attribs(body, p().colour2Attdef, &deleted), 0);
    EXPECT_EQ(deleted, 1) << "one colour attribute, holding the second colour";
    EXPECT_FALSE(hasAttribute(face, p().colourAttdef));

    // A colour that does not hold exactly three values reads as the default.
    int odd = 0;
    ASSERT_EQ(PK_ATTRIB_create_empty(body, p().colour2Attdef, &odd), 0);
    double two[2] = {1, 1};
    ASSERT_EQ(PKX_ATTRIB_set_reals(odd, 0, 2, two), 0);
    EXPECT_EQ(parasolid::getBodyColorAttributes(body), fallback);
}

TEST_F(AttributesTest, IdentityOnceGivenStays) {
    int body = box();
    int edge = tagsOf(PK_BODY_ask_edges, body)[3];
    EXPECT_TRUE(parasolid::getEntityZephanId(edge).isZero());
    parasolid::setEntityZephanId(edge, ZephanId(ZephanId::Type::SketchGeometry, 12, 3));
    zp::test::CapturedDiagnostics diagnostics("engine,kernel");
    // The edge already has an identity, so this one is dropped and 12, 3 stays.
    parasolid::setEntityZephanId(edge, ZephanId(ZephanId::Type::Edge, 99, 99));
    diagnostics.text();
    EXPECT_EQ(parasolid::getEntityZephanId(edge), ZephanId(ZephanId::Type::SketchGeometry, 12, 3));

    // A body is not an owner the definition allows: logged, with the class line.
    zp::test::CapturedDiagnostics laterDiagnostics("engine,kernel");
    // The refusal leaves no half-made identity behind: the body still reads as zero afterwards.
    parasolid::setEntityZephanId(body, ZephanId(ZephanId::Type::Body, 1, 0));
    std::string printed = laterDiagnostics.text();
    EXPECT_NE(printed.find("CLASS 5006 edgeTag " + std::to_string(body)), std::string::npos);
    EXPECT_TRUE(parasolid::getEntityZephanId(body).isZero());
}

TEST_F(AttributesTest, IdentitiesGivenTogetherKeepTheRulesOfOneAtATime) {
    int body = box();
    // The edges are told apart only by their place in this list, so it is asked once and kept.
    const auto edges = tagsOf(PK_BODY_ask_edges, body);
    const ZephanId old(ZephanId::Type::SketchGeometry, 12, 3), a(ZephanId::Type::SketchCurveOnSheetEdge, 7, 1),
        b(ZephanId::Type::SketchCurveOnSheetEdge, 7, 2);
    parasolid::setEntityZephanId(edges[0], old);
    zp::test::CapturedDiagnostics diagnostics("engine,kernel");
    // Already named, new, listed twice (the first stays), and new again.
    parasolid::setEntityZephanIds({{edges[0], a}, {edges[1], a}, {edges[1], b}, {edges[2], b}});
    diagnostics.text();
    EXPECT_EQ(parasolid::getEntityZephanId(edges[0]), old);
    // Listed with a and then with b in the same call: the check for an existing identity has to
    // cover entries given earlier in the list, not just those from before the call.
    EXPECT_EQ(parasolid::getEntityZephanId(edges[1]), a);
    EXPECT_EQ(parasolid::getEntityZephanId(edges[2]), b);

    // An owner the kernel refuses costs only its own identity.
    zp::test::CapturedDiagnostics laterDiagnostics("engine,kernel");
    // The refused body stands in the middle, so the edge before it shows that nothing is undone
    // and the edge after it shows that the work goes on.
    parasolid::setEntityZephanIds({{edges[3], a}, {body, b}, {edges[4], b}});
    laterDiagnostics.text();
    EXPECT_EQ(parasolid::getEntityZephanId(edges[3]), a);
    EXPECT_TRUE(parasolid::getEntityZephanId(body).isZero());
    EXPECT_EQ(parasolid::getEntityZephanId(edges[4]), b);
}

TEST_F(AttributesTest, FacetQuestionIsFalseForClassicBodiesAndNonEntities) {
    int body = box();
    EXPECT_FALSE(parasolid::hasFacetGeometry(body));
    zp::test::CapturedDiagnostics diagnostics("engine,kernel");
    // A tag that belongs to no entity gives a plain false, and the empty text below shows that the
    // question logs nothing for it.
    EXPECT_FALSE(parasolid::hasFacetGeometry(987654));
    EXPECT_EQ(diagnostics.text(), "");
}

TEST_F(AttributesTest, NamesFromEitherAttribute) {
    int body = box();
    EXPECT_EQ(parasolid::entityName(body), "");
    int uname = 0;
    ASSERT_EQ(PK_ATTRIB_create_empty(body, p().uniqueNameAttdef, &uname), 0);
    // The attribute holds UTF-16 and entityName gives UTF-8. The last character takes two UTF-16
    // units, so the conversion must join surrogate pairs.
    ASSERT_EQ(PKX_ATTRIB_set_ustring(uname, 0, u"Bügel 🔩"), 0);
    EXPECT_EQ(parasolid::entityName(body), "Bügel 🔩");
    int name = 0;
    // An attribute that exists but is empty must not hide the unique name.
    ASSERT_EQ(PK_ATTRIB_create_empty(body, p().nameAttdef, &name), 0);  // empty text
    EXPECT_EQ(parasolid::entityName(body), "Bügel 🔩");
    // Once the name attribute holds text it wins over the unique name, which is still there.
    parasolid::setEntityName(body, "Bracket");
    parasolid::setEntityName(body, "Bracket 2");
    EXPECT_EQ(parasolid::entityName(body), "Bracket 2");
    int deleted = 0;
    // One deletion means that both calls above filled the empty attribute made by hand and added
    // none.
    ASSERT_EQ(PK_ENTITY_delete_attribs(body, p().nameAttdef, &deleted), 0);
    EXPECT_EQ(deleted, 1) << "the first name attribute was reused";
    parasolid::setEntityName(body, "Again");
    // Both kinds of name must go: if only the name attribute were deleted, the unique name would
    // show again.
    parasolid::deleteEntityNames(body);
    EXPECT_EQ(parasolid::entityName(body), "");
}

TEST_F(AttributesTest, DeadAndZeroTagsAreLoggedAndChangeNothing) {
    int body = box();
    int dead = body;
    ASSERT_EQ(PK_ENTITY_delete(1, &dead), 0);
    // Two ways to be no entity: the null tag, and the tag of a body that has been deleted.
    for (int tag : {0, dead}) {
        zp::test::CapturedDiagnostics diagnostics("engine,kernel");
        parasolid::setBodyColorAttributes(tag, float3{1, 1, 1});
        parasolid::setEntityName(tag, "ghost");
        parasolid::setEntityZephanId(tag, ZephanId(1, 2, 3));
        std::string out = diagnostics.text();
        // One match is enough, so this says that the code was logged at least once, not that each
        // of the three setters logged it.
        EXPECT_NE(out.find("mk_err_not_a_tag:22"), std::string::npos) << out;
        // The getters give their empty values for such tags, the same as for an entity that has
        // nothing set.
        EXPECT_EQ(parasolid::entityName(tag), "");
        EXPECT_TRUE(parasolid::getEntityZephanId(tag).isZero());
    }
}

TEST_F(AttributesTest, DiagnosticsPrintTheirLines) {
    int body = box();
    zp::test::CapturedDiagnostics diagnostics("engine,kernel");
    parasolid::dumpEntity(0);
    parasolid::dumpEntity(body);
    // No kernel call made by the test itself fails, so the error printed here is one that the
    // dumps left behind.
    parasolid::logErrorWithEntities();
    auto attdefs = parasolid::dumpBodyAttributes(body, true);
    std::string out = diagnostics.text();
    EXPECT_NE(out.find("Parameter passed  is not a tag: 0\n"), std::string::npos);
    // A box has one loop on each of its six faces, hence six of both.
    EXPECT_NE(out.find("CLASS 5006\nBODY_type PK_BODY_type_solid_c\nBody tag: " + std::to_string(body) +
                       " loops number: 6 faces number: 6\n"),
              std::string::npos);
    EXPECT_NE(out.find("Parasolid error mk_err_not_a_tag Mild error*\n"), std::string::npos);
    EXPECT_NE(out.find("DISJOINT : false\n"), std::string::npos);
    // A fresh box carries no attributes, so the dump returns no definitions.
    EXPECT_TRUE(attdefs.empty());
}

// With the kernel's diagnostics off, describing an entity asks the kernel nothing: the
// last error stays the one a call before it left.
TEST_F(AttributesTest, DescriptionWithDiagnosticsOffAsksNothing) {
    const int body = box();
    for (int tag : {0, body}) {
        // Only the engine's log is switched on; the kernel's stays off, which is the case under
        // test.
        zp::test::DebugLog quiet("engine");
        int type = 0;
        // Fails on purpose, to leave a last error with a known function name that the dump must
        // not replace.
        ASSERT_NE(PK_BODY_ask_type(0, &type), 0);
        parasolid::dumpEntity(tag);
        pkx::ErrorRecord error;
        ASSERT_EQ(PK_ERROR_ask_last(&error), 0);
        EXPECT_STREQ(error.function, "PK_BODY_ask_type") << tag;
    }
}

}  // namespace
}  // namespace zp
