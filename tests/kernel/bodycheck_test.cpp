// The body check: sound bodies have no faults, broken ones name what is at fault.
#include "tests/kernel/kernelfixture.h"

#include <algorithm>
#include <vector>

namespace kerneltest {
namespace {

// Runs the body check on sound bodies and on boxes built with a numbered defect, then compares the
// reported faults with the state and entity expected. The helpers chain together: a defect number
// gives a body tag, the tag gives a vector of faults, and the tests search that vector. The last
// test calls the check directly, because the helper expects success.
class BodyCheckTest : public KernelTest {
protected:
    // Copies the faults into a vector before freeing the kernel's array, so callers own nothing of
    // the kernel's. A limit of 0 does not mean no faults: the lifted-faces test gets both of its
    // faults that way.
    static std::vector<pkx::Fault> check(int body, int maxFaults = 0) {
        pkx::CheckOptions options;
        options.max_faults = maxFaults;
        int n = 0;
        pkx::Fault* faults = nullptr;
        EXPECT_EQ(PK_BODY_check(body, &options, &n, &faults), 0);
        std::vector<pkx::Fault> out(faults, faults + n);
        PK_MEMORY_free(faults);
        return out;
    }
    static int broken(int defect, bool facet) {
        const double corner[3] = {0, 0, 0}, size[3] = {0.01, 0.02, 0.03};
        int body = 0;
        EXPECT_EQ(PKX_BODY_create_broken_box(corner, size, defect, facet, &body), 0);
        return body;
    }
    // State and entity must match in the same record; other faults in the list do not matter.
    static bool names(std::vector<pkx::Fault> const& faults, int state, int entity) {
        return std::any_of(faults.begin(), faults.end(),
                           [&](pkx::Fault const& f) { return f.state == state && f.entity == entity; });
    }
};

TEST_F(BodyCheckTest, SoundBodiesHaveNoFaults) {
    const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    int cylinder = 0;
    ASSERT_EQ(PKX_BODY_create_cylinder(base, axis, 0.01, 0.02, &cylinder), 0);
    const double corner[3] = {0, 0, 0}, size[3] = {0.01, 0.01, 0.01};
    int facetBox = 0;
    ASSERT_EQ(PKX_BODY_create_facet_box(corner, size, &facetBox), 0);
    for (int body : {box(0.01, 0.02, 0.03), cylinder, sheet(), facetBox}) EXPECT_TRUE(check(body).empty()) << body;
}

TEST_F(BodyCheckTest, AnOpenShellIsAFaultOfTheBodyForEveryKindOfBody) {
    for (bool facet : {false, true}) {
        const int body = broken(1, facet);
        const std::vector<pkx::Fault> faults = check(body);
        EXPECT_TRUE(names(faults, pkx::fault::body, body)) << "facet " << facet;
    }
}

TEST_F(BodyCheckTest, FacesLiftedOffTheirEdgesAreNamedUpToTheLimit) {
    const int body = broken(2, false);
    const std::vector<pkx::Fault> faults = check(body);
    // Fatal, because faults[0] and faults[1] are indexed below.
    ASSERT_EQ(faults.size(), 2u);
    const std::vector<int> bodyFaces = faces(body);
    for (pkx::Fault const& fault : faults) {
        EXPECT_EQ(fault.state, pkx::fault::face);
        EXPECT_EQ(std::count(bodyFaces.begin(), bodyFaces.end(), fault.entity), 1);
    }
    EXPECT_NE(faults[0].entity, faults[1].entity);
    EXPECT_EQ(check(body, 1).size(), 1u);
    // A mesh-made body gets only the shell check, which this defect passes.
    EXPECT_TRUE(check(broken(2, true)).empty());
}

// The checker passes a solid whose faces lie on one another; the body check does not.
TEST_F(BodyCheckTest, ASolidWithoutVolumeIsAFaultOfTheBody) {
    const int body = broken(3, false);
    int type = 0;
    ASSERT_EQ(PK_BODY_ask_type(body, &type), 0);
    // Makes sure the body still counts as a solid, so the fault is not explained by another body
    // type.
    ASSERT_EQ(type, PK_BODY_type_solid_c);
    EXPECT_TRUE(names(check(body), pkx::fault::body, body));
}

TEST_F(BodyCheckTest, ATagThatIsNoBodyIsAnError) {
    int n = 0;
    pkx::Fault* faults = nullptr;
    EXPECT_NE(PK_BODY_check(987654321, nullptr, &n, &faults), 0);
    EXPECT_EQ(faults, nullptr);
    // This tag is live but belongs to a face, so existing is not enough: the tag must be a body's.
    EXPECT_NE(PK_BODY_check(faces(box(0.01, 0.01, 0.01))[0], nullptr, &n, &faults), 0);
}

}  // namespace
}  // namespace kerneltest
