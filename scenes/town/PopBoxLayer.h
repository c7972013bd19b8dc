#pragma once
// The small confirmation box of the account dialogs: a title picture over a frame with three
// lines and an OK button. Modal while it is up; its button takes it away at once.
#include <string>

#include "engine/Label.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class StretchButton;

class PopBoxLayer : public TouchDispatcherLayer, public StretchButtonDelgate {
public:
    static constexpr int kOkTag = 1;
    static constexpr float kWidth = 583, kHeight = 266;

    // title is a picture path, the lines are texts. Null when the box cannot be built. The box's
    // content is its frame, anchored at its middle: set its position where its middle goes.
    static PopBoxLayer* createWithPopBoxLayer(const std::string& title, const std::string& line1,
                                              const std::string& line2, const std::string& line3);
    bool init(const std::string& title, const std::string& line1, const std::string& line2,
              const std::string& line3);
    const char* typeName() const override { return "PopBoxLayer"; }

    void StrectButtonTouchEnded(int tag, engine::Node* button) override;

    engine::Label* line(int index) const { return index >= 0 && index < 3 ? lines_[index] : nullptr; }
    StretchButton* okButton() const { return ok_; }

private:
    engine::Label* lines_[3] = {nullptr, nullptr, nullptr};
    StretchButton* ok_ = nullptr;
};
