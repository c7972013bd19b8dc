// The yes/no and OK popup: its buttons' places, which answer each touch gives, and the
// delegate's closing defaults.
#include "scene_kit_support.h"
#include "ui/PopupWindow.h"

using namespace uitest;
using engine::test::dragBetween;
using engine::test::tap;
using engine::test::tapAt;

namespace {

// Keeps the answers in order of arrival, so a test compares the whole sequence at once. The
// overrides only record and never close, which is why one popup can be touched several times in a
// row.
struct Answers : PopupWindowDelegate {
    void OnPopupYesClicked(PopupWindow*) override { calls.push_back("yes"); }
    void OnPopupNoClicked(PopupWindow*) override { calls.push_back("no"); }
    void OnPopupOKClicked(PopupWindow*) override { calls.push_back("ok"); }
    void OnTouchOutOfWindow(PopupWindow*) override { calls.push_back("outside"); }
    std::vector<std::string> calls;
};

// Overrides only the outside touch: the buttons' defaults still close through the interface's own.
struct OutsideOnly : PopupWindowDelegate {
    void OnTouchOutOfWindow(PopupWindow*) override { ++outside; }
    int outside = 0;
};

// Each test runs on a fresh base scene holding a probe beneath the popups. The probe's began count
// shows whether a touch got past a popup to what lies below.
class Popup : public SceneKitTest {
protected:
    void SetUp() override {
        SceneKitTest::SetUp();
        layer = runBaseScene();
        probe = Probe::create(0);
        layer->addChild(probe);
    }
    // Fills the window before it joins the layer and steps one frame, so a caller can tap at once.
    // The delegate is handed over as a plain pointer: declare it before the call and keep it alive
    // while the window can be touched.
    PopupWindow* open(bool yesNo, PopupWindowDelegate* delegate) {
        PopupWindow* w = PopupWindow::create();
        if (yesNo) {
            w->InitWithYesNo(res::ui2_general_btnGExecute_png, res::ui2_character_chrOK_png,
                             res::ui2_character_chrCancel_png);
        } else {
            w->InitWithOK(res::ui2_general_btnGExecute_png, res::ui2_character_chrOK_png);
        }
        w->SetString("Leave the game?");
        w->SetDelegate(delegate);
        layer->addChild(w, 100);
        harness_.stepFrames(1);
        return w;
    }
    // World points: inside the frame away from the buttons, and outside the frame.
    Vec2 insideFrame(PopupWindow* w) const {
        // Ten units in from the frame's top left corner, since y grows upwards. The buttons stand
        // near the lower edge, so this point misses them. Taps take world points, hence the
        // conversion.
        engine::Node* f = w->getFrame();
        return f->convertToWorldSpace(Vec2(10, f->getContentSize().height - 10));
    }
    Vec2 outside() const { return Vec2(5, 5); }

    PlainScene* layer = nullptr;
    Probe* probe = nullptr;
};

TEST_F(Popup, YesAndNoSitTwelveApartAboutTheFrameCentre) {
    Answers a;
    PopupWindow* w = open(true, &a);
    StretchButton* yes = w->getFirstButton();
    StretchButton* no = w->getSecondButton();
    ASSERT_NE(yes, nullptr);
    ASSERT_NE(no, nullptr);
    EXPECT_EQ(yes->getButtonTag(), 100);
    EXPECT_EQ(no->getButtonTag(), 101);
    const float centre = w->getFrame()->getContentSize().width / 2;
    // The gap of 12 is split evenly about the centre, 6 to each side.
    EXPECT_FLOAT_EQ(yes->boundingBox().maxX(), centre - 6);
    EXPECT_FLOAT_EQ(no->boundingBox().minX(), centre + 6);
    const float height = yes->getPositionY();
    // Half the button's own height plus 20, so with a middle anchor its lower edge stands 20 above
    // the frame's bottom.
    EXPECT_FLOAT_EQ(height, yes->getContentSize().height / 2 + 20);

    // The first argument is the whole gap, so 40 puts 20 on each side. A second argument this
    // close to zero leaves the height alone, while the 70 further down moves both buttons.
    w->SetBtnPosition(40, 0.000001f);
    EXPECT_FLOAT_EQ(yes->boundingBox().maxX(), centre - 20);
    EXPECT_FLOAT_EQ(no->boundingBox().minX(), centre + 20);
    EXPECT_FLOAT_EQ(yes->getPositionY(), height);
    w->SetBtnPosition(40, 70);
    EXPECT_FLOAT_EQ(yes->getPositionY(), 70);
    EXPECT_FLOAT_EQ(no->getPositionY(), 70);

    // A later OK adds nothing.
    w->InitWithOK(res::ui2_general_btnGExecute_png, res::ui2_character_chrOK_png);
    // Searches the whole window, because a stray third button would not show through the two
    // getters.
    std::vector<StretchButton*> buttons;
    engine::test::findAllByType<StretchButton>(w, buttons);
    EXPECT_EQ(buttons.size(), 2u);
    EXPECT_EQ(w->getLabel()->getString(), "Leave the game?");
}

TEST_F(Popup, EachTouchGivesItsAnswer) {
    Answers a;
    PopupWindow* w = open(true, &a);
    tap(w->getFirstButton());
    tap(w->getSecondButton());
    tapAt(insideFrame(w));            // inside the frame, off the buttons: nothing
    tapAt(outside());
    dragBetween(insideFrame(w), outside());   // ends outside: outside
    // Five touches give four answers, as the tap on the bare frame adds none.
    EXPECT_EQ(a.calls, (std::vector<std::string>{"yes", "no", "outside", "outside"}));
    EXPECT_EQ(probe->began, 0);       // nothing below the popup heard any of it

    Answers b;
    // The first popup is still open, since its delegate only records. This one joins it at the
    // same z order, and being added later it gets the tap.
    PopupWindow* ok = open(false, &b);
    ASSERT_NE(ok->getFirstButton(), nullptr);
    EXPECT_EQ(ok->getFirstButton()->getButtonTag(), 102);
    EXPECT_EQ(ok->getSecondButton(), nullptr);
    EXPECT_FLOAT_EQ(ok->getFirstButton()->getPositionX(), ok->getFrame()->getContentSize().width / 2);
    tap(ok->getFirstButton());
    EXPECT_EQ(b.calls, (std::vector<std::string>{"ok"}));
}

TEST_F(Popup, TheDefaultsCloseTheWindow) {
    struct Case { const char* what; bool yesNo; int button; };   // button: 0 first, 1 second, -1 outside
    const Case cases[] = {{"yes", true, 0}, {"no", true, 1}, {"ok", false, 0}, {"outside", true, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The plain interface serves as the delegate here, so what closes the window is its own
        // default for each answer.
        PopupWindowDelegate defaults;
        PopupWindow* w = open(c.yesNo, &defaults);
        if (c.button == 0) tap(w->getFirstButton());
        else if (c.button == 1) tap(w->getSecondButton());
        else tapAt(outside());
        // Looks for a popup under the layer instead of asking w, which may be gone once the window
        // has closed.
        EXPECT_EQ(engine::test::findByType<PopupWindow>(layer), nullptr);
        harness_.stepFrames(1);
    }
    OutsideOnly custom;
    open(true, &custom);
    tap(engine::test::findByType<PopupWindow>(layer)->getFirstButton());
    EXPECT_EQ(custom.outside, 0);
    EXPECT_EQ(engine::test::findByType<PopupWindow>(layer), nullptr);
}

// With a null delegate nobody closes the window, yet it must go on swallowing touches, both on a
// button and outside the frame.
TEST_F(Popup, WithoutADelegateItStaysAndStillBlocks) {
    PopupWindow* w = open(true, nullptr);
    tap(w->getFirstButton());
    tapAt(outside());
    EXPECT_EQ(w->getParent(), layer);
    EXPECT_EQ(probe->began, 0);
}

TEST_F(Popup, OpensWithTheWindowAnimation) {
    Answers a;
    PopupWindow* w = open(true, &a);
    // While the opening animation runs, a tap on a button gives no answer. After 0.25 s the same
    // tap gets through.
    w->ShowUI(true);
    tap(w->getFirstButton());
    EXPECT_TRUE(a.calls.empty());
    harness_.advance(0.25);
    tap(w->getFirstButton());
    EXPECT_EQ(a.calls, (std::vector<std::string>{"yes"}));
}

}  // namespace
