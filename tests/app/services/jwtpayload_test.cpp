// Reading the claims of a token.
#include "app/services/jwtpayload.h"
#include "tests/app/services/unsignedjwt.h"

#include <gtest/gtest.h>

namespace {

TEST(DecodeJWTPayload, ReadsTheSecondPartWhateverItsPadding) {
    // Claims of 1, 2 and 3 bytes over a multiple of three need 2, 1 and 0 "=" to decode.
    for (const char* email : {"a@b.io", "ab@b.io", "abc@b.io"}) {
        const auto claims = decodeJWTPayload(unsignedJwt({{"email", email}}));
        ASSERT_TRUE(claims.has_value()) << email;
        EXPECT_EQ((*claims)["email"], email);
    }
    // "-" and "_" stand for "+" and "/": these claims encode to text holding both.
    const QJsonObject awkward{{"name", "\xfb\xff\xbe?>"}};
    const QString token = unsignedJwt(awkward);
    ASSERT_TRUE(token.contains('-') || token.contains('_'));
    EXPECT_EQ(decodeJWTPayload(token), awkward);
    // Empty parts are dropped before the second is taken.
    EXPECT_EQ(decodeJWTPayload(".." + token), awkward);
}

TEST(DecodeJWTPayload, NothingForWhatIsNoPayload) {
    const char* cases[] = {
        "",
        "onlyonepart",
        "header.",
        "header.%%%%.sig",                        // no base64
        "header.W10.sig",                         // "[]": no object
        "header.bm90IGpzb24.sig",                 // "not json"
        "header.eyJlbWFpbCI6ImFAYi5pbyJ9x.sig",   // one character too many to be base64
    };
    for (const char* token : cases) EXPECT_EQ(decodeJWTPayload(token), std::nullopt) << token;
}

}  // namespace
