#pragma once
// The veil laid over the older home list while the user searches it: a search field that reports
// every change of its text to the search delegate, and a result table whose rows the home list
// provides. It does no searching itself. It hears the text-change notification of every text field
// and always reports its own field's text.

#include <memory>
#include <string>

#include "Platform/UIKit/UIKit.h"

class SearchDelegate {
  public:
    virtual ~SearchDelegate() = default;
    virtual void searchTextDidChange(const std::string& text) = 0;
};

class SearchViewController : public platform::ui::ViewController, public platform::ui::TextFieldDelegate {
  public:
    LOCKAPP_SCREEN(SearchViewController);
    ~SearchViewController() override;

    void viewDidLoad() override;

    const std::string& searchBarPlaceholder() const { return searchBarPlaceholder_; }
    void setSearchBarPlaceholder(const std::string& placeholder);
    bool isActive() const { return active_; }
    // YES gives the search field the keyboard, NO takes it away.
    void setActive(bool active);
    // Closes the keyboard and takes the veil and its table away.
    void cancelSearch(platform::ui::Control& sender);
    void textFieldDidChangeText();
    const platform::ui::TableViewPtr& SVCSearchResultTableView() const { return searchResultTableView; }

    // Not retained.
    std::weak_ptr<SearchDelegate> searchDelegate;

    platform::ui::TextFieldPtr searchTextField;
    platform::ui::ButtonPtr searchButton;
    platform::ui::TableViewPtr searchResultTableView;

  private:
    std::string searchBarPlaceholder_;
    bool active_ = false;
};
