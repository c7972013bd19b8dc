#pragma once
// Text helpers of the chat, mail and friends windows. Names and texts written by other
// players are untrusted: they are shown on one line of bounded length, and escaped before
// they go into markup.
#include <string>

namespace engine {
class Node;
}

namespace social {

// The string table's text of an id.
std::string text(int id);
// Entry i of the mail text list (texts 6000 to 6009 in id order); empty when there is none.
std::string mailText(int index);
// A player's text made fit for one line: control characters (line feeds, tabs, escapes)
// become spaces, invalid UTF-8 is dropped, and at most maxCharacters characters are kept.
std::string oneLine(const std::string& text, size_t maxCharacters = 1024);
// Mail text keeps its line feeds (a letter has lines) but loses the other control characters.
std::string letterText(const std::string& text);

// Scales a node down (never up) so that it is at most width wide: a long name stays in its row.
void fitWidth(engine::Node* node, float width);

}  // namespace social
