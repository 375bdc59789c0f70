#pragma once
// Typing limits of form fields, as a table: each text is typed into its cleared field through the
// driver, and the field must keep the given text.

#include <gtest/gtest.h>

#include <initializer_list>

#include "Platform/UIKit/Controls.h"
#include "Platform/UIKit/Driver.h"

namespace testing_support {

struct TypingCase {
    const char* field;  // a name or a shown text
    const char* typed;
    const char* kept;
};

inline void expectTypingKeeps(platform::ui::Driver& driver, std::initializer_list<TypingCase> cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        driver.clear(c.field);
        driver.type(c.field, c.typed);
        auto field = driver.find<platform::ui::TextField>(c.field);
        ASSERT_TRUE(field) << driver.error();
        EXPECT_EQ(field->text(), c.kept);
    }
}

}  // namespace testing_support
