#pragma once
// Saves the frame last drawn by the GL backend (window or offscreen) as a PNG.
#include <string>

namespace engine {

class Renderer;

// Reads the renderer's current frame; call after drawing and before the buffers swap.
// False with a log line when the backend keeps no frame (null) or the file cannot be written.
bool saveScreenshot(Renderer& renderer, const std::string& pngPath);
bool saveScreenshot(const std::string& pngPath);  // the director's renderer

}  // namespace engine
