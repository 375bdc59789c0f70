/*
 * Checks how the shared reader turns a fingerprint check into a single callback. evaluate opens a
 * check, answer supplies its result, and the callback runs only when the loop turns. A test
 * therefore goes through evaluate, answer and runFor, in that order, before it reads what the
 * callback wrote. A check started while another waits ends the waiting one with the cancel code.
 */
#include <gtest/gtest.h>

#include "Platform/Services/FingerprintReader.h"
#include "tests/support/LockAppTest.h"

namespace {

using platform::FingerprintReader;

class FingerprintReaderTest : public testing_support::LockAppTest {};

TEST_F(FingerprintReaderTest, AvailabilityCarriesThePlatformCode) {
    auto& reader = FingerprintReader::shared();
    EXPECT_TRUE(reader.canEvaluate());
    reader.availability = FingerprintReader::kErrorBiometryNotEnrolled;
    auto available = reader.canEvaluate();
    EXPECT_FALSE(available);
    ASSERT_TRUE(available.error());
    EXPECT_EQ(available.error()->code, -7);
}

TEST_F(FingerprintReaderTest, EachAnswerCompletesOnceOnTheLoop) {
    struct Case {
        FingerprintReader::Answer answer;
        bool passed;
        int code;
    };
    for (auto c :
         {Case{FingerprintReader::Answer::Pass, true, 0}, Case{FingerprintReader::Answer::Fail, false, -1},
          Case{FingerprintReader::Answer::Cancel, false, -2}}) {
        auto& reader = FingerprintReader::shared();
        int calls = 0;
        // Starts as the opposite of the expected value, so a callback that never ran cannot
        // satisfy the check.
        bool passed = !c.passed;
        int code = 0;
        reader.evaluate("验证指纹", [&](platform::Status ok) {
            ++calls;
            passed = ok.ok();
            code = ok ? 0 : ok.error()->code;
        });
        EXPECT_TRUE(reader.isEvaluating());
        EXPECT_EQ(reader.reason(), "验证指纹");
        EXPECT_TRUE(reader.answer(c.answer));
        // The first answer closed the check, so a second is refused, and calls must end at 1, not
        // 2.
        EXPECT_FALSE(reader.answer(c.answer));
        EXPECT_EQ(calls, 0);
        runFor(0);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(passed, c.passed);
        EXPECT_EQ(code, c.code);
    }
}

TEST_F(FingerprintReaderTest, ANewCheckCancelsTheWaitingOne) {
    auto& reader = FingerprintReader::shared();
    int firstCode = 0;
    reader.evaluate("a", [&](platform::Status passed) { firstCode = passed.error()->code; });
    reader.evaluate("b", [](platform::Status) {});
    runFor(0);
    EXPECT_EQ(firstCode, FingerprintReader::kErrorUserCancel);
    // The cancelled check counts as well as the one that replaced it.
    EXPECT_EQ(reader.evaluations(), 2);
}

}  // namespace
