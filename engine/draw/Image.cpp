/*
 * Turns encoded picture bytes into four-byte RGBA pixels in an Image, and writes such pixels out
 * as PNG. decodeImageFile loads a file and hands its bytes to decodeImage, which chooses a decoder
 * by the name's suffix: compressed PVR containers are inflated and passed on to the plain PVR
 * decoder, and other names go to SDL_image. A failed decode returns false with a message in error.
 * The process-wide premultiplied flag is read when a PVR picture is decoded, so it has to be set
 * before loading to have an effect.
 */
#include "engine/Image.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <zlib.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

namespace engine {
namespace {

// Atomic so that one thread may change it while another decodes. Pictures decoded earlier keep the
// value they were given.
std::atomic<bool> gPvrPremultiplied{false};

// Threads arriving together wait here until the one IMG_Init call has returned, so none of them
// decodes with a half-initialised library.
void initImageLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

// Folds upper-case ASCII in s but not in suffix, so the suffix must be passed in lower case:
// "HERO.PVR" matches ".pvr".
bool endsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char a = s[s.size() - n + i];
        if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
        if (a != suffix[i]) return false;
    }
    return true;
}

// Building the value from single bytes works on a host of either byte order and at unaligned
// addresses. The caller must have checked that four bytes are readable.
uint32_t readLe32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint32_t readBe32(const uint8_t* p) { return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24; }
uint16_t readBe16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

enum class PvrLayout { Rgba8888, Rgba4444, Unsupported };

// Expects a supported layout and sides already limited to kMaxSide. The length check comes before
// out is touched, so short input leaves the image as it was; bytes beyond the needed amount are
// ignored. The premultiplied flag is left to the caller.
bool copyPixels(PvrLayout layout, const uint8_t* data, size_t available, int w, int h, Image& out, std::string& error) {
    size_t bpp = layout == PvrLayout::Rgba8888 ? 4 : 2;
    // The largest case, 16384 x 16384 x 4, is 2^30 bytes, which fits even a 32-bit size_t.
    size_t need = size_t(w) * size_t(h) * bpp;
    if (available < need) {
        error = "PVR picture data is shorter than its size says";
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.resize(size_t(w) * size_t(h) * 4);
    if (layout == PvrLayout::Rgba8888) {
        std::memcpy(out.rgba.data(), data, need);
    } else {
        for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) {
            // Texels are little-endian with red in the top four bits. Multiplying by 17 spreads
            // 0..15 over exactly 0..255: bytes 0F F8 give 0xF80F, hence red 255, green 136, blue
            // 0, alpha 255.
            uint16_t v = uint16_t(data[2 * i] | data[2 * i + 1] << 8);
            out.rgba[4 * i + 0] = uint8_t(((v >> 12) & 0xf) * 17);
            out.rgba[4 * i + 1] = uint8_t(((v >> 8) & 0xf) * 17);
            out.rgba[4 * i + 2] = uint8_t(((v >> 4) & 0xf) * 17);
            out.rgba[4 * i + 3] = uint8_t((v & 0xf) * 17);
        }
    }
    return true;
}

constexpr int kMaxSide = 16384;

}  // namespace

void setPvrPremultipliedAlpha(bool on) { gPvrPremultiplied = on; }
bool pvrPremultipliedAlpha() { return gPvrPremultiplied; }

bool decodePvr(const std::string& bytes, bool premultipliedDefault, Image& out, std::string& error) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    // 52 bytes cover the fixed fields read for both versions, including the version 3 metadata
    // length at 48 and the version 2 tag at 44.
    if (bytes.size() < 52) {
        error = "PVR header is truncated";
        return false;
    }
    if (readLe32(p) == 0x03525650) {  // version 3
        uint32_t flags = readLe32(p + 4);
        uint32_t fmtLow = readLe32(p + 8), fmtHigh = readLe32(p + 12);
        uint32_t height = readLe32(p + 24), width = readLe32(p + 28);
        uint32_t meta = readLe32(p + 48);
        PvrLayout layout = PvrLayout::Unsupported;
        uint32_t order = fmtLow;  // channel letters, first channel in the lowest byte
        if (order == ('r' | 'g' << 8 | 'b' << 16 | uint32_t('a') << 24)) {
            // The high word holds the bits per channel, one byte each, so four eights or four
            // fours are accepted and anything else stays Unsupported.
            if (fmtHigh == 0x08080808u) layout = PvrLayout::Rgba8888;
            if (fmtHigh == 0x04040404u) layout = PvrLayout::Rgba4444;
        }
        if (layout == PvrLayout::Unsupported) {
            std::ostringstream s;
            s << "PVR pixel format 0x" << std::hex << fmtHigh << "_" << fmtLow
              << " is not supported (only uncompressed RGBA8888 and RGBA4444)";
            error = s.str();
            return false;
        }
        // Must precede the casts to int and the size arithmetic in copyPixels, which rely on small
        // positive sides.
        if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
            error = "PVR picture size is out of range";
            return false;
        }
        size_t offset = 52 + size_t(meta);
        // Keeps the subtraction below from wrapping. An offset equal to the size passes here, and
        // copyPixels then rejects the empty remainder.
        if (offset > bytes.size()) {
            error = "PVR metadata runs past the end";
            return false;
        }
        if (!copyPixels(layout, p + offset, bytes.size() - offset, int(width), int(height), out, error)) return false;
        // The default can add premultiplication but not cancel it: a file whose flag bit is set
        // stays premultiplied even when the default is false.
        out.premultiplied = (flags & 0x02) != 0 || premultipliedDefault;
        return true;
    }
    // Version 2: the tag "PVR!" sits at byte 44.
    if (std::memcmp(p + 44, "PVR!", 4) != 0) {
        error = "not a PVR picture";
        return false;
    }
    uint32_t headerLength = readLe32(p), height = readLe32(p + 4), width = readLe32(p + 8);
    uint32_t flags = readLe32(p + 16);
    // The pixel type is the low byte; the remaining flag bits are ignored.
    uint32_t type = flags & 0xff;
    PvrLayout layout = type == 0x12 ? PvrLayout::Rgba8888 : type == 0x10 ? PvrLayout::Rgba4444 : PvrLayout::Unsupported;
    if (layout == PvrLayout::Unsupported) {
        std::ostringstream s;
        s << "PVR pixel type 0x" << std::hex << type << " is not supported (only uncompressed RGBA8888 and RGBA4444)";
        error = s.str();
        return false;
    }
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
        error = "PVR picture size is out of range";
        return false;
    }
    // The pixel offset comes from the file itself, so it is bounded below by the fixed fields and
    // above by the data before being used as an offset.
    if (headerLength < 52 || headerLength > bytes.size()) {
        error = "PVR header length is out of range";
        return false;
    }
    if (!copyPixels(layout, p + headerLength, bytes.size() - headerLength, int(width), int(height), out, error)) return false;
    out.premultiplied = premultipliedDefault;
    return true;
}

// The container is a 16-byte header with big-endian numbers followed by a zlib stream, which
// inflates to a complete PVR file.
bool decodePvrCcz(const std::string& bytes, bool premultipliedDefault, Image& out, std::string& error) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    if (bytes.size() < 16 || std::memcmp(p, "CCZ", 3) != 0) {
        error = "not a compressed PVR container";
        return false;
    }
    if (p[3] != '!') {
        error = "encrypted PVR containers are not supported";
        return false;
    }
    uint16_t kind = readBe16(p + 4);
    uint32_t length = readBe32(p + 12);
    if (kind != 0) {
        error = "PVR container compression other than zlib is not supported";
        return false;
    }
    // The whole output is allocated up front from this number, so the cap bounds memory use. An
    // 8192 x 8192 RGBA8888 picture has exactly 256 MiB of pixels, and its header pushes it over
    // the limit.
    if (length == 0 || length > 256u * 1024 * 1024) {
        error = "PVR container length is out of range";
        return false;
    }
    std::string plain(length, '\0');
    // Goes in as the buffer's capacity and comes back as the bytes written. A stream that ends
    // early leaves it below length and is rejected even though zlib reports Z_OK.
    uLongf outLen = length;
    int rc = uncompress(reinterpret_cast<Bytef*>(&plain[0]), &outLen, p + 16, uLong(bytes.size() - 16));
    if (rc != Z_OK || outLen != length) {
        error = "PVR container does not inflate";
        return false;
    }
    return decodePvr(plain, premultipliedDefault, out, error);
}

bool decodeImage(const std::string& name, const std::string& bytes, Image& out, std::string& error) {
    if (endsWith(name, ".pvr.ccz")) return decodePvrCcz(bytes, pvrPremultipliedAlpha(), out, error);
    if (endsWith(name, ".pvr")) return decodePvr(bytes, pvrPremultipliedAlpha(), out, error);
    initImageLibrary();
    // The stream reads straight from bytes without copying, so bytes must outlive the load. The 1
    // passed to IMG_Load_RW makes it close the stream, on failure too.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!s) {
        error = std::string("cannot decode picture: ") + IMG_GetError();
        return false;
    }
    // RGBA32 means R, G, B, A in memory order on any host. The source surface is freed before the
    // result is tested, so neither outcome leaks it.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!c) {
        error = std::string("cannot convert picture: ") + SDL_GetError();
        return false;
    }
    out.width = c->w;
    out.height = c->h;
    out.premultiplied = false;
    out.rgba.resize(size_t(c->w) * size_t(c->h) * 4);
    SDL_LockSurface(c);
    // Rows are copied one at a time because the surface's pitch may be larger than width * 4,
    // while the image's rows are packed.
    for (int y = 0; y < c->h; ++y)
        std::memcpy(&out.rgba[size_t(y) * size_t(c->w) * 4], static_cast<uint8_t*>(c->pixels) + size_t(y) * size_t(c->pitch),
                    size_t(c->w) * 4);
    SDL_UnlockSurface(c);
    SDL_FreeSurface(c);
    return true;
}

// The path doubles as the name given to decodeImage, so its suffix picks the decoder.
bool decodeImageFile(const std::string& fullPath, Image& out, std::string& error) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) {
        error = "cannot open " + fullPath;
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return decodeImage(fullPath, ss.str(), out, error);
}

// Expects tightly packed rows of width * 4 bytes. The surface borrows the caller's pixels, so rgba
// must stay valid during the call and is not freed with the surface.
bool savePng(const std::string& path, int width, int height, const uint8_t* rgba) {
    initImageLibrary();
    if (width <= 0 || height <= 0 || !rgba) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, width * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return rc == 0;
}

}  // namespace engine
