// Attribute definitions and attributes: fields, owners, copies and roll-back.
#include "tests/kernel/kernelfixture.h"

#include <string>

using namespace kerneltest;

namespace {

class AttributesTest : public KernelTest {
protected:
    static int attach(int owner, const char* def) {
        int attrib = 0;
        EXPECT_EQ(PK_ATTRIB_create_empty(owner, attdef(def), &attrib), 0);
        return attrib;
    }
    static std::string name(int owner) {
        int attrib = 0;
        EXPECT_EQ(PK_ENTITY_ask_first_attrib(owner, attdef("SDL/TYSA_NAME"), &attrib), 0);
        if (!attrib) return {};
        char* text = nullptr;
        EXPECT_EQ(PK_ATTRIB_ask_string(attrib, 0, &text), 0);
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
    ASSERT_EQ(PKX_ATTRIB_ask_reals(colour, 0, &n, &back), 0);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(back[2], 1.0);
    PK_MEMORY_free(back);
    EXPECT_EQ(PK_ATTRIB_set_string(colour, 0, "red"), pkx::err::bad_field);
    EXPECT_EQ(PKX_ATTRIB_set_reals(colour, 1, 3, rgb), pkx::err::bad_field);

    int uname = attach(body, "SDL/TYSA_UNAME");
    ASSERT_EQ(PKX_ATTRIB_set_ustring(uname, 0, u"Bügel"), 0);
    char16_t* u = nullptr;
    ASSERT_EQ(PK_ATTRIB_ask_ustring(uname, 0, &u), 0);
    EXPECT_EQ(std::u16string(u), u"Bügel");
    PK_MEMORY_free(u);

    int owner = 0;
    ASSERT_EQ(PKX_ATTRIB_ask_owner(uname, &owner), 0);
    EXPECT_EQ(owner, body);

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
    EXPECT_EQ(PK_ATTDEF_create(&rec, &again), pkx::err::attdef_exists);
    EXPECT_EQ(attdef("GEOMETRY_ZEPHAN_ID1"), def);
    EXPECT_EQ(attdef("no such definition"), 0);

    int body = sheet();
    int edge = edges(body)[0], face = faces(body)[0];
    int attrib = 0;
    ASSERT_EQ(PK_ATTRIB_create_empty(edge, def, &attrib), 0);
    int id[3] = {2, 17, 4};
    ASSERT_EQ(PKX_ATTRIB_set_ints(attrib, 0, 3, id), 0);
    EXPECT_EQ(PK_ATTRIB_create_empty(face, def, &attrib), pkx::err::owner_not_allowed);
    EXPECT_EQ(PK_ATTRIB_create_empty(body, def, &attrib), pkx::err::owner_not_allowed);

    int n = 0;
    int* defs = nullptr;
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
    const int values[6] = {1, 10, 2, 20, 3, 30};
    int made[3] = {0, 0, 0};
    ASSERT_EQ(PKX_ATTRIB_create_ints(3, edge, def, 2, values, made), 0);
    for (int i = 0; i < 3; ++i) {
        int attrib = 0, owner = 0, n = 0;
        int* back = nullptr;
        ASSERT_EQ(PK_ENTITY_ask_first_attrib(edge[i], def, &attrib), 0);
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
    int a = mark();
    int face = faces(body)[2];
    int faceColour = attach(face, "SDL/TYSA_COLOUR");
    attach(body, "SDL/TYSA_NAME");
    attach(body, "SDL/TYSA_NAME");
    int b = mark();

    go(a);
    bool alive = true;
    PK_ENTITY_is(faceColour, &alive);
    EXPECT_FALSE(alive);
    go(b);
    PK_ENTITY_is(faceColour, &alive);
    EXPECT_TRUE(alive);

    int deleted = 0;
    ASSERT_EQ(PK_ENTITY_delete_attribs(body, attdef("SDL/TYSA_NAME"), &deleted), 0);
    EXPECT_EQ(deleted, 2);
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
    ASSERT_EQ(PK_ENTITY_ask_first_attrib(copyFaces[3], attdef("SDL/TYSA_COLOUR"), &attrib), 0);
    EXPECT_NE(attrib, 0);
    // Independent: renaming the copy leaves the original.
    int copyName = 0;
    PK_ENTITY_ask_first_attrib(copy, attdef("SDL/TYSA_NAME"), &copyName);
    ASSERT_EQ(PK_ATTRIB_set_string(copyName, 0, "Copy"), 0);
    EXPECT_EQ(name(body), "Bracket");
    EXPECT_EQ(name(copy), "Copy");
}

}  // namespace
