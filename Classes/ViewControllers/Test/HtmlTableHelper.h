#pragma once
// Builds the test-data page: a title, then one bordered table whose first row holds the column
// titles. Every text is escaped for HTML, since the records carry the lock's and the server's
// messages; the page's frame is fixed text.

#include <string>
#include <vector>

class HtmlTableHelper {
  public:
    // The column titles are also the table's first row.
    void setTitleString(const std::string& title, const std::vector<std::string>& cellTitleStrings);
    void addRow(const std::vector<std::string>& cells);
    std::string getHtmlString() const;

    // "<html><body><h3> title </h3>", 48 blanks, then the table's opening tag with its width.
    std::string headerString() const;
    std::string tailString() const { return "</table><body><html>"; }
    // The number of columns times the widest measured title plus 50 (0 without columns).
    double getTableWidth() const;
    std::string getRowStringFor(const std::vector<std::string>& cells) const;
    // &, <, >, " and ' as entities.
    static std::string escapeHTML(const std::string& text);

    std::string titleString;
    std::string bodyString;
    std::vector<std::string> cellTitles;
};
