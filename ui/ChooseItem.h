#pragma once
// A list row that behaves like a radio button within its group: touching a row selects it and
// unselects the other rows of the group through "CI_NOTIFICAITONSETITEMSELECTED".
#include <string>

#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"

class ChooseItem;

class ChooseItemDelegate {
public:
    virtual ~ChooseItemDelegate() = default;
    virtual void ItemTouchBegan(ChooseItem* item) {}
    virtual void ItemTouchMoved(ChooseItem* item) {}   // the touch left the row
    virtual void ItemTouchEnded(ChooseItem* item) {}   // the row was chosen
};

class ChooseItem : public engine::Layer {
public:
    static constexpr const char* CI_NOTIFICAITONSETITEMSELECTED = "CI_NOTIFICAITONSETITEMSELECTED";

    virtual bool initWithFiles(const std::string& normalFile, const std::string& selectedFile, int group);
    const char* typeName() const override { return "ChooseItem"; }

    void SetDelegate(ChooseItemDelegate* d) { delegate_ = d; }
    // Selects from code, replaying delegate calls by kind: 1 ended; 2 began, ended;
    // 3 began, moved, ended; other kinds none.
    void SetSelected(unsigned short kind);
    void callFuncForSetSelected(const engine::Payload& p);

    void onEnter() override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;

    bool isSelected() const { return selected_; }
    int group() const { return group_; }
    engine::Sprite* normalPicture() const { return normal_; }
    engine::Sprite* selectedPicture() const { return selectedPic_; }

protected:
    engine::Sprite* normal_ = nullptr;
    engine::Sprite* selectedPic_ = nullptr;
    bool selected_ = false;
    ChooseItemDelegate* delegate_ = nullptr;
    engine::Rect touchRect_;
    bool armed_ = true;
    int group_ = 0;

private:
    bool insideNormal(const engine::Vec2& world) const;
};

class MailChooseItem : public ChooseItem {
public:
    static MailChooseItem* createWithStateAndRecver(engine::Sprite* icon, engine::Label* label, int group);
    virtual bool initWithStateAndRecver(engine::Sprite* icon, engine::Label* label, int group);
    virtual void SetSpritePosition(const engine::Vec2& p);
    virtual void SetLabelPosition(const engine::Vec2& p);
    const char* typeName() const override { return "MailChooseItem"; }

    // The row selects itself with SetSelected(kind) the next time it enters the stage, once.
    void SetSelfConscious(bool on, unsigned short kind);
    void onEnter() override;

    engine::Sprite* stateIcon() const { return icon_; }
    engine::Label* label() const { return label_; }

protected:
    engine::Sprite* icon_ = nullptr;
    engine::Label* label_ = nullptr;
    bool selfConscious_ = false;
    unsigned short consciousType_ = 0;
};
