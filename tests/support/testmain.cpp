// The main of every plain test program: a home and temporary folder of its own,
// then every test.
#include "tests/support/privatehome.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const zp::test::PrivateHome home;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
