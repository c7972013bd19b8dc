// Kept apart from Menu.cpp: the only menu code that needs sprites.
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace engine {

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, MenuCallback cb) {
    Node* normal = normalFile.empty() ? nullptr : Sprite::create(normalFile);
    // Only the normal picture is required, as it gives the item its size. A null selected or
    // disabled sprite just leaves its slot empty, and shownImage falls back to the normal one.
    if (!normal) return nullptr;
    Node* selected = selectedFile.empty() ? nullptr : Sprite::create(selectedFile);
    Node* disabled = disabledFile.empty() ? nullptr : Sprite::create(disabledFile);
    return createWithInit<MenuItemImage>(
        [&](MenuItemImage* m) { return m->initWithNodes(normal, selected, disabled, std::move(cb)); });
}

}  // namespace engine
