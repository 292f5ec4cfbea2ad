// Attribute definitions and attributes: fields, owners, copies and roll-back.
#include "tests/kernel/kernelfixture.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace kerneltest;

namespace {

// Adds the two steps that the tests repeat: putting an attribute on an entity and reading a name
// back. Both helpers return a value, so they check with EXPECT; the ASSERT macros work only in
// functions returning void.
class AttributesTest : public KernelTest {
protected:
    // The new attribute's fields are still empty; the caller fills them through the returned tag.
    static int attach(int owner, const char* def) {
        int attrib = 0;
        EXPECT_EQ(PK_ATTRIB_create_empty(owner, attdef(def), &attrib), 0);
        return attrib;
    }
    // Reads only the first name attribute. An owner without one gives an empty string, which
    // namesOf below uses to skip unnamed entities.
    static std::string name(int owner) {
        int attrib = 0;
        EXPECT_EQ(PK_ENTITY_ask_first_attrib(owner, attdef("SDL/TYSA_NAME"), &attrib), 0);
        if (!attrib) return {};
        char* text = nullptr;
        EXPECT_EQ(PK_ATTRIB_ask_string(attrib, 0, &text), 0);
        // Copied before the kernel's buffer is released on the next line.
        std::string out = text;
        PK_MEMORY_free(text);
        return out;
    }
};

TEST_F(AttributesTest, FieldsRoundTripAndWrongFieldsAreRefused) {
    int body = box(0.1, 0.1, 0.1);
    int colour = attach(body, "SDL/TYSA_COLOUR_2");
    double rgb[3] = {0.25, 0.5, 1.0};
    ASSERT_EQ(PKX_ATTRIB_set_reals(colour, 0, 3, rgb), 0);
    int n = 0;
    double* back = nullptr;
    // The kernel allocates the array and the caller must release it with PK_MEMORY_free, as with
    // the other ask functions here that return arrays or text.
    ASSERT_EQ(PKX_ATTRIB_ask_reals(colour, 0, &n, &back), 0);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(back[2], 1.0);
    PK_MEMORY_free(back);
    // Field 0 holds reals, so a string is refused; the next call has the right type of value but
    // names a field that is refused.
    EXPECT_EQ(PK_ATTRIB_set_string(colour, 0, "red"), pkx::err::bad_field);
    EXPECT_EQ(PKX_ATTRIB_set_reals(colour, 1, 3, rgb), pkx::err::bad_field);

    int uname = attach(body, "SDL/TYSA_UNAME");
    // The ü lies outside ASCII, so this would fail if the text were narrowed on the way.
    ASSERT_EQ(PKX_ATTRIB_set_ustring(uname, 0, u"Bügel"), 0);
    char16_t* u = nullptr;
    ASSERT_EQ(PK_ATTRIB_ask_ustring(uname, 0, &u), 0);
    EXPECT_EQ(std::u16string(u), u"Bügel");
    PK_MEMORY_free(u);

    int owner = 0;
    ASSERT_EQ(PKX_ATTRIB_ask_owner(uname, &owner), 0);
    EXPECT_EQ(owner, body);

    // Here the kernel fills the record, which is then released with PKX_ATTDEF_record_f. The tests
    // below fill a record themselves with pointers to local arrays, and must not release it that
    // way.
    pkx::AttdefRecord rec;
    ASSERT_EQ(PK_ATTDEF_ask_2(attdef("SDL/TYSA_COLOUR"), &rec), 0);
    EXPECT_STREQ(rec.name, "SDL/TYSA_COLOUR");
    EXPECT_EQ(rec.n_owner_types, 3);
    EXPECT_EQ(rec.n_fields, 1);
    EXPECT_EQ(rec.field_types[0], pkx::field::reals);
    PKX_ATTDEF_record_f(&rec);
}

TEST_F(AttributesTest, DefinitionsAreUniqueAndOwnerClassesChecked) {
    int owners[] = {pkx::cls::curve, pkx::cls::edge}, fields[] = {pkx::field::ints};
    pkx::AttdefRecord rec;
    rec.name = "GEOMETRY_ZEPHAN_ID1";
    rec.n_owner_types = 2;
    rec.owner_types = owners;
    rec.n_fields = 1;
    rec.field_types = fields;
    int def = 0, again = 0;
    ASSERT_EQ(PK_ATTDEF_create(&rec, &def), 0);
    // A second definition of the same name is an error; the existing tag has to be looked up by
    // name, as the next line does.
    EXPECT_EQ(PK_ATTDEF_create(&rec, &again), pkx::err::attdef_exists);
    EXPECT_EQ(attdef("GEOMETRY_ZEPHAN_ID1"), def);
    // Looking up an unknown name gives 0 rather than a failure.
    EXPECT_EQ(attdef("no such definition"), 0);

    int body = sheet();
    int edge = edges(body)[0], face = faces(body)[0];
    int attrib = 0;
    ASSERT_EQ(PK_ATTRIB_create_empty(edge, def, &attrib), 0);
    int id[3] = {2, 17, 4};
    ASSERT_EQ(PKX_ATTRIB_set_ints(attrib, 0, 3, id), 0);
    // Only curves and edges are listed as owners, so the face and the body are refused although
    // both are live entities.
    EXPECT_EQ(PK_ATTRIB_create_empty(face, def, &attrib), pkx::err::owner_not_allowed);
    EXPECT_EQ(PK_ATTRIB_create_empty(body, def, &attrib), pkx::err::owner_not_allowed);

    int n = 0;
    int* defs = nullptr;
    // The attribute sits on an edge, yet its definition is reported for the whole body. The two
    // refused attempts add nothing to the list.
    ASSERT_EQ(PK_PART_ask_all_attdefs(body, &n, &defs), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(defs[0], def);
    PK_MEMORY_free(defs);
}

TEST_F(AttributesTest, IntegersOnManyOwnersAreMadeTogetherOrNotAtAll) {
    int owners[] = {pkx::cls::edge}, fields[] = {pkx::field::ints};
    pkx::AttdefRecord rec;
    rec.name = "IDS";
    rec.n_owner_types = 1;
    rec.owner_types = owners;
    rec.n_fields = 1;
    rec.field_types = fields;
    int def = 0;
    ASSERT_EQ(PK_ATTDEF_create(&rec, &def), 0);
    const int first = box(0.1, 0.1, 0.1), second = box(0.1, 0.1, 0.1, 1.0);
    // Edges of two bodies, in mixed order: each owner gets its own pair of values.
    const int edge[3] = {edges(first)[2], edges(second)[0], edges(first)[5]};
    // Two values per owner, laid end to end: owner i gets values[2 * i] and values[2 * i + 1], so
    // edge[1] gets 2 and 20.
    const int values[6] = {1, 10, 2, 20, 3, 30};
    int made[3] = {0, 0, 0};
    ASSERT_EQ(PKX_ATTRIB_create_ints(3, edge, def, 2, values, made), 0);
    for (int i = 0; i < 3; ++i) {
        int attrib = 0, owner = 0, n = 0;
        int* back = nullptr;
        ASSERT_EQ(PK_ENTITY_ask_first_attrib(edge[i], def, &attrib), 0);
        // The made tags come back in the order of the owners passed in, not grouped by body.
        EXPECT_EQ(attrib, made[i]);
        ASSERT_EQ(PKX_ATTRIB_ask_owner(attrib, &owner), 0);
        EXPECT_EQ(owner, edge[i]);
        ASSERT_EQ(PKX_ATTRIB_ask_ints(attrib, 0, &n, &back), 0);
        ASSERT_EQ(n, 2);
        EXPECT_EQ(back[0], values[2 * i]);
        EXPECT_EQ(back[1], values[2 * i + 1]);
        PK_MEMORY_free(back);
    }

    // A refused owner anywhere in the list leaves every other owner bare.
    const int fresh = edges(second)[4];
    // The valid edge comes first in both lists. A function that created attributes as it went
    // along would leave one on it before meeting the body, which is of the wrong class, or the
    // number that is no tag.
    const int bad[2][2] = {{fresh, first}, {fresh, 987654321}};
    const int expected[2] = {pkx::err::owner_not_allowed, pkx::err::not_a_tag};
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(PKX_ATTRIB_create_ints(2, bad[c], def, 2, values, made), expected[c]);
        int attrib = 0;
        ASSERT_EQ(PK_ENTITY_ask_first_attrib(fresh, def, &attrib), 0);
        EXPECT_EQ(attrib, 0);
    }
    // The definition's first field must hold integers.
    EXPECT_EQ(PKX_ATTRIB_create_ints(1, &fresh, attdef("SDL/TYSA_COLOUR"), 2, values, made), pkx::err::bad_field);
}

TEST_F(AttributesTest, AttributesRollBackWithTheirOwnerAndDeleteByDefinition) {
    int body = box(0.1, 0.1, 0.1);
    // The body exists before this mark and the attributes come after it, so going back removes the
    // attributes alone.
    int a = mark();
    int face = faces(body)[2];
    int faceColour = attach(face, "SDL/TYSA_COLOUR");
    attach(body, "SDL/TYSA_NAME");
    // One owner can carry several attributes of the same definition, and deleting by definition
    // removes both and counts 2.
    attach(body, "SDL/TYSA_NAME");
    int b = mark();

    go(a);
    // Starts as true so that the first check passes only if the call really writes false.
    bool alive = true;
    PK_ENTITY_is(faceColour, &alive);
    EXPECT_FALSE(alive);
    // Going forward again brings the attribute back under the same tag, so a tag held from before
    // the roll-back is usable again.
    go(b);
    PK_ENTITY_is(faceColour, &alive);
    EXPECT_TRUE(alive);

    int deleted = 0;
    ASSERT_EQ(PK_ENTITY_delete_attribs(body, attdef("SDL/TYSA_NAME"), &deleted), 0);
    EXPECT_EQ(deleted, 2);
    // Deleting where nothing is left succeeds with a count of 0.
    ASSERT_EQ(PK_ENTITY_delete_attribs(body, attdef("SDL/TYSA_NAME"), &deleted), 0);
    EXPECT_EQ(deleted, 0);
}

TEST_F(AttributesTest, CopyCarriesAttributesToNewTags) {
    int body = box(0.1, 0.2, 0.3);
    int named = attach(body, "SDL/TYSA_NAME");
    ASSERT_EQ(PK_ATTRIB_set_string(named, 0, "Bracket"), 0);
    int face = faces(body)[3];
    attach(face, "SDL/TYSA_COLOUR");

    int copy = 0;
    ASSERT_EQ(PK_ENTITY_copy(body, &copy), 0);
    EXPECT_NE(copy, body);
    EXPECT_EQ(name(copy), "Bracket");
    auto copyFaces = faces(copy);
    ASSERT_EQ(copyFaces.size(), 6u);
    int attrib = 0;
    // Relies on the copy listing its faces in the same order as the original, so index 3 is the
    // counterpart of the coloured face.
    ASSERT_EQ(PK_ENTITY_ask_first_attrib(copyFaces[3], attdef("SDL/TYSA_COLOUR"), &attrib), 0);
    EXPECT_NE(attrib, 0);
    // Independent: renaming the copy leaves the original.
    int copyName = 0;
    PK_ENTITY_ask_first_attrib(copy, attdef("SDL/TYSA_NAME"), &copyName);
    ASSERT_EQ(PK_ATTRIB_set_string(copyName, 0, "Copy"), 0);
    EXPECT_EQ(name(body), "Bracket");
    EXPECT_EQ(name(copy), "Copy");
}

// Every owner the layer accepts keeps its attributes through copy, move, boolean and
// transmit; the geometry of an edge is no owner of its own and is refused at creation.
TEST_F(AttributesTest, AttributesOnEveryOwnerTravelOrAreRefused) {
    int owners[] = {pkx::cls::curve, pkx::cls::edge}, fields[] = {pkx::field::ints};
    pkx::AttdefRecord rec;
    rec.name = "GEOMETRY_ZEPHAN_ID1";
    rec.n_owner_types = 2;
    rec.owner_types = owners;
    rec.n_fields = 1;
    rec.field_types = fields;
    int zephan = 0;
    ASSERT_EQ(PK_ATTDEF_create(&rec, &zephan), 0);

    const int body = box(0.01, 0.01, 0.01);
    const int edge = edges(body)[0];
    int curve = 0, attrib = 0;
    // Curves are among the allowed owner classes, so the refusal below comes from this curve
    // belonging to an edge and not from the definition.
    ASSERT_EQ(PK_EDGE_ask_curve(edge, &curve), 0);
    // Comparing this count before and after shows that the refused creation left no entity behind.
    int entities = 0;
    ASSERT_EQ(PKX_PARTITION_ask_n_entities(partition, &entities), 0);
    EXPECT_EQ(PK_ATTRIB_create_empty(curve, zephan, &attrib), pkx::err::owner_not_allowed);
    EXPECT_EQ(attrib, 0);
    int now = 0;
    ASSERT_EQ(PKX_PARTITION_ask_n_entities(partition, &now), 0);
    EXPECT_EQ(now, entities);

    // Names on the body, a face, an edge and a vertex of a block whose far corner is notched.
    const int face = faces(body)[0];
    int vertices = 0;
    int* faceVertices = nullptr;
    ASSERT_EQ(PK_FACE_ask_vertices(face, &vertices, &faceVertices), 0);
    const int vertex = faceVertices[0];
    PK_MEMORY_free(faceVertices);
    const std::pair<int, const char*> named[] = {{body, "body"}, {face, "face"}, {edge, "edge"}, {vertex, "vertex"}};
    for (auto [owner, text] : named) ASSERT_EQ(PK_ATTRIB_set_string(attach(owner, "SDL/TYSA_NAME"), 0, text), 0);
    // Collects the body, its faces and their edges and vertices. Neighbouring faces share edges
    // and vertices, so duplicate tags are removed before the names are read; a name found twice
    // then means two separate entities carry it. The names are sorted because tag order differs
    // between bodies.
    auto namesOf = [&](int of) {
        std::vector<int> all{of};
        for (int f : faces(of)) {
            all.push_back(f);
            for (int e : list(PK_FACE_ask_edges, f)) all.push_back(e);
            for (int v : list(PK_FACE_ask_vertices, f)) all.push_back(v);
        }
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        std::vector<std::string> found;
        for (int entity : all)
            if (std::string text = name(entity); !text.empty()) found.push_back(text);
        std::sort(found.begin(), found.end());
        return found;
    };
    // In alphabetical order, to match the sorted result of namesOf.
    const std::vector<std::string> every{"body", "edge", "face", "vertex"};
    EXPECT_EQ(namesOf(body), every);

    int copy = 0;
    ASSERT_EQ(PK_ENTITY_copy(body, &copy), 0);
    EXPECT_EQ(namesOf(copy), every) << "copy";

    const double by[3] = {0.05, 0, 0};
    int transf = 0;
    ASSERT_EQ(PK_TRANSF_create_translation(by, &transf), 0);
    pkx::BodyTransformOptions moveOptions;
    // Moves the copy only; the original stays in place for the notch below.
    ASSERT_EQ(PK_BODY_transform_2(copy, transf, 1e-8, &moveOptions), 0);
    EXPECT_EQ(namesOf(copy), every) << "move";

    pkx::MemoryBlock* blocks = nullptr;
    ASSERT_EQ(PK_PART_transmit_b(1, &copy, nullptr, &blocks), 0);
    int n = 0;
    int* received = nullptr;
    // Receiving makes a new body with its own tags, so names found on it must have come through
    // the transmitted data. The block is released only after it has been read.
    ASSERT_EQ(PK_PART_receive_b(blocks, nullptr, &n, &received), 0);
    PK_MEMORY_block_f(&blocks);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(namesOf(received[0]), every) << "transmit";
    PK_MEMORY_free(received);

    // The notch takes the far corner's vertex; what survives keeps its name.
    const int notch = box(0.004, 0.004, 0.004, 0.008);
    pkx::BooleanOptions cut;
    cut.function = pkx::token::boolean_subtract;
    pkx::BooleanResults results;
    ASSERT_EQ(PK_BODY_boolean_2(body, 1, &notch, &cut, nullptr, &results), 0);
    PK_boolean_r_f(&results);
    const std::vector<std::string> after = namesOf(body);
    // A count of exactly 1 means that the name was neither lost nor passed on to a new face or
    // edge of the notch. "vertex" is not checked, since the named vertex may be the one cut away.
    for (const char* text : {"body", "edge", "face"})
        EXPECT_EQ(std::count(after.begin(), after.end(), text), 1) << text;
}

}  // namespace
