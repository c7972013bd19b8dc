/*
 * Keeps a current page index and moves it with two arrows that carry the numbers of the
 * neighbouring pages. Taps arrive as tags in StrectButtonTouchEnded, which either steps through
 * showPage, closes the window or swaps it. The widget pointers refer to nodes in the window's own
 * tree and must not be used once that tree is gone.
 */
#pragma once
// The VIP privileges, one page per VIP level (vipprivilege.csv), with the player's VIP level and
// bar; its recharge button swaps it for the recharge window.
#include <string>

#include "data/ConfigRecords.h"
#include "engine/CharMapLabel.h"
#include "engine/Label.h"
#include "engine/ProgressTimer.h"
#include "engine/ScrollView.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class StretchButton;

class PrivilegeLayer : public TouchDispatcherLayer,
                       public StretchButtonDelgate,
                       public PopupWindowDelegate,
                       public engine::ScrollViewDelegate {
public:
    // Tags have a meaning only within their own window: 1000 closes this one, but in RechargeLayer
    // it opens the privileges.
    enum Tag { kClose = 1000, kRecharge = 1001, kPrevious = 1002, kNext = 1003 };

    static PrivilegeLayer* create();
    bool init() override;
    const char* typeName() const override { return "PrivilegeLayer"; }
    void onEnter() override;
    void keyBackClicked() override;

    // Meant for init alone: it sets count_ to 0 without redrawing, and showPage then refuses every
    // index.
    void InitData();
    static float GetVipProgressByExp(unsigned exp, unsigned* shown, unsigned* needed, unsigned* level);
    // Shows the page of that index (0 first); out of range: nothing changes.
    void showPage(int index);

    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void scrollViewDidScroll(engine::ScrollView*) override {}
    void scrollViewDidZoom(engine::ScrollView*) override {}

    // Inspection (tests, the scripted player).
    int pageIndex() const { return page_; }
    int pageCount() const { return count_; }
    engine::Label* pageText() const { return text_; }
    engine::ScrollView* pageView() const { return view_; }
    StretchButton* leftArrow() const { return left_; }
    StretchButton* rightArrow() const { return right_; }
    engine::Label* leftNumber() const { return leftNumber_; }
    engine::Label* rightNumber() const { return rightNumber_; }
    StretchButton* closeButton() const { return close_; }
    StretchButton* rechargeButton() const { return recharge_; }

private:
    void updateArrows();
    void close();

    StretchButton* left_ = nullptr;
    StretchButton* right_ = nullptr;
    // Counts from 0 and stays below count_, except that it is 0 for an empty table.
    int page_ = 0;
    // The table's row count, read once in init.
    int count_ = 0;
    engine::Label* text_ = nullptr;
    engine::ScrollView* view_ = nullptr;
    // Stays null when its arrow could not be built, and updateArrows then skips it.
    engine::Label* leftNumber_ = nullptr;
    engine::Label* rightNumber_ = nullptr;
    // A copy of the shown row, not a pointer into the table.
    tagVipPrivilegeData data_;
    std::string fontName_;
    float fontSize_ = 30;
    StretchButton* close_ = nullptr;
    StretchButton* recharge_ = nullptr;
    // Set by close or by the swap and not cleared again.
    bool closing_ = false;
};
