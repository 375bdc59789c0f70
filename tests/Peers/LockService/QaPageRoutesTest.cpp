/*
 * Requests three pages from the service's get() with an empty form and checks status, content type
 * and title, then checks that neighbouring paths answer 404.
 */
#include <gtest/gtest.h>

#include "Peers/LockService/LockService.h"
#include "Peers/LockService/QaPageRoutes.h"

namespace {

// Each page is HTML with its title, served to anyone; other pages of the folder are not there.
TEST(QaPageRoutesTest, ServesTheThreePagesWithTheirTitlesWithoutASession) {
    lockservice::LockService service;
    const std::pair<const char*, const char*> pages[] = {
        {"vdr/qa/about_us.html", lockservice::kAboutPageTitle},
        {"vdr/qa/flock.html", lockservice::kLockHelpPageTitle},
        {"vdr/qa/block.html", lockservice::kBleLockHelpPageTitle}};
    for (const auto& [path, title] : pages) {
        auto page = service.get(path, {});
        EXPECT_EQ(page.status, 200) << path;
        EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
        EXPECT_NE(page.body.find(std::string("<title>") + title + "</title>"), std::string::npos)
            << page.body;
    }
    // The bare folder and a path that runs on past a real page's name are refused too, so a route
    // has to match the whole path, not a prefix of it.
    for (const char* path : {"vdr/qa/other.html", "vdr/qa/", "vdr/qa/about_us.html/x"})
        EXPECT_EQ(service.get(path, {}).status, 404) << path;
}

}  // namespace
