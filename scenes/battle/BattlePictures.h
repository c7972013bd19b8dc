#pragma once
// Pictures the battle's tables name by their bare file names: a frame of the icon sheets (the
// stage's portrait, a reward's item, a buff's icon) or a file of the resource folder.
#include <string>

namespace engine {
class Sprite;
}

namespace battlepics {

// The frame of that name, its icon sheet loaded again when a screen before took it away;
// else the file; null (with the engine's log line) when neither exists.
engine::Sprite* picture(const std::string& name);

}  // namespace battlepics
