#pragma once
// The kinds of sample picture and how each is drawn, in one palette: framed panels, button
// shapes with their captions, creature figures for pets and monsters, element and quality
// colours, scenery for the full-screen backgrounds.
#include <cstdint>
#include <string>

#include "tools/resgen/Canvas.h"

namespace art {

enum class Look {
    Plain,        // a soft tile with its name (anything not known better)
    Backdrop,     // a full-window panel behind a window's contents
    Panel,        // a framed, filled panel (9-slice friendly: its decoration lies in the outer third)
    ColourPanel,  // a panel in the accent colour
    Content,      // a light inner panel
    Inset,        // a dark inner panel a white text is read on
    Frame,        // a border only, transparent inside
    Plate,        // a name plate or a field a text is written on
    Field,        // an input field
    Shade,        // the dim layer behind a window
    Button,       // a raised button shape, with a caption when it has one
    GreyButton,
    CloseButton,  // a round button with a cross, inside a transparent margin
    ArrowButton,  // an arrow pointing left
    Caption,      // a word or two of text on nothing
    Icon,         // a round badge with a symbol
    Element,      // an element's round badge (grass, thunder, wind, water, fire)
    Style,        // a fighting style's badge (attack, defence, cure, average)
    Quality,      // a square icon frame in a quality colour
    IconBack,     // the square back of an icon
    Creature,     // a pet or monster figure
    CreatureBody, // an armature's body part of a creature
    CreatureHead, // an armature's head part of a creature
    Portrait,     // a player's face
    Item,         // an item: a potion, a blade, a shield, a gem, a scroll
    Scenery,      // a full-screen landscape
    Foreground,   // the front layer of a title: ground and trees around a transparent middle
    Logo,         // the game's name on a ribbon
    Banner,       // a parade of creatures on a cloud, in the right half (an armature's body)
    Glow,         // a soft round light
    Lens,         // a dark glass in a glowing rim, holding a number
    Beam,         // a cone of light from the top
    Ball,         // a glossy ball
    Arrow,        // a pointing arrow
    CheckBox,
    CheckMark,
    Badge,        // a small pill with a word (server states)
    Bar,          // the filling of a progress bar
    BarFrame,     // the track a bar fills
    LoadingFrame, // the loading scene's plaque holding the bar track
    Letter,       // one big letter
    Star,
    Effect,       // a burst of light (effect sheets)
    Building,     // a house of the town
    Ornament,     // a corner garland
    Ear,          // a creature's ear
    Strip,        // a dark translucent strip
    Tag,          // a small dark box a white text stands on (a toast, an icon's count)
    Divider,      // a thin line between parts of a panel
    Dice,
    Veil,         // a translucent dark panel a text is read on, the scene showing through
    PetStage,     // a pet standing in the top of its picture, at `focus` across it
    SelectRing,   // the turning ring around a chosen icon (variant: the frame)
    Halo,         // a pulsing light around a button that calls for a tap, see-through everywhere
    Shadow,       // a soft dark ellipse under a figure's feet
    Forbidden,    // a red ring with a slash over a switch that is off, open in the middle
    StarOutline,  // a star not yet earned: its outline on a dim fill
    Hand,         // a hand pointing up with its index finger (variant: the frame of a tap)
};

struct Drawing {
    std::string name;      // file or frame name (for the seed and the derived caption)
    int width = 128, height = 96;
    Look look = Look::Plain;
    std::string caption;   // text drawn on it; derived from the name when empty and the look shows text
    int variant = 0;       // element, quality, letter index...
    float focus = 0.5f;    // where across the picture its figure stands
};

// Draws the picture into a canvas of its size.
void draw(Canvas& c, const Drawing& drawing);

// A readable caption from a file name: "chrChangeServer.png" -> "Change Server".
std::string captionFromName(const std::string& name);

uint32_t hashOf(const std::string& s);
// 1..5 for grass, thunder, wind, water, fire, from words in the name or else from its hash.
int elementFromName(const std::string& name);

}  // namespace art
