/*
 * Turns touches on a menu into item activations. Menu follows one touch from touchBegan until it
 * ends or is cancelled; selected_ is the item under the finger and may be null in between. Items
 * answer through selected, unselected and activate: sprite items swap pictures, toggle items step
 * to their next sub-item, and activation then runs the stored callback. As a Layer, the menu gets
 * its touch registration when it enters.
 */
#include "engine/Menu.h"

#include <algorithm>

#include "engine/Director.h"

namespace engine {

// ---- items ----

MenuItem* MenuItem::create(MenuCallback cb) {
    return createWithInit<MenuItem>([&](MenuItem* m) { return m->initWithCallback(std::move(cb)); });
}

bool MenuItem::initWithCallback(MenuCallback cb) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    callback_ = std::move(cb);
    return true;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    RefPtr<MenuItem> keep(this);   // the callback may remove the menu
    // Calls a copy, since the callback may use setCallback and would otherwise destroy the
    // function that is still running.
    MenuCallback cb = callback_;
    cb(this);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, MenuCallback cb) {
    return createWithInit<MenuItemSprite>(
        [&](MenuItemSprite* m) { return m->initWithNodes(normal, selected, disabled, std::move(cb)); });
}

bool MenuItemSprite::initWithNodes(Node* normal, Node* selected, Node* disabled, MenuCallback cb) {
    if (!initWithCallback(std::move(cb))) return false;
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// Puts n into one of the three picture slots as a child at z; null empties the slot and the same
// node again changes nothing. The slot is overwritten before updateImages runs, because the
// removed node may be gone by then.
void MenuItemSprite::replaceImage(Node*& slot, Node* n, int z) {
    if (slot == n) return;
    if (slot) removeChild(slot, true);
    slot = n;
    if (n) {
        if (n->getParent()) n->removeFromParentAndCleanup(false);
        n->ignoreAnchorPointForPosition(false);
        n->setAnchorPoint(Vec2(0, 0));
        n->setPosition(0, 0);
        addChild(n, z);
    }
    updateImages();
}

void MenuItemSprite::setNormalImage(Node* n) {
    replaceImage(normal_, n, 0);
    if (normal_) setContentSize(normal_->getContentSize());
}
void MenuItemSprite::setSelectedImage(Node* n) { replaceImage(selectedImage_, n, 1); }
void MenuItemSprite::setDisabledImage(Node* n) { replaceImage(disabled_, n, 2); }

// Disabled wins over selected: a disabled item without a disabled picture shows the normal one,
// even while selected_ is set.
Node* MenuItemSprite::shownImage() const {
    if (!enabled_ && disabled_) return disabled_;
    if (enabled_ && selected_ && selectedImage_) return selectedImage_;
    return normal_;
}

void MenuItemSprite::updateImages() {
    Node* shown = shownImage();
    for (Node* n : {normal_, selectedImage_, disabled_})
        if (n) n->setVisible(n == shown);
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImages();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemSprite::setEnabled(bool e) {
    MenuItem::setEnabled(e);
    updateImages();
}

MenuItemToggle* MenuItemToggle::create(const std::vector<MenuItem*>& items, MenuCallback cb) {
    return createWithInit<MenuItemToggle>([&](MenuItemToggle* t) {
        if (!t->initWithCallback(std::move(cb))) return false;
        t->setCascadeOpacityEnabled(true);
        t->setCascadeColorEnabled(true);
        for (MenuItem* i : items) t->addSubItem(i);
        t->setSelectedIndex(0);
        return true;
    });
}

MenuItemToggle::~MenuItemToggle() {
    for (MenuItem* i : items_) i->release();
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item) return;
    // Only the current sub-item is a child and so held by the tree; the toggle needs its own
    // reference to keep the others alive until its destructor.
    item->retain();
    items_.push_back(item);
    if (items_.size() == 1) setSelectedIndex(0);
}

void MenuItemToggle::setSelectedIndex(unsigned i) {
    if (items_.empty()) return;
    // An index past the end selects the first item.
    if (i >= items_.size()) i = 0;
    // The old item is detached even if it is chosen again, as addChild refuses a node that has a
    // parent. Without cleanup its actions and schedules are kept for its next turn.
    if (MenuItem* old = selectedItem()) {
        if (old->getParent() == this) removeChild(old, false);
    }
    index_ = i;
    MenuItem* item = items_[i];
    item->ignoreAnchorPointForPosition(false);
    item->setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(item->getContentSize());
    item->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    item->setEnabled(enabled_);
    addChild(item);
}

void MenuItemToggle::activate() {
    if (!enabled_) return;
    // With three items, index 2 steps to (2 + 1) % 3 = 0. The step comes first, so the callback
    // already reads the new index.
    if (!items_.empty()) setSelectedIndex((index_ + 1) % items_.size());
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* i = selectedItem()) i->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* i = selectedItem()) i->unselected();
}

void MenuItemToggle::setEnabled(bool e) {
    MenuItem::setEnabled(e);
    for (MenuItem* i : items_) i->setEnabled(e);
}

// ---- menu ----

Menu* Menu::create(const std::vector<MenuItem*>& items, int priority) {
    return createWithInit<Menu>([&](Menu* m) { return m->initWithItems(items, priority); });
}

bool Menu::initWithItems(const std::vector<MenuItem*>& items, int priority) {
    if (!Layer::init()) return false;
    setPosition(0, 0);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(priority);
    setSwallowsTouches(true);
    // Rising z keeps the list order, so where items overlap the later one is drawn on top and is
    // also found first by itemForTouch.
    int z = 0;
    for (MenuItem* i : items)
        if (i) addChild(i, z++);
    setTouchEnabled(true);
    return true;
}

void Menu::setEnabled(bool e) {
    enabled_ = e;
    // With an item selected, the touch in progress is dropped: once tracking_ is false, its later
    // moves and its end are ignored.
    if (!e && selected_) {
        selected_->unselected();
        selected_ = nullptr;
        tracking_ = false;
    }
}

namespace {
// A hidden ancestor hides the menu as well, so the whole parent chain is checked.
bool shown(const Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}
}  // namespace

MenuItem* Menu::itemForTouch(Touch* touch) const {
    const Vec2 world = touch->getLocation();
    // Topmost first: children are drawn in order, so walk them backwards.
    const auto& kids = getChildren();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // The conversion undoes the item's position, scale and rotation, so the test uses its
        // plain content size. Edges count: in a 100 by 40 item (100, 40) hits and (101, 40) does
        // not.
        Vec2 local = item->convertToNodeSpace(world);
        const Size& s = item->getContentSize();
        if (local.x >= 0 && local.y >= 0 && local.x <= s.width && local.y <= s.height) return item;
    }
    return nullptr;
}

bool Menu::touchBegan(Touch* touch) {
    // One touch at a time: a second finger is refused while the first is tracked.
    if (tracking_ || !enabled_ || !shown(this)) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    selected_ = item;
    selected_->selected();
    tracking_ = true;
    return true;
}

void Menu::touchMoved(Touch* touch) {
    if (!tracking_) return;
    MenuItem* item = itemForTouch(touch);
    if (item == selected_) return;
    if (selected_) selected_->unselected();
    // Null when the finger has left the items. tracking_ stays true, so sliding back onto an
    // enabled item selects it, even if it is not the one first touched.
    selected_ = item;
    if (selected_) selected_->selected();
}

void Menu::touchEnded(Touch* touch) {
    if (!tracking_) return;
    // The tracking state is cleared before the callback runs, so the callback may disable or
    // remove the menu without this item being unselected twice. The two references below keep menu
    // and item alive until activate returns.
    tracking_ = false;
    MenuItem* item = selected_;
    selected_ = nullptr;
    if (!item) return;
    RefPtr<Menu> keep(this);
    RefPtr<MenuItem> keepItem(item);
    item->unselected();
    item->activate();
}

void Menu::touchCancelled(Touch* touch) {
    if (!tracking_) return;
    tracking_ = false;
    if (selected_) selected_->unselected();
    selected_ = nullptr;
}

void Menu::onExit() {
    // A menu taken off stage in mid touch would otherwise return with an item still selected and
    // refuse new touches.
    if (selected_) selected_->unselected();
    selected_ = nullptr;
    tracking_ = false;
    Layer::onExit();
}

void Menu::alignItemsVertically(float padding) {
    // Starts one padding short, as the loop adds one for each item: heights 40 and 60 with padding
    // 5 give -5 + 45 + 65 = 105. The centres then lie 32.5 above and 22.5 below the middle. This
    // relies on the centre anchor set in initWithCallback.
    float height = -padding;
    std::vector<MenuItem*> items;
    for (Node* n : getChildren())
        if (auto* i = dynamic_cast<MenuItem*>(n)) items.push_back(i);
    for (MenuItem* i : items) height += i->getContentSize().height * i->getScaleY() + padding;
    float y = getContentSize().height / 2 + height / 2;
    for (MenuItem* i : items) {
        float h = i->getContentSize().height * i->getScaleY();
        i->setPosition(getContentSize().width / 2, y - h / 2);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    float width = -padding;
    std::vector<MenuItem*> items;
    for (Node* n : getChildren())
        if (auto* i = dynamic_cast<MenuItem*>(n)) items.push_back(i);
    for (MenuItem* i : items) width += i->getContentSize().width * i->getScaleX() + padding;
    // The left edge of the row. Items run from here towards larger x, while the vertical layout
    // runs towards smaller y.
    float x = getContentSize().width / 2 - width / 2;
    for (MenuItem* i : items) {
        float w = i->getContentSize().width * i->getScaleX();
        i->setPosition(x + w / 2, getContentSize().height / 2);
        x += w + padding;
    }
}

}  // namespace engine
