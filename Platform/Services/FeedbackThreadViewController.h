#pragma once
// The cloud feedback client's thread screen: the user's thread (messages and the service's
// replies) in a table whose section header is the contact field, and a bottom bar with an
// add-image button, a text input and a send button. Subclasses restyle it and override the table
// data source, send, keyboard closing, the error check and close.
//
// The parts are direct subviews of the view: the table under the bar's 64 points, the bottom bar
// along the bottom; a subclass may move them.

#include <memory>
#include <optional>
#include <string>

#include "Platform/Services/FeedbackClient.h"
#include "Platform/UIKit/UIKit.h"

namespace platform {

class FeedbackThreadViewController : public ui::ViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public ui::TextFieldDelegate {
  public:
    static constexpr double kBottomBarHeight = 48;
    // The table starts under the bar's place.
    static constexpr double kTopBarHeight = 64;
    static constexpr double kContactHeight = 44;
    static constexpr const char* kCellIdentifier = "feedbackMessageCell";

    void viewDidLoad() override;
    LOCKAPP_SCREEN(FeedbackThreadViewController);

    // --- Parts.
    ui::TableViewPtr feedbackTableView;
    ui::TextFieldPtr contactField, inputTextField;
    ui::ButtonPtr addImageButton, sendButton;

    // The contact text as stored (kept when the contact field ends editing and with each message).
    const std::string& contact() const { return contact_; }
    const FeedbackThread& feedbackThread() const { return thread_; }
    // Fetches the thread again and shows it.
    void loadFeedbackThread();

    // --- Actions a subclass overrides.
    // Sends the input's text (nothing when it is blank) and clears the input once sent.
    virtual void sendButtonClicked(ui::Control& sender);
    // The stand-in has no photo library: the button takes no picture.
    virtual void addImageButtonClicked(ui::Control& sender);
    // The input gives up the keyboard (when the thread is dragged or a message tapped).
    virtual void closeKeyboard();
    // Whether to go on with a reply of the client; an error shows an alert with its text and stops.
    virtual bool filterError(const ErrorPtr& error);
    // Pops the screen, or dismisses it when it was presented.
    virtual void closeButtonClicked(ui::Control& sender);

    // --- Table: one section, a row per message, the contact field as the section header.
    int numberOfRows(ui::TableView&, int section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView&, ui::IndexPath) override;
    double heightForRow(ui::TableView&, ui::IndexPath) override { return 60; }
    double heightForHeader(ui::TableView&, int) override { return kContactHeight; }
    ui::ViewPtr viewForHeader(ui::TableView&, int section) override;
    // Dragging the thread or tapping a message closes the keyboard.
    void scrollViewWillBeginDragging(ui::ScrollView&) override { closeKeyboard(); }
    void didSelectRow(ui::TableView&, ui::IndexPath) override { closeKeyboard(); }

    // --- Fields: the contact is stored when its field ends editing; return in the input sends.
    void textFieldDidEndEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

  private:
    void showThread(const FeedbackThread& thread);

    std::string contact_;
    FeedbackThread thread_;
};

}  // namespace platform
