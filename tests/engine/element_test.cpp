/*
 * Checks how elements are numbered, what the base class answers by default, and that the drawable
 * can be read only while the element is visible.
 */
#include "engine/element.h"

#include <gtest/gtest.h>

using namespace zp;

namespace {
struct PlainElement : Element {
    std::optional<int> readWhenVisible() const {
        // The callback returns a value whenever it runs, so an empty result means it was not
        // called.
        return readDrawable([](const DrawableGeometry&) { return std::optional<int>(1); });
    }
};
}  // namespace

TEST(Element, NumbersAreConsecutiveAndRestartAfterReset) {
    PlainElement a;
    PlainElement b;
    EXPECT_EQ(b.zephanId.elementId, a.zephanId.elementId + 1);
    EXPECT_EQ(a.zephanId.type, 5);
    EXPECT_EQ(a.zephanId.topologyId, 0u);
    // The counter holds the last number given out, so 0 makes the next element number 1.
    Element::_nextElementId = 0;
    PlainElement c;
    EXPECT_EQ(c.zephanId.elementId, 1u);
}

TEST(Element, BaseBehaviour) {
    PlainElement e;
    EXPECT_EQ(e.visibility, Element::Hidden);
    EXPECT_EQ(e.name(), "");
    EXPECT_EQ(e.baseElementName(), "undef");
    EXPECT_EQ(e.color(), float3(1, 1, 1));
    e.setColor({0, 0, 0});
    EXPECT_EQ(e.color(), float3(1, 1, 1));
    e.setName("Body 1");
    EXPECT_EQ(e.name(), "Body 1");
    ASSERT_TRUE(e.drawable && e.drawable->geometry);
}

TEST(Element, OnlyVisibilityOneReadsTheDrawable) {
    PlainElement e;
    for (Element::VisibilityMode v : {0, 2, 255}) {
        e.visibility = v;
        EXPECT_FALSE(e.readWhenVisible()) << int(v);
    }
    e.visibility = Element::Visible;
    EXPECT_TRUE(e.readWhenVisible());
}
