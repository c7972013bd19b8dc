#pragma once
// Picture decoding: PNG and JPG through SDL_image, ".pvr.ccz" (a zlib container around an
// uncompressed PVR picture, RGBA8888 or RGBA4444 only) and PNG writing.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top first
    bool premultiplied = false;
};

// Decodes bytes; the name picks the format (".pvr.ccz", ".pvr", else SDL_image).
// Safe on worker threads. False with a reason in error.
bool decodeImage(const std::string& name, const std::string& bytes, Image& out, std::string& error);
bool decodeImageFile(const std::string& fullPath, Image& out, std::string& error);
bool decodePvrCcz(const std::string& bytes, bool premultipliedDefault, Image& out, std::string& error);
bool decodePvr(const std::string& bytes, bool premultipliedDefault, Image& out, std::string& error);

// Rows top first.
bool savePng(const std::string& path, int width, int height, const uint8_t* rgba);

// The process-wide "PVR carries premultiplied alpha" flag.
void setPvrPremultipliedAlpha(bool on);
bool pvrPremultipliedAlpha();

}  // namespace engine
