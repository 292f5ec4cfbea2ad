// A name from outside loses what would draw as boxes or turn the text around it, and
// keeps every other character, whatever script it is in.
#include "engine/readablename.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadableName, DropsControlsAndBidirectionalControlsAndKeepsTheRest) {
    struct Case {
        const char* what;
        std::string name;
        std::string readable;
    };
    const Case cases[] = {
        {"plain", "Bracket v2", "Bracket v2"},
        {"other scripts", "Halter \xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xf0\x9f\x94\xa7",
         "Halter \xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xf0\x9f\x94\xa7"},
        {"escape, bell, tab, new line, delete", "a\x1b[31mb\x07\tc\nd\x7f" "e", "a[31mbcde"},
        {"a NUL inside", std::string("a\0b", 3), "ab"},
        {"C1 controls", "a\xc2\x85" "b\xc2\x9b" "c", "abc"},
        {"a right-to-left override before an extension", "invoice\xe2\x80\xaegpj.exe", "invoicegpj.exe"},
        {"marks, embeddings and isolates", "\xe2\x80\x8e" "a\xe2\x80\x8f" "b\xe2\x80\xaa" "c\xe2\x81\xa6" "d\xe2\x81\xa9"
                                            "e\xd8\x9c",
         "abcde"},
        {"line and paragraph separators", "a\xe2\x80\xa8" "b\xe2\x80\xa9" "c", "abc"},
        // Left for the decoder, which shows a replacement character.
        {"bytes that are no UTF-8", "a\xff" "b\xc0\x9b" "c\xe2\x80", "a\xff" "b\xc0\x9b" "c\xe2\x80"},
        {"empty", "", ""},
    };
    for (auto const& c : cases) EXPECT_EQ(zp::readableName(c.name), c.readable) << c.what;
}

}  // namespace
