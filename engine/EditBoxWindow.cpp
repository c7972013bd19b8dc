// The edit box in the window. Text, backspace and return are all taken from one
// event watch, so they reach the box in the order they were typed (the watch
// sees events as they are queued, before the host's loop polls them).
#include <SDL2/SDL.h>

#include <cstring>
#include <string>

#include "engine/EditBox.h"
#include "engine/host/SdlHost.h"

namespace engine {

namespace {

int SDLCALL watchKeys(void*, SDL_Event* e) {
    if (!EditBox::focused()) return 1;
    if (e->type == SDL_TEXTINPUT) {
        EditBox::routeTextInput(std::string(e->text.text, strnlen(e->text.text, sizeof(e->text.text))));
        return 1;
    }
    if (e->type != SDL_KEYDOWN) return 1;
    SDL_Keycode k = e->key.keysym.sym;
    if (k == SDLK_BACKSPACE) EditBox::routeBackspace();
    else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) EditBox::routeReturn();
    return 1;
}

}  // namespace

void editBoxWindowKeyboard(bool open) {
    SdlHost* host = SdlHost::current();
    if (!host) return;   // headless: tests type through insertText
    if (!open) {
        host->stopTextInput();
        return;
    }
    host->startTextInput();
    // Again on every open: the watch list goes when SDL's event loop stops.
    SDL_DelEventWatch(watchKeys, nullptr);
    SDL_AddEventWatch(watchKeys, nullptr);
}

}  // namespace engine
