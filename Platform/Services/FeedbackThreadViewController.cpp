/*
 * Shows the current user's feedback thread as a table and sends new messages from a bottom bar.
 * Answers from the client pass through filterError, which raises an alert on failure; a thread
 * that gets through is copied into thread_, from which the table callbacks read their rows. A
 * successful send fetches the thread again instead of appending a row here. The contact lives both
 * in contact_ and in the header's field: while the field is being edited its text wins, otherwise
 * contact_ does. Callbacks given to the client hold the screen weakly, so an answer arriving after
 * it is gone is dropped.
 */
#include "Platform/Services/FeedbackThreadViewController.h"

#include "Platform/Foundation/Date.h"

namespace platform {

using namespace ui;

namespace {

// Empty text is blank too, since the search then finds nothing. Only these four ASCII characters
// count: " \n" is blank, a full-width space is not.
bool isBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

void FeedbackThreadViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::white());
    const Rect bounds = view()->bounds();
    const double width = bounds.width(), height = bounds.height();
    auto self = selfAs<FeedbackThreadViewController>();

    // On a 320 by 568 view the height is 568 - 48 - 64 = 456, so the table runs from y 64 to 520,
    // where the bottom bar begins.
    feedbackTableView = view()->add<TableView>(
        {0, kTopBarHeight, width, height - kBottomBarHeight - kTopBarHeight}, "feedbackTableView");
    feedbackTableView->registerCell(kCellIdentifier, [] {
        return TableViewCell::create(TableViewCell::Style::Subtitle, kCellIdentifier);
    });
    feedbackTableView->dataSource = selfAs<TableViewDataSource>();
    feedbackTableView->setDelegate(selfAs<TableViewDelegate>());

    // Not added to the view here: viewForHeader hands this one field to the table, so its text and
    // editing state do not depend on a header built anew.
    contactField = TextField::create({0, 0, width, kContactHeight});
    contactField->name = "contactField";
    contactField->placeholder = "联系方式";
    contactField->delegate = selfAs<TextFieldDelegate>();

    addImageButton =
        view()->add<Button>({0, height - kBottomBarHeight, 40, kBottomBarHeight}, "addImageButton");
    addImageButton->setTitle("+");
    addImageButton->addTarget(self, &FeedbackThreadViewController::addImageButtonClicked, TouchUpInside);
    // Takes what the 40-point and 60-point buttons leave: 220 points on a width of 320, ending at
    // 260 where the send button starts.
    inputTextField = view()->add<TextField>({40, height - kBottomBarHeight, width - 100, kBottomBarHeight},
                                            "inputTextField");
    inputTextField->placeholder = "请输入反馈内容";
    inputTextField->returnKeyType = ReturnKeyType::Send;
    inputTextField->delegate = selfAs<TextFieldDelegate>();
    sendButton =
        view()->add<Button>({width - 60, height - kBottomBarHeight, 60, kBottomBarHeight}, "sendButton");
    sendButton->setTitle("发送");
    sendButton->setTitleColor(Color::black());
    sendButton->addTarget(self, &FeedbackThreadViewController::sendButtonClicked, TouchUpInside);

    auto close = Button::create(Button::Type::Custom, {0, 0, 44, 44});
    close->setTitle("关闭");
    close->addTarget(self, &FeedbackThreadViewController::closeButtonClicked, TouchUpInside);
    navigationItem.setLeftBarButtonItem(BarButtonItem::withView(close));

    // Read before the fetch, so the header has the stored contact even when the fetch fails.
    contact_ = FeedbackClient::shared().thread().contact;
    loadFeedbackThread();
}

void FeedbackThreadViewController::loadFeedbackThread() {
    std::weak_ptr<FeedbackThreadViewController> weak = selfAs<FeedbackThreadViewController>();
    FeedbackClient::shared().fetchThread([weak](Result<FeedbackThread> thread) {
        auto self = weak.lock();
        // After a failure the rows already shown stay, because showThread is not reached.
        if (!self || !self->filterError(thread.error()) || !thread) return;
        self->showThread(*thread);
    });
}

void FeedbackThreadViewController::showThread(const FeedbackThread& thread) {
    thread_ = thread;
    if (!contactField->isEditing()) contact_ = thread.contact;
    feedbackTableView->reloadData();
}

void FeedbackThreadViewController::sendButtonClicked(Control&) {
    const auto text = inputTextField->text();
    if (isBlank(text)) return;
    // Text still being typed reaches contact_ only when editing ends, so it is taken from the
    // field here to go with this message.
    if (contactField->isEditing()) contact_ = contactField->text();
    std::weak_ptr<FeedbackThreadViewController> weak = selfAs<FeedbackThreadViewController>();
    FeedbackClient::shared().sendMessage(text, contact_, [weak, text](Status sent) {
        auto self = weak.lock();
        if (!self || !self->filterError(sent.error()) || !sent) return;
        // The input may have changed meanwhile; only the text sent goes.
        if (self->inputTextField->text() == text) self->inputTextField->setText("");
        self->loadFeedbackThread();
    });
}

void FeedbackThreadViewController::addImageButtonClicked(Control&) {}

void FeedbackThreadViewController::closeKeyboard() {
    inputTextField->resignFirstResponder();
}

bool FeedbackThreadViewController::filterError(const ErrorPtr& error) {
    if (!error) return true;
    auto alert = AlertController::create("", error->localizedDescription(), AlertController::Style::Alert);
    alert->addAction(AlertAction::make("确定"));
    present(alert, true);
    return false;
}

void FeedbackThreadViewController::closeButtonClicked(Control&) {
    closeKeyboard();
    auto nav = navigationController();
    // Pops only when this screen is on top with another below it; as the sole screen of a
    // presented stack it has nothing to pop to and is dismissed.
    if (nav && nav->viewControllers().size() > 1 && nav->topViewController().get() == this) {
        nav->pop(true);
        return;
    }
    dismiss(true);
}

int FeedbackThreadViewController::numberOfRows(TableView&, int) {
    return static_cast<int>(thread_.messages.size());
}

TableViewCellPtr FeedbackThreadViewController::cellForRow(TableView& table, IndexPath path) {
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    // at() throws on a row out of range. Rows and count both come from thread_, so a change to it
    // must be followed by reloadData, as in showThread.
    const auto& message = thread_.messages.at(static_cast<std::size_t>(path.row));
    const bool reply = message.kind == FeedbackMessage::Kind::Reply;
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    cell->textLabel()->setText(message.content);
    // Set for both kinds of message, because a reused cell still carries the alignment of its
    // previous row.
    cell->textLabel()->textAlignment = reply ? TextAlignment::Left : TextAlignment::Right;
    cell->detailTextLabel()->setText(std::string(reply ? "客服" : "我") + "  " +
                                     date::format(date::fromMillis(message.createdAt), "yyyy-MM-dd HH:mm"));
    cell->detailTextLabel()->textAlignment = cell->textLabel()->textAlignment;
    return cell;
}

ViewPtr FeedbackThreadViewController::viewForHeader(TableView&, int) {
    if (!contactField->isEditing()) contactField->setText(contact_);
    return contactField;
}

void FeedbackThreadViewController::textFieldDidEndEditing(TextField& field) {
    // The screen is the delegate of both fields; the message input must not overwrite the contact.
    if (&field != contactField.get()) return;
    contact_ = field.text();
    FeedbackClient::shared().setContact(contact_);
}

bool FeedbackThreadViewController::textFieldShouldReturn(TextField& field) {
    if (&field == inputTextField.get()) sendButtonClicked(*sendButton);
    return true;
}

}  // namespace platform
