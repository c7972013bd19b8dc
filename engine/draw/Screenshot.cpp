/*
 * Asks a renderer for its frame as RGBA bytes and writes them to a PNG file. If either step fails,
 * the reason is logged and false returned. The shorter overload uses the Director's renderer.
 */
#include "engine/Screenshot.h"

#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Log.h"

namespace engine {

bool saveScreenshot(Renderer& renderer, const std::string& pngPath) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!renderer.readFrame(rgba, w, h)) {
        log("screenshot: the %s backend keeps no frame", renderer.name());
        return false;
    }
    if (!savePng(pngPath, w, h, rgba.data())) {
        log("screenshot: cannot write %s", pngPath.c_str());
        return false;
    }
    return true;
}

bool saveScreenshot(const std::string& pngPath) { return saveScreenshot(Director::instance().renderer(), pngPath); }

}  // namespace engine
