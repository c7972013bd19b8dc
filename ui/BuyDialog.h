#pragma once
// Confirms a vitality purchase and shows how many purchases are left today. Cancel closes it;
// OK asks the delegate to buy (the dialog itself sends the request when it is its own delegate).
#include "engine/Label.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class BuyDialog : public TouchDispatcherLayer, public StretchButtonDelgate, public DialogDelegate {
public:
    enum ButtonTag { kCancelButton = 1, kOkButton = 2 };
    static constexpr unsigned kDoubleVitalityActivity = 16;

    static BuyDialog* Create(int, int, int);   // the numbers are not used
    static bool isDoubleVitality();

    using TouchDispatcherLayer::init;
    virtual bool init(int, int, int);
    const char* typeName() const override { return "BuyDialog"; }
    void setDelegate(DialogDelegate* d) { delegate_ = d; }
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void LeftClick() override {}
    void RightClick() override;

    engine::Label* priceText() const { return first_; }
    engine::Label* countText() const { return second_; }

private:
    engine::Label* first_ = nullptr;
    DialogDelegate* delegate_ = nullptr;
    engine::Label* second_ = nullptr;
};
