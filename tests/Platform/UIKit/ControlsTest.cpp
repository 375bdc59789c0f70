/*
 * Covers buttons, switches, segments, labels, fonts and text fields, mostly by driving them on
 * screen as a finger or keyboard would. The fixture shows one controller, tests attach their
 * controls to its view, and the ui driver then finds them by title, name or point. Requests sent
 * from actions go to an in-process transport whose replies the test holds back, which lets it look
 * at a control while its work is still out. Other tests call the control directly, where sizes,
 * text limits or ownership are the point.
 */
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/TapWork.h"
#include "Platform/Foundation/URLSession.h"
#include "tests/Platform/UIKit/UIKitTest.h"

using namespace uikit_test;

class ControlsTest : public UIKitTest {
  protected:
    void SetUp() override {
        UIKitTest::SetUp();
        root = ViewController::create();
        show(root);
    }
    // Attaches a view to the controller on show and hands the same pointer back with its own type,
    // so creation and attachment fit in one expression.
    template <class T>
    std::shared_ptr<T> add(std::shared_ptr<T> v) {
        root->view()->addSubview(v);
        return v;
    }
    ViewControllerPtr root;
};

TEST_F(ControlsTest, ButtonValuesPerStateFallBackToNormal) {
    auto b = add(Button::create(Button::Type::Custom, {10, 10, 100, 40}));
    b->setTitle("关注");
    b->setTitle("已关注", StateSelected);
    b->setTitleColor(Color::hex(0x323C46));
    b->setTitleColor(Color::hex(0xC81626), StateDisabled);
    b->setImage(Image::named("star"), StateSelected);
    EXPECT_EQ(b->currentTitle(), "关注");
    // An image exists for the selected state alone, so the normal state has nothing to fall back
    // on and gives null.
    EXPECT_EQ(b->currentImage(), nullptr);
    b->setSelected(true);
    EXPECT_EQ(b->currentTitle(), "已关注");
    EXPECT_EQ(b->currentImage()->name(), "star");
    EXPECT_EQ(b->titleLabel()->text(), "已关注");
    // No colour was set for the selected state, so the normal one shows. Each value falls back by
    // itself: the title has already changed.
    EXPECT_EQ(b->currentTitleColor(), Color::hex(0x323C46));
    b->setSelected(false);
    b->setEnabled(false);
    EXPECT_EQ(b->currentTitleColor(), Color::hex(0xC81626));
    // Disabled has its own colour but no title, so the line prints the normal title with the state
    // after it.
    EXPECT_EQ(b->dumpLine(), "[关注 (disabled)]");
}

TEST_F(ControlsTest, TouchDownAndTouchUpInside) {
    auto b = add(Button::create(Button::Type::Custom, {10, 10, 100, 40}));
    b->setTitle("获取验证码");
    std::vector<std::string> events;
    b->addTarget([&](Control&) { events.push_back("down"); }, TouchDown);
    int id = b->addTarget([&](Control&) { events.push_back("up"); }, TouchUpInside);
    ASSERT_TRUE(ui.tap("获取验证码"));
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));
    b->removeTarget(id);
    ui.tap("获取验证码");
    // Two events from the first tap and one more "down" from the second: removing by id takes away
    // the TouchUpInside action and leaves the TouchDown one in place.
    EXPECT_EQ(events.size(), 3u);
}

// A tap's work is what answers later: a request (and the request its answer sends), a closing
// transition (and the request its end sends), an animation. Until it has answered, the button takes no
// tap; a timer or a repeating animation, which may never end, does not hold it.
TEST_F(ControlsTest, AButtonTakesNoTapWhileItsLastTapsWorkIsOut) {
    // Replies not yet given, oldest first. A request stays unanswered until a test step takes its
    // responder out of here.
    std::vector<platform::InProcessTransport::Responder> held;
    auto transport = platform::InProcessTransport::install(
        [&](const platform::URLRequest&, auto reply) { held.push_back(reply); });
    // Sends one request and, if given a follow-up, runs it when the answer comes. The default null
    // means that the answer starts nothing.
    auto request = [](std::function<void()> then = nullptr) {
        platform::URLSession::shared().start(platform::URLRequest("https://service.test/x", "POST"),
                                             [then](platform::URLResponse) {
                                                 if (then) then();
                                             });
    };
    auto answerOne = [&] {
        ASSERT_FALSE(held.empty());
        auto reply = held.front();
        // Taken out before the reply is given, because an answer that chains a request pushes a
        // new responder into this same vector.
        held.erase(held.begin());
        reply.respond(200, "{}");
        // Gives the loop time to deliver the answer and to run whatever it starts before the next
        // step looks at the button.
        runFor(0.1);
    };
    auto popUp = ViewController::create();
    struct Case {
        const char* name;
        std::function<void()> start;               // the button's action
        std::vector<std::function<void()>> steps;  // its work answering, step by step
        bool onPopUp = false;                      // the button closes the pop-up it is on
    };
    // In the chained case the first answerOne finishes request one, whose completion sends request
    // two, and the second answerOne finishes that. In the closing case a second of loop time ends
    // the transition, whose completion sends the request that answerOne then replies to.
    const std::vector<Case> cases = {
        {"a request", [&] { request(); }, {answerOne}},
        {"a request its answer chains", [&] { request([&] { request(); }); }, {answerOne, answerOne}},
        {"a closing transition", [&] { popUp->dismiss(true, [&] { request(); }); }, {[&] { runFor(1); }, answerOne},
         true},
        // The driver lets an animation end before it returns.
        {"an animation", [] { View::animate(0.3, [] {}, [](bool) {}); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = Button::create(Button::Type::Custom, {10, 300, 100, 40});
        (c.onPopUp ? popUp : root)->view()->addSubview(b);
        if (c.onPopUp) root->present(popUp, false);
        int taps = 0;
        b->addTarget([&](Control&) { ++taps, c.start(); }, TouchUpInside);
        // Two taps in one go: the first starts the work and the second must be turned away
        // although nothing has been answered yet.
        ASSERT_TRUE(ui.tap(b, 2));
        EXPECT_EQ(taps, 1) << "the second tap of two at once";
        for (const auto& step : c.steps) {
            // A button on the pop-up has left the window once the closing transition is over, and
            // then there is nothing to tap.
            if (b->window()) {
                ASSERT_TRUE(ui.tap(b));
                EXPECT_EQ(taps, 1) << "a tap while the work is out";
            }
            step();
        }
        EXPECT_TRUE(held.empty());
        // The case's own work closed the pop-up, so it has to be shown again before its button can
        // take another tap.
        if (c.onPopUp) root->present(popUp, false);
        ASSERT_TRUE(ui.tap(b));
        EXPECT_EQ(taps, 2) << "a tap once the work has answered";
        // Plays the answers once more for the work of the tap that was just accepted. Otherwise
        // its request would stay in held and spoil the next case.
        for (const auto& step : c.steps) step();
        if (c.onPopUp) root->dismiss(false);
        b->removeFromSuperview();
    }
    // What does not answer never holds the button.
    auto b = add(Button::create(Button::Type::Custom, {10, 300, 100, 40}));
    int taps = 0;
    b->addTarget(
        [&](Control&) {
            ++taps;
            platform::RunLoop::main().postAfter(60, [] {});
            View::animate(0.3, [] {}, [](bool) {}, 0, AnimationRepeat);
        },
        TouchUpInside);
    ASSERT_TRUE(ui.tap(b, 2));
    // Both taps count: the timer is still 60 seconds away and the repeating animation is running,
    // yet neither is treated as work that the button waits for.
    EXPECT_EQ(taps, 2);
    EXPECT_FALSE(platform::tap_work::current()) << "no tap's work outside its actions";
}

// A table row and a view tapped through a tap recogniser hold their tap's work as a button does; a
// question asked in a tap's work is that tap's until answered, and so is the work its answer starts.
TEST_F(ControlsTest, ARowARecognisersViewAndAQuestionTakeNoTapWhileTheirTapsWorkIsOut) {
    std::vector<platform::InProcessTransport::Responder> held;
    auto transport = platform::InProcessTransport::install(
        [&](const platform::URLRequest&, auto reply) { held.push_back(reply); });
    // Requests sent in the current case. It is the measure of how many taps got through, since
    // each accepted tap leads to one request.
    int sent = 0;
    auto request = [&] {
        ++sent;
        platform::URLSession::shared().start(platform::URLRequest("https://service.test/x", "POST"),
                                             [](platform::URLResponse) {});
    };
    // One object serves as data source and delegate of a table with a single row, and passes the
    // selection on to a function that the test sets.
    struct Rows : TableViewDataSource, TableViewDelegate {
        std::function<void()> selected;
        int numberOfRows(TableView&, int) override { return 1; }
        TableViewCellPtr cellForRow(TableView&, IndexPath) override {
            auto cell = TableViewCell::create(TableViewCell::Style::Default, "row");
            cell->textLabel()->setText("Home-5G");
            return cell;
        }
        void didSelectRow(TableView&, IndexPath) override { selected(); }
    };
    auto rows = std::make_shared<Rows>();
    rows->selected = request;
    auto table = add(TableView::create({0, 100, 320, 60}));
    table->dataSource = rows;
    table->tableDelegate = rows;
    auto ask = add(Button::create(Button::Type::Custom, {10, 300, 100, 40}));
    ask->name = "ask";
    ask->addTarget(
        [&](Control&) {
            auto alert = AlertView::create("", "删除？", {}, "取消", {"确定"});
            alert->onDismiss = [&](int index) {
                // Index 1 is 确定, because cancel takes 0 in an alert view. Dismissing with cancel
                // sends nothing.
                if (index == 1) request();
            };
            alert->show();
        },
        TouchUpInside);
    auto picture = add(View::create({10, 200, 80, 32}));
    picture->name = "picture";
    picture->addGestureRecognizer(GestureRecognizer::make<TapGestureRecognizer>([&](GestureRecognizer&) { request(); }));
    ui.settle();
    // start brings the control to the point where exactly one request is out. tapped is the text
    // or name by which the driver finds the same control again.
    struct Case {
        const char* name;
        std::function<void()> start;  // the tap, and its question answered
        const char* tapped;
    };
    const std::vector<Case> cases = {
        {"a row", [&] { ASSERT_TRUE(ui.tap("Home-5G", 2)) << ui.error(); }, "Home-5G"},
        {"a view's tap recogniser", [&] { ASSERT_TRUE(ui.tap("picture", 2)) << ui.error(); }, "picture"},
        {"a question's answer",
         [&] {
             // The double tap may open one alert only. Pressing 确定 answers it, and a second alert
             // left behind would show in the alert text checked next.
             ASSERT_TRUE(ui.tap("ask", 2)) << ui.error();
             ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
             EXPECT_TRUE(ui.alertText().empty()) << "asked once: " << ui.alertText();
         },
         "ask"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent = 0;
        c.start();
        EXPECT_EQ(sent, 1);
        ASSERT_TRUE(ui.tap(c.tapped)) << ui.error();
        // For the question case, a tap that got through would show as a new alert and not yet as a
        // request, so the count of requests alone would miss it.
        EXPECT_TRUE(ui.alertText().empty()) << "asked again while its work is out";
        EXPECT_EQ(sent, 1) << "a tap while the work is out";
        // Stops the test here if nothing is held, since front() on an empty vector is undefined.
        ASSERT_EQ(held.size(), 1u);
        held.front().respond(200, "{}");
        held.clear();
        runFor(0.1);
        ASSERT_TRUE(ui.tap(c.tapped)) << ui.error();
        // Only the asking button shows an alert on its second accepted tap, and its request waits
        // for the answer. The row and the picture have already sent theirs.
        if (!ui.alertText().empty()) {
            ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        }
        EXPECT_EQ(sent, 2) << "a tap once the work has answered";
        // Answers the second request too, so that the next case begins with an empty held and no
        // work out.
        held.front().respond(200, "{}");
        held.clear();
        runFor(0.1);
    }
}

TEST_F(ControlsTest, ATargetIsHeldWeakly) {
    struct Screen : ViewController {
        int hits = 0;
        void hit(Control&) { ++hits; }
    };
    auto screen = ViewController::create<Screen>();
    auto b = add(Button::create(Button::Type::Custom, {10, 10, 100, 40}));
    b->addTarget(screen, &Screen::hit, TouchUpInside);
    b->sendActions(TouchUpInside);
    EXPECT_EQ(screen->hits, 1);
    std::weak_ptr<Screen> weak = screen;
    screen.reset();
    // The test held the one owning reference. Its expiry shows that a target given as an object
    // and a method is not kept alive by the button.
    EXPECT_TRUE(weak.expired());
    b->sendActions(TouchUpInside);  // nothing to call, nothing breaks
}

TEST_F(ControlsTest, AddMakesNamesAndAttachesAView) {
    // The arguments after the frame and the name go on to the making of the button, here its type.
    // The view comes back already attached.
    auto b = root->view()->add<Button>({10, 10, 100, 40}, "sendButton", Button::Type::System);
    EXPECT_EQ(b->superview(), root->view());
    EXPECT_EQ(b->frame(), (Rect{10, 10, 100, 40}));
    EXPECT_EQ(b->buttonType(), Button::Type::System);
    EXPECT_TRUE(b->titleLabel()) << "made as make<> makes it";
    EXPECT_EQ(ui.find<Button>("sendButton"), b);
    auto label = b->superview()->add<Label>({0, 60, 100, 20});
    EXPECT_TRUE(label->name.empty());
    // A newly added view goes to the end of the subviews.
    EXPECT_EQ(root->view()->subviews().back(), label);
}

TEST_F(ControlsTest, WeakAsHoldsTheObjectWeaklyAsAnyOfItsClasses) {
    struct Screen : ViewController, TableViewDataSource {
        int numberOfRows(TableView&, int) override { return 0; }
        TableViewCellPtr cellForRow(TableView&, IndexPath) override { return nullptr; }
    };
    auto screen = ViewController::create<Screen>();
    std::weak_ptr<TableViewDataSource> source = screen->weakAs<TableViewDataSource>();
    std::weak_ptr<Screen> same = screen->weakAs<Screen>();
    // With two base classes the data source part can sit at another address than the whole object,
    // so the pointer is converted before the two are compared.
    EXPECT_EQ(source.lock().get(), static_cast<TableViewDataSource*>(screen.get()));
    // Two weak references are out and the count is still 1: weakAs leaves no owner behind.
    EXPECT_EQ(screen.use_count(), 1);
    screen.reset();
    EXPECT_TRUE(source.expired());
    EXPECT_TRUE(same.expired());
    // An object no shared pointer holds gives an empty reference instead of failing.
    Screen unheld;
    EXPECT_TRUE(unheld.weakAs<Screen>().expired());
}

TEST_F(ControlsTest, SwitchesAndSegmentsChangeThroughTaps) {
    auto sw = add(Switch::create({10, 10, 0, 0}));
    sw->name = "sound";
    int changes = 0;
    sw->addTarget([&](Control&) { ++changes; }, ValueChanged);
    ASSERT_TRUE(ui.tap("sound"));
    EXPECT_TRUE(sw->isOn());
    EXPECT_EQ(changes, 1);

    auto seg = add(SegmentedControl::create({"一天", "一周", "一月"}, {10, 60, 300, 30}));
    // Set before the target is added, so the index read later can come only from the tap.
    seg->setSelectedSegmentIndex(0);
    int index = -1;
    seg->addTarget([&](Control& c) { index = static_cast<SegmentedControl&>(c).selectedSegmentIndex(); },
                   ValueChanged);
    // Three segments share 300 points, 100 each. A touch 250 points in falls on the third, index
    // 2.
    ASSERT_TRUE(ui.tapAt({10 + 250, 75}));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(seg->dumpLine(), "segments: 一天 | 一周 | *一月*");
}

TEST_F(ControlsTest, LabelsSizeToTheirText) {
    auto l = Label::create({}, "开锁成功");
    l->font = Font::system(16);
    // CJK characters are as wide as the font size: 4 × 16 = 64.
    EXPECT_EQ(l->sizeThatFits({}), (Size{64, 20}));
    l->setText("abcd");
    // These letters take half the font size each: 4 × 8 = 32.
    EXPECT_EQ(l->sizeThatFits({}), (Size{32, 20}));
    l->setText("一二三四五六");
    // Zero lifts the bound on lines. Forty points hold two characters of 16, since a third would
    // need 48, so six characters make three lines and the width shrinks to the 32 in use.
    l->numberOfLines = 0;
    EXPECT_EQ(l->sizeThatFits({40, 0}), (Size{32, 58}));  // two per line, three lines
    l->numberOfLines = 2;
    // Two lines are allowed, so the height drops from 58 to 39 while the width is still that of
    // two characters.
    EXPECT_EQ(l->sizeThatFits({40, 0}), (Size{32, 39}));
}

TEST_F(ControlsTest, ALabelTooNarrowForItsTextCutsItAsItsModeSays) {
    // 10 points a digit: 60 points hold five digits and the ellipsis.
    auto l = Label::create({0, 0, 60, 20}, "13800138000");
    l->font = Font::system(20);
    // In the middle mode the five digits split three and two, the odd one going to the front. Clip
    // leaves the string whole and adds no ellipsis.
    const std::pair<LineBreakMode, const char*> cases[] = {{LineBreakMode::TruncateMiddle, "138…00"},
                                                           {LineBreakMode::TruncateTail, "13800…"},
                                                           {LineBreakMode::TruncateHead, "…38000"},
                                                           {LineBreakMode::Clip, "13800138000"}};
    for (const auto& [mode, shown] : cases) {
        l->lineBreakMode = mode;
        EXPECT_EQ(l->shownText(), shown);
    }
    l->lineBreakMode = LineBreakMode::TruncateMiddle;
    // Six digits need exactly 60 points, which still fits, so nothing is cut.
    l->setText("138001");
    EXPECT_EQ(l->shownText(), "138001");
    l->setText("一二三四");  // 20 points a character
    // Four characters need 80 points. The ellipsis takes 10, and the 50 left hold two characters
    // of 20, one on each side.
    EXPECT_EQ(l->shownText(), "一…四");
    // With lines unbounded the text may wrap, so it is shown whole at the same width.
    l->numberOfLines = 0;
    EXPECT_EQ(l->shownText(), "一二三四");
}

TEST_F(ControlsTest, FontsFallBackToTheSystemFont) {
    EXPECT_EQ(Font::withName("Roboto Condensed", 13), (Font{"Roboto Condensed", 13}));
    // withName swaps an unknown font for the system one of the same size, while named reports the
    // failure with an empty result.
    EXPECT_EQ(Font::withName("No Such Font", 15), Font::system(15));
    EXPECT_FALSE(Font::named("No Such Font", 15));
}

namespace {
// A delegate with one switch for both beginning to edit and clearing. It logs begins and ends with
// the field's name, which shows the order across two fields.
class Gate : public TextFieldDelegate {
  public:
    bool open = true;
    std::vector<std::string> calls;
    bool textFieldShouldBeginEditing(TextField&) override { return open; }
    void textFieldDidBeginEditing(TextField& f) override { calls.push_back("begin " + f.name); }
    void textFieldDidEndEditing(TextField& f) override { calls.push_back("end " + f.name); }
    bool textFieldShouldClear(TextField&) override { return open; }
};
}  // namespace

TEST_F(ControlsTest, FieldsBeginAndEndEditingThroughTheirDelegate) {
    auto gate = std::make_shared<Gate>();
    auto a = add(TextField::create({10, 10, 200, 30}));
    a->name = "a";
    auto b = add(TextField::create({10, 50, 200, 30}));
    b->name = "b";
    a->delegate = b->delegate = gate;
    int shows = 0, hides = 0, changes = 0;
    auto owner = std::make_shared<int>();
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(owner, Keyboard::kWillShowNotification, [&](auto&) { ++shows; });
    center.addObserver(owner, Keyboard::kWillHideNotification, [&](auto&) { ++hides; });
    center.addObserver(owner, TextField::kTextDidChangeNotification, [&](auto&) { ++changes; });

    gate->open = false;
    // A refusal from the delegate makes type fail. No character goes in, as the change count
    // further down confirms.
    EXPECT_FALSE(ui.type("a", "x"));
    gate->open = true;
    ASSERT_TRUE(ui.type("a", "xy"));
    ASSERT_TRUE(ui.type("b", "z"));  // the keyboard stays up from field to field
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(hides, 0);
    // One note for each typed character: two for "xy" and one for "z".
    EXPECT_EQ(changes, 3);
    // Typing into b ends the editing of a first. The keyboard counts stay unchanged through that
    // switch.
    EXPECT_EQ(gate->calls, (std::vector<std::string>{"begin a", "end a", "begin b"}));
    // Called on the containing view, it reaches the field inside that is being edited, and now the
    // keyboard does hide.
    root->view()->endEditing(true);
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(b->isEditing());
    gate->open = false;
    // Clearing asks the delegate even when the field is no longer being edited, and a refusal
    // keeps the text.
    EXPECT_FALSE(b->clear());
    EXPECT_EQ(b->text(), "z");
}

TEST_F(ControlsTest, TypingCountsUtf16Units) {
    auto f = add(TextField::create({10, 10, 200, 30}));
    f->name = "f";
    ASSERT_TRUE(ui.type("f", "锁😀a"));
    // The emoji lies outside the basic plane and takes a surrogate pair: 1 + 2 + 1 = 4 units.
    EXPECT_EQ(utf16Length(f->text()), 4u);
    // A range is a start and a length in these units, so {1, 2} covers the whole pair and cuts no
    // character in half.
    EXPECT_EQ(replaceUtf16(f->text(), {1, 2}, ""), "锁a");
    ASSERT_TRUE(ui.clear("f"));
    EXPECT_EQ(f->text(), "");
}

namespace {
// Allows every change and counts the questions, so that a test can tell whether a change got as
// far as the delegate.
class Asked : public TextFieldDelegate {
  public:
    int asked = 0;
    bool shouldChangeCharacters(TextField&, TextRange, const std::string&) override {
        ++asked;
        return true;
    }
};
}  // namespace

TEST_F(ControlsTest, AFieldsLimitRefusesAWholeChangeBeforeItsDelegateIsAsked) {
    using Limit = TextField::Limit;
    // One replacement on a field that already holds text. accepted is the result expected from
    // replace, and toldTooLong says whether the limit's tooLong callback runs; a refusal can be
    // silent.
    struct Case {
        const char* what;
        Limit limit;
        const char* text;
        TextRange range;
        const char* replacement;
        bool accepted;
        bool toldTooLong;
    };
    // With this flag a text beyond the bound may be shortened at its end, but a cut elsewhere has
    // to bring it back within the bound.
    const Limit endOnly{.maxLength = 4, .shortensAtEndOnly = true};
    // Replacing {1, 2} of "abcd" with "xy" gives 4 - 2 + 2 = 4 and passes, while "xyz" gives 5 and
    // is refused. Six characters under a bound of 4 may lose one, since 5 is still too long but
    // shorter. With a wrong character the refusal is silent even past the bound: 10 digits and
    // "ab" would make 12 of 11. By width, "ab" counts 2 and "门锁" 4, which just fits 6.
    const Case cases[] = {
        {"an emoji counts two units", {4}, "锁😀", {3, 0}, "a", true, false},
        {"one unit over", {4}, "锁😀a", {4, 0}, "b", false, true},
        {"an emoji that would end past the bound", {4}, "锁锁锁", {3, 0}, "😀", false, true},
        {"CJK counts one unit each", {2}, "", {0, 0}, "门锁", true, false},
        {"a replaced selection frees its units", {4}, "abcd", {1, 2}, "xy", true, false},
        {"a replaced selection that grows the text", {4}, "abcd", {1, 2}, "xyz", false, true},
        {"a digit", {11, true}, "138", {3, 0}, "0", true, false},
        {"a letter among digits, silently", {11, true}, "138", {3, 0}, "0a", false, false},
        {"an overflowing pasted number", {11, true}, "", {0, 0}, "138001380001", false, true},
        {"a pasted number that fits", {11, true}, "", {0, 0}, "13800138000", true, false},
        {"letters past the bound, silently", {11, true}, "1380013800", {10, 0}, "ab", false, false},
        {"deleting from a text set beyond the bound", {4}, "一二三四五六", {0, 1}, "", true, false},
        {"from the end only: the front", endOnly, "一二三四五六", {0, 1}, "", false, true},
        {"from the end only: the end", endOnly, "一二三四五六", {4, 2}, "", true, false},
        {"from the end only: back within the bound", endOnly, "一二三四五", {0, 1}, "", true, false},
        {"width: CJK counts two", {.maxWidth = 6}, "ab", {2, 0}, "门锁", true, false},
        {"width: one over", {.maxWidth = 6}, "ab门锁", {6, 0}, "c", false, true},
        {"no limit", {}, "😀😀😀", {6, 0}, "any text at all", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = TextField::create();
        auto asked = std::make_shared<Asked>();
        f->delegate = asked;
        bool told = false;
        // A copy, because the case is const and each round needs a callback that writes to its own
        // told flag.
        auto limit = c.limit;
        limit.tooLong = [&] { told = true; };
        f->setLimit(limit);
        // setText is not held to the limit: the cases that start with six characters under a bound
        // of 4 depend on it being taken whole.
        f->setText(c.text);
        EXPECT_EQ(f->replace(c.range, c.replacement), c.accepted);
        // A change is taken whole or not at all, so after a refusal the starting text is still
        // there unchanged.
        EXPECT_EQ(f->text(), c.accepted ? replaceUtf16(c.text, c.range, c.replacement) : c.text);
        EXPECT_EQ(told, c.toldTooLong);
        EXPECT_EQ(asked->asked, c.accepted ? 1 : 0) << "the delegate hears only what the limit lets through";
    }

    auto f = add(TextField::create({10, 10, 200, 30}));
    f->name = "f";
    f->setLimit({3, true});
    ASSERT_TRUE(ui.type("f", "1a2😀34"));
    // Typing goes in piece by piece, so the letter and the emoji are dropped one at a time and the
    // digits around them stay. The 4 finds the three places full. A single replace with the same
    // text would be refused as a whole.
    EXPECT_EQ(f->text(), "123") << "typing keeps the digits that fit";
    ASSERT_TRUE(ui.clear("f"));
}

// A control beside a field's text (the address book's button in its right view) is on show as the
// phone shows it: the screen prints it under the field and a finger reaches it.
TEST_F(ControlsTest, AButtonBesideAFieldsTextPrintsAndTakesItsTap) {
    auto f = add(TextField::create({10, 10, 200, 30}));
    f->name = "phone";
    auto contacts = Button::create(Button::Type::Custom, {0, 0, 50, 30});
    contacts->setTitle("通讯录");
    int taps = 0;
    contacts->addTarget([&](Control&) { ++taps; }, TouchUpInside);
    f->rightView = contacts;
    f->rightViewMode = TextField::ViewMode::Always;
    // Side views are placed during layout, so this has to run before the screen is dumped or
    // tapped.
    f->layoutIfNeeded();
    const auto screen = ui.dump();
    EXPECT_NE(screen.find("[通讯录]"), std::string::npos) << screen;
    ASSERT_TRUE(ui.tap("通讯录")) << ui.error();
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(f->isFirstResponder()) << "the tap was the button's, not the field's";
}

TEST_F(ControlsTest, ASideViewIsInTheFieldAsItsModeSaysAndKeepsItsOwnHiddenFlag) {
    auto f = add(TextField::create({10, 10, 200, 30}));
    f->name = "f";
    auto mark = ImageView::create({0, 0, 30, 30});
    mark->setHidden(true);
    f->rightView = mark;
    f->rightViewMode = TextField::ViewMode::WhileEditing;
    f->layoutIfNeeded();
    // The field is not being edited yet, so under WhileEditing the view is not in the hierarchy at
    // all, which is more than being hidden.
    EXPECT_EQ(mark->superview(), nullptr);
    ASSERT_TRUE(ui.type("f", "x"));
    // Asks for a fresh layout pass, in which the field decides again which side view belongs in
    // it.
    f->setNeedsLayout();
    f->layoutIfNeeded();
    EXPECT_EQ(mark->superview(), f);
    // Placed at the right edge in the field's own coordinates: 200 wide less the view's 30 gives x
    // = 170.
    EXPECT_EQ(mark->frame(), (Rect{170, 0, 30, 30}));
    // The field shows or drops a side view by attaching or detaching it and leaves the hidden flag
    // to the owner, whichever way it is set.
    EXPECT_TRUE(mark->isHidden()) << "the owner hid it";
    mark->setHidden(false);
    f->setNeedsLayout();
    f->layoutIfNeeded();
    EXPECT_FALSE(mark->isHidden());

    auto other = ImageView::create({0, 0, 20, 20});
    f->rightView = other;
    f->setNeedsLayout();
    f->layoutIfNeeded();
    EXPECT_EQ(mark->superview(), nullptr) << "a replaced view leaves the field";
    EXPECT_EQ(other->superview(), f);
}
