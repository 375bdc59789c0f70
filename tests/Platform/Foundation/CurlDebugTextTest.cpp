// libcurl's debug text as each version words it, fed line by line as its debug callback hands it over.

#include "Platform/Foundation/CurlDebugText.h"

#include <gtest/gtest.h>

using namespace platform::curl_text;
using Kind = Fact::Kind;

// Table test of read(): each row is one line of debug text and the fact it must give. Where a
// phrase stands matters as much as its words: "received GOAWAY, error=0, last_stream=0" inside a
// bracketed header gives nothing, while the OPENED line whose URL contains "Using Stream ID: 9"
// still gives stream 3, its own number. A line with no digits where the id belongs also gives
// nothing.
TEST(CurlDebugText, EachVersionsWordsAreReadAndNothingQuotedInALineCounts) {
    const struct {
        // Only labels a failure. read() is not told the version, so it has to accept the old and
        // the new wording alike.
        const char* version;
        const char* line;
        // Left as {} where the line must yield no fact.
        Fact fact;
    } cases[] = {
        // 7.88 to 8.2
        {"7.88", "Using Stream ID: 3 (easy handle 0x55d0c3a4e2a0)\n", {Kind::StreamOpened, 3}},
        {"7.88", "recveived GOAWAY, error=0, last_stream=5\n", {Kind::GoAway, 5}},
        {"7.88", "REFUSED_STREAM, retrying a fresh connect\n", {Kind::Refused}},
        {"8.1", "Using Stream ID: 2147483647 (easy handle 0x1)\n", {Kind::StreamOpened, 2147483647}},
        // 8.3 on
        {"8.3",
         "[HTTP/2] [1] OPENED stream for https://127.0.0.1:8443/lock/list.do\n",
         {Kind::StreamOpened, 1}},
        {"8.3", "received GOAWAY, error=0, last_stream=1999\n", {Kind::GoAway, 1999}},
        {"8.7", "[HTTP/2] [7] OPENED stream for https://example.test/\n", {Kind::StreamOpened, 7}},
        {"8.8", "received GOAWAY, error=2, last_stream=0\n", {Kind::GoAway, 0}},
        {"8.8", "REFUSED_STREAM, retrying a fresh connect\n", {Kind::Refused}},
        // The same words quoted from a request's header or URL, or elsewhere in a line.
        {"8.3", "[HTTP/2] [1] [x-note: received GOAWAY, error=0, last_stream=0]\n", {}},
        {"8.3", "[HTTP/2] [1] [x-note: REFUSED_STREAM, retrying a fresh connect]\n", {}},
        {"8.3",
         "[HTTP/2] [3] OPENED stream for https://h.test/Using Stream ID: 9 (easy handle 0x1)\n",
         {Kind::StreamOpened, 3}},
        {"7.88",
         "Issue another request to this URL: 'https://h.test/?q=recveived GOAWAY, error=0, "
         "last_stream=0'\n",
         {}},
        {"7.88", "HTTP/2 stream 1 was not closed cleanly: REFUSED_STREAM (err 7)\n", {}},
        {"8.3", "[HTTP/2] [x] OPENED stream for https://h.test/\n", {}},
        {"7.88", "Using Stream ID: (easy handle 0x1)\n", {}},
        {"any", "", {}},
        {"any", "Re-using existing connection #0 with host 127.0.0.1\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + ": " + c.line);
        // Compares whole facts, so the right kind with a wrong stream number fails too.
        EXPECT_EQ(read(c.line), c.fact);
    }
}

// Versions are packed as 0xMMmmpp, one byte each for major, minor and patch: 0x075800 is 7.88.0,
// since 0x58 is 88. The rows at 7.87 and 7.88 pin the boundary.
TEST(CurlDebugText, WordsAreKnownFrom7_88On) {
    EXPECT_FALSE(wordsKnownOf(0x074a00));  // 7.74
    EXPECT_FALSE(wordsKnownOf(0x075700));  // 7.87
    EXPECT_TRUE(wordsKnownOf(0x075800));   // 7.88
    EXPECT_TRUE(wordsKnownOf(0x080300));   // 8.3
    EXPECT_TRUE(wordsKnownOf(0x080800));   // 8.8
}

// The exception covers 8.7.0 and 8.7.1 with counted releases on both sides, so a single "from this
// version on" comparison cannot satisfy these rows.
TEST(CurlDebugText, OnlyLibcurl8_7LeavesTheRequestSizeUncounted) {
    EXPECT_TRUE(requestSizeCounted(0x075801));   // 7.88.1
    EXPECT_TRUE(requestSizeCounted(0x080602));   // 8.6.2
    EXPECT_FALSE(requestSizeCounted(0x080700));  // 8.7.0
    EXPECT_FALSE(requestSizeCounted(0x080701));  // 8.7.1
    EXPECT_TRUE(requestSizeCounted(0x080800));   // 8.8.0
}
