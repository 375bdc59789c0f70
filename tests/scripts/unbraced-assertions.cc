// What scripts/check-test-braces.py finds (lines 8 and 11) and passes over (the rest), as g++'s
// -Wdangling-else does. Not compiled.
#include <gtest/gtest.h>

TEST(UnbracedAssertions, Sample) {
    int x = 1;
    // EXPECT_EQ under an if in a comment: "if (x) EXPECT_EQ(x, 1);"
    if (x) EXPECT_EQ(x, 1);
    if (x) EXPECT_EQ(x, 1); else EXPECT_EQ(x, 2);
    for (int i = 0; i < 2; ++i)
        if (i) for (int j = 0; j < i; ++j) ASSERT_TRUE(j < i) << "if (j) EXPECT_TRUE(j);";
    if (x) {
        EXPECT_EQ(x, 1);
    }
    if (x) EXPECT_CALL(*static_cast<int*>(nullptr), f());
}
