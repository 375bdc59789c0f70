/*
 * Collects table rows as escaped HTML text and wraps them in a fixed head and tail when the page
 * is asked for. Setting the title comes first, because it restarts the body with the column
 * titles; rows then append in call order. The table width is worked out from those same column
 * titles, not from the cells.
 */
#include "Classes/ViewControllers/Test/HtmlTableHelper.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "Platform/UIKit/Graphics.h"

// Clearing the body drops rows added earlier, so one helper can build a second page.
void HtmlTableHelper::setTitleString(const std::string& title,
                                     const std::vector<std::string>& cellTitleStrings) {
    titleString = title;
    cellTitles = cellTitleStrings;
    bodyString.clear();
    addRow(cellTitles);
}

void HtmlTableHelper::addRow(const std::vector<std::string>& cells) {
    bodyString += getRowStringFor(cells);
}

std::string HtmlTableHelper::getHtmlString() const {
    return headerString() + bodyString + tailString();
}

std::string HtmlTableHelper::headerString() const {
    char width[400];
    // 400 bytes hold even the largest finite double printed with "%f", which needs 316 characters
    // and the terminator.
    std::snprintf(width, sizeof width, "%f", getTableWidth());
    return "<html><body><h3> " + escapeHTML(titleString) + " </h3>" + std::string(48, ' ') +
           "<table border=\"1\" width = " + width + " cellpadding=\"10\">";
}

double HtmlTableHelper::getTableWidth() const {
    // Measured as one box of unbounded width and 50 points height in the default font.
    const platform::ui::Font font;
    const double unbounded = std::numeric_limits<float>::max();
    // As many whole lines as fit into 50 points, at least one: a line height of 20 gives 2.
    const int lines = std::max(1, static_cast<int>(50 / font.lineHeight()));
    double widest = 0;
    for (const auto& title : cellTitles)
        widest = std::max(widest, font.sizeOf(title, unbounded, lines).width);
    // All columns get the room of the widest title: three columns with a widest title of 60 give
    // (60 + 50) * 3 = 330.
    return (widest + 10 + 10 + 30) * static_cast<double>(cellTitles.size());
}

std::string HtmlTableHelper::getRowStringFor(const std::vector<std::string>& cells) const {
    std::string row = "<tr>";
    for (const auto& cell : cells) row += "<td>" + escapeHTML(cell) + "</td>";
    return row + "</tr>";
}

// Works in one pass, so the ampersands it writes are not escaped again: "a<b&c" becomes
// "a&lt;b&amp;c". Bytes of multi-byte UTF-8 characters never equal these ASCII characters and pass
// through unchanged.
std::string HtmlTableHelper::escapeHTML(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}
