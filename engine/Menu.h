#pragma once
// Menus of tappable items. A menu is a window-sized layer at (0, 0); its items
// are placed in its space. It claims a touch that begins on an enabled item,
// shows that item selected while the finger is on it and activates the item
// under the finger when the touch ends.
#include <functional>
#include <string>
#include <vector>

#include "engine/Layer.h"

namespace engine {

using MenuCallback = std::function<void(Node* sender)>;

class MenuItem : public Node {
public:
    static MenuItem* create(MenuCallback cb = nullptr);
    bool initWithCallback(MenuCallback cb);
    const char* typeName() const override { return "MenuItem"; }

    virtual void activate();     // runs the callback when enabled
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    virtual void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    void setCallback(MenuCallback cb) { callback_ = std::move(cb); }
    Rect rect() const { return boundingBox(); }   // in the menu's space

protected:
    MenuCallback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// Three pictures (any nodes): normal, selected (falls back to normal) and
// disabled (falls back to normal). The item's size is the normal picture's.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr, MenuCallback cb = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, MenuCallback cb) {
        return create(normal, selected, nullptr, std::move(cb));
    }
    bool initWithNodes(Node* normal, Node* selected, Node* disabled, MenuCallback cb);
    const char* typeName() const override { return "MenuItemSprite"; }

    void setNormalImage(Node* n);
    void setSelectedImage(Node* n);
    void setDisabledImage(Node* n);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }
    // Which picture shows now (for tests and dumps).
    Node* shownImage() const;

    void selected() override;
    void unselected() override;
    void setEnabled(bool e) override;

protected:
    void replaceImage(Node*& slot, Node* n, int z);
    void updateImages();
    Node* normal_ = nullptr;
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

// Pictures from image files; an empty name means none. A missing file gives
// null (and the log line of the sprite that failed).
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const std::string& disabledFile = "", MenuCallback cb = nullptr);
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile, MenuCallback cb) {
        return create(normalFile, selectedFile, "", std::move(cb));
    }
    const char* typeName() const override { return "MenuItemImage"; }
};

// Cycles through its sub-items on each activation, then runs its callback.
class MenuItemToggle : public MenuItem {
public:
    static MenuItemToggle* create(const std::vector<MenuItem*>& items, MenuCallback cb = nullptr);
    const char* typeName() const override { return "MenuItemToggle"; }
    ~MenuItemToggle() override;

    void addSubItem(MenuItem* item);
    const std::vector<MenuItem*>& getSubItems() const { return items_; }
    void setSelectedIndex(unsigned i);
    unsigned getSelectedIndex() const { return index_; }
    MenuItem* selectedItem() const { return index_ < items_.size() ? items_[index_] : nullptr; }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool e) override;

private:
    std::vector<MenuItem*> items_;   // retained
    unsigned index_ = 0;
};

class Menu : public Layer {
public:
    static constexpr int kDefaultPriority = 0;

    static Menu* create(const std::vector<MenuItem*>& items = {}, int priority = kDefaultPriority);
    bool initWithItems(const std::vector<MenuItem*>& items, int priority);
    bool init() override { return initWithItems({}, kDefaultPriority); }
    const char* typeName() const override { return "Menu"; }

    void setEnabled(bool e);
    bool isEnabled() const { return enabled_; }
    void alignItemsVertically(float padding = 5);
    void alignItemsHorizontally(float padding = 5);
    MenuItem* selectedItem() const { return selected_; }

    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;
    void onExit() override;

private:
    MenuItem* itemForTouch(Touch* touch) const;
    bool enabled_ = true;
    bool tracking_ = false;
    MenuItem* selected_ = nullptr;
};

}  // namespace engine
