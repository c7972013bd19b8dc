/*
 * Looks up table texts and prepares raw text and nodes for display. oneLine and letterText both go
 * through cleaned(), which blanks control characters before the edit box's filter runs; they
 * differ in keeping line feeds and in the length limit.
 */
#include "scenes/town/SocialText.h"

#include "data/DataDispatcher.h"
#include "engine/EditBox.h"
#include "engine/Node.h"

namespace social {

std::string text(int id) { return dataDispatcher.GetStringData(id); }

std::string mailText(int index) {
    const auto& list = dataDispatcher.textList6000;
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return std::string();
    return list[static_cast<size_t>(index)];
}

namespace {
std::string cleaned(const std::string& raw, bool keepLineFeeds) {
    std::string spaced;
    spaced.reserve(raw.size());
    for (char c : raw) {
        // Where char is signed, a UTF-8 byte such as 0xE4 is negative and would be blanked as a
        // control character.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '\n' && keepLineFeeds) spaced += c;
        else if (u < 0x20 || u == 0x7f) spaced += ' ';
        else spaced += c;
    }
    // The edit box's filter drops invalid UTF-8 and keeps whole characters (and no line feed,
    // so the lines of a letter go through it one by one).
    std::string out;
    size_t from = 0;
    for (;;) {
        const size_t end = spaced.find('\n', from);
        // On the last line end is npos, and substr cuts the huge count down to what is left.
        out += engine::edittext::filterForMode(spaced.substr(from, end - from), engine::EditBoxInputMode::Any);
        if (end == std::string::npos) break;
        out += '\n';
        from = end + 1;
    }
    return out;
}
}  // namespace

std::string oneLine(const std::string& raw, size_t maxCharacters) {
    // Cutting comes last, so dropped bytes do not use up maxCharacters.
    return engine::edittext::utf8Prefix(cleaned(raw, false), maxCharacters);
}

std::string letterText(const std::string& raw) { return cleaned(raw, true); }

void fitWidth(engine::Node* node, float width) {
    if (!node) return;
    const float w = node->getContentSize().width;
    if (w > width && w > 0) node->setScale(width / w);
}

}  // namespace social
