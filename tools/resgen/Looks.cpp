/*
 * Paints one sample picture onto a Canvas, chosen by its look and varied by its name, caption,
 * variant and focus. draw() hashes the name into a seed, lower-cases the file part for keyword
 * tests and switches on the look; simple looks are painted in their own case, richer ones by the
 * helpers before it. Nothing here is random or kept between calls, so the same input asks for the
 * same shapes on each run. Shapes are laid from back to front, later ones covering earlier ones,
 * so the order of the calls is part of each design. Variants that name an element or a quality
 * count from 1, while the colour tables are indexed from 0.
 */
#include "tools/resgen/Looks.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace art {

namespace {

// ---- the palette

const Colour kInk = Colour::rgb(46, 30, 38);
const Colour kWood = Colour::rgb(122, 76, 44);
const Colour kWoodLight = Colour::rgb(176, 116, 64);
const Colour kGold = Colour::rgb(238, 192, 84);
const Colour kGoldDeep = Colour::rgb(186, 132, 40);
const Colour kParchment = Colour::rgb(250, 238, 208);
const Colour kParchmentDeep = Colour::rgb(230, 206, 160);
const Colour kIndigo = Colour::rgb(66, 60, 118);
const Colour kIndigoDeep = Colour::rgb(34, 30, 70);
const Colour kTeal = Colour::rgb(74, 158, 180);
const Colour kTealDeep = Colour::rgb(40, 104, 136);
const Colour kCream = Colour::rgb(255, 247, 222);
const Colour kWhite = Colour(1, 1, 1);

// The two ends of a vertical gradient, light above and deep below, so a face looks lit from above.
// The deep end also serves alone as the flat tone of badges and marks, so changing it recolours
// those too.
struct Pair {
    Colour top, bottom;
};
const Pair kGreen{Colour::rgb(130, 206, 86), Colour::rgb(58, 140, 48)};
const Pair kOrange{Colour::rgb(252, 178, 74), Colour::rgb(214, 108, 28)};
const Pair kBlue{Colour::rgb(104, 176, 244), Colour::rgb(46, 108, 200)};
const Pair kRed{Colour::rgb(240, 100, 86), Colour::rgb(176, 36, 36)};
const Pair kGrey{Colour::rgb(196, 196, 196), Colour::rgb(126, 126, 126)};

// Grass, thunder, wind, water, fire (element types 1 to 5).
const Colour kElements[5] = {Colour::rgb(96, 192, 72), Colour::rgb(246, 206, 56), Colour::rgb(120, 214, 206),
                             Colour::rgb(70, 140, 232), Colour::rgb(236, 86, 48)};
// Quality 1 to 5: green, blue, magenta, orange, red.
const Colour kQualities[5] = {Colour::rgb(70, 200, 70), Colour::rgb(64, 112, 236), Colour::rgb(210, 72, 210),
                              Colour::rgb(250, 140, 30), Colour::rgb(230, 52, 52)};

// Radii and borders scale from the shorter side, so a long thin canvas doesn't get corners or
// edges too big for its height.
float minSide(const Canvas& c) { return float(std::min(c.width(), c.height())); }
// A plain substring test that respects case: callers lower the name first and must pass the word
// in lower case. It ignores word borders, so "2" is found in "btn12" as well.
bool has(const std::string& s, const char* word) { return s.find(word) != std::string::npos; }

// The cast matters: std::tolower is undefined for a negative value other than EOF, which a byte of
// UTF-8 text can be where char is signed.
std::string lower(std::string s) {
    for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// 0..4 for grass, thunder, wind, water, fire when the name says so; else from the seed.
int elementOf(const std::string& name, uint32_t seed) {
    // The whole path is searched, folders included, and the first matching line wins, so
    // "fire_leaf" gives 0 because the leaf words are tested before the fire words. Without a match
    // the seed decides: seed 12 gives 12 % 5 = 2.
    const std::string n = lower(name);
    if (has(n, "grass") || has(n, "sprout") || has(n, "leaf") || has(n, "cao")) return 0;
    if (has(n, "thunder") || has(n, "lei")) return 1;
    if (has(n, "wind")) return 2;
    if (has(n, "water") || has(n, "tortoise") || has(n, "shui")) return 3;
    if (has(n, "fire") || has(n, "drake") || has(n, "huo")) return 4;
    return int(seed % 5);
}

// Only the part after the last slash is searched, so folder names can't change a colour. The tests
// run from the most to the least specific and the first match wins: "close2" is red, not blue, and
// a name with both a 2 and a 3 is blue. Names with no known word are green.
Pair buttonColours(const std::string& name) {
    const std::string n = lower(name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1));
    if (has(n, "grey") || has(n, "gray")) return kGrey;
    if (has(n, "close") || has(n, "cancel") || has(n, "delete")) return kRed;
    if (has(n, "2") || has(n, "register") || has(n, "turn")) return kBlue;
    if (has(n, "3") || has(n, "decition") || has(n, "chongzhi") || has(n, "max")) return kOrange;
    return kGreen;
}

// ---- pieces

void panel(Canvas& c, Pair fill, Colour border, bool trim) {
    // Radius and border grow with the shorter side up to a cap. At 100 pixels the radius is 18 and
    // the border 6; at 200 they stop at 28 and 8, where plain scaling would give 36 and 12.
    const Box b = c.box();
    const float r = std::min(28.0f, minSide(c) * 0.18f);
    const float edge = std::max(2.0f, std::min(8.0f, minSide(c) * 0.06f));
    c.roundRect(b, r, solid(border));
    // The inner radius is smaller by the border's width, which keeps the two corner arcs
    // concentric and the border equally thick around the bend.
    c.roundRect(b.inset(edge), r - edge, vertical(fill.top, fill.bottom, 0, float(c.height())));
    // The gold line sits 4 pixels inside the fill and is left out at 40 pixels or less, where it
    // would crowd the content. At 200 pixels it is inset by 12 with radius 16.
    if (trim && minSide(c) > 40) c.roundFrame(b.inset(edge + 4), std::max(2.0f, r - edge - 4), 2, solid(kGold.withAlpha(0.9f)));
}

// A translucent white band from 10% to 42% of the box's height, 8% in from each side. It has to be
// drawn after the face and before the caption, or it would be hidden or would whiten the letters.
void shine(Canvas& c, const Box& b, float r) {
    c.roundRect(Box{b.x0 + b.w() * 0.08f, b.y0 + b.h() * 0.1f, b.x1 - b.w() * 0.08f, b.y0 + b.h() * 0.42f}, r,
                solid(Colour(1, 1, 1, 0.28f)));
}

// Three layers make the button look raised: an ink outline, a dark body, and a face that stops
// short of the body's bottom so a dark lip shows beneath. On a canvas 64 high the box is 60 high,
// the lip 4.8, and the face runs from y = 5 to y = 54.2.
void button(Canvas& c, Pair colours, const std::string& caption) {
    const Box b = c.box().inset(2);
    const float r = b.h() * 0.32f;
    const float side = std::max(3.0f, b.h() * 0.08f);   // the button's edge below its face
    c.roundRect(b, r, solid(kInk));
    c.roundRect(b.inset(3), r - 3, solid(colours.bottom.darker(0.4f)));
    c.roundRect(Box{b.x0 + 3, b.y0 + 3, b.x1 - 3, b.y1 - 3 - side}, r - 3, vertical(colours.top, colours.bottom, b.y0, b.y1));
    shine(c, Box{b.x0 + 3, b.y0 + 3, b.x1 - 3, b.y1 - 3 - side}, r * 0.6f);
    // The text box leaves out the lip, so the caption is centred on the face and not on the whole
    // button. Half the box's height is only the wished size; text() shrinks it to fit.
    if (!caption.empty())
        c.text(caption, Box{b.x0 + 10, b.y0 + 4, b.x1 - 10, b.y1 - 4 - side}, b.h() * 0.5f, kCream, kInk, 2.5f);
}

// The outline is a larger ink ellipse behind the shape, so it adds `line` pixels outside rx and
// ry, and callers must leave room for it. The paint should be opaque, since ink lies under the
// whole shape and would show through.
void outlinedEllipse(Canvas& c, float cx, float cy, float rx, float ry, const Paint& p, float line = 3) {
    c.ellipse(cx, cy, rx + line, ry + line, solid(kInk));
    c.ellipse(cx, cy, rx, ry, p);
}

// `gap` is the distance from the middle to each eye, so the eyes stand two gaps apart. Pupils and
// glints are shifted the same way in both eyes rather than mirrored, which makes them look in one
// direction.
void eyes(Canvas& c, float cx, float cy, float r, float gap) {
    for (float side : {-1.0f, 1.0f}) {
        const float x = cx + side * gap;
        c.ellipse(x, cy, r * 0.8f, r, solid(kWhite));
        c.ellipse(x + r * 0.15f, cy + r * 0.15f, r * 0.5f, r * 0.62f, solid(kInk));
        c.circle(x + r * 0.3f, cy - r * 0.2f, r * 0.2f, solid(kWhite));
    }
}

// A round creature in the box: body, head, eyes, and a mark of its element.
void creature(Canvas& c, const Box& b, int element, uint32_t seed, bool withHead = true, bool withBody = true) {
    // `element` must be 0 to 4, as it indexes the table directly. The seed only lightens the tone,
    // by at most 16%, so creatures of one element differ slightly and still read as that element:
    // seed % 5 = 3 mixes in 12% white.
    const Colour body = kElements[element].mix(Colour::rgb(255, 255, 255), float(seed % 5) * 0.04f);
    const Colour belly = body.lighter(0.45f);
    // Every body measure is a share of the box's shorter side, and the figure is placed from the
    // bottom edge, so a taller box leaves empty space above a whole creature and not under its
    // feet.
    const float u = std::min(b.w(), b.h());
    const float cx = b.cx();
    // With a body, the head's centre is 0.66u above the bottom. Alone, the head is larger and sits
    // 0.12u below the middle to make room for what grows on top: ear tips rise 1.6 head radii, or
    // 0.51u, which ends 0.39u above the middle and inside the box's half of 0.5u.
    const float bodyY = b.y1 - u * 0.30f, headY = withBody ? b.y1 - u * 0.66f : b.cy() + u * 0.12f;
    const float headR = withBody ? u * 0.26f : u * 0.32f;
    if (withBody) {
        // Shell, tail, wings and feet come before the body so that it covers their inner ends and
        // they seem attached behind it. The shell shows because it is wider than the body, 0.40u
        // against 0.30u on each side.
        if (element == 3)   // a shell on its back
            outlinedEllipse(c, cx, bodyY - u * 0.04f, u * 0.40f, u * 0.24f, radial(Colour::rgb(150, 110, 60), Colour::rgb(96, 64, 30), cx, bodyY - u * 0.1f, u * 0.4f));
        if (element == 4)   // a flame of a tail
            c.polygon({{cx + u * 0.25f, bodyY}, {cx + u * 0.48f, bodyY - u * 0.34f}, {cx + u * 0.38f, bodyY + u * 0.05f}},
                      vertical(Colour::rgb(255, 220, 60), Colour::rgb(230, 70, 30), bodyY - u * 0.34f, bodyY));
        if (element == 2)   // wings
            for (float side : {-1.0f, 1.0f})
                c.polygon({{cx + side * u * 0.18f, bodyY - u * 0.08f}, {cx + side * u * 0.48f, bodyY - u * 0.30f},
                           {cx + side * u * 0.40f, bodyY + u * 0.02f}},
                          solid(kWhite.withAlpha(0.9f)));
        for (float side : {-1.0f, 1.0f})
            outlinedEllipse(c, cx + side * u * 0.16f, b.y1 - u * 0.07f, u * 0.09f, u * 0.06f, solid(body.darker(0.2f)), 2);
        outlinedEllipse(c, cx, bodyY, u * 0.30f, u * 0.22f, radial(body.lighter(0.2f), body.darker(0.15f), cx - u * 0.1f, bodyY - u * 0.1f, u * 0.35f));
        c.ellipse(cx, bodyY + u * 0.04f, u * 0.17f, u * 0.13f, solid(belly));
    }
    // A body picture ends here. The ears, leaf and horns below belong to the head and would float
    // over a headless body.
    if (!withHead) return;
    if (element == 1)   // jagged ears
        for (float side : {-1.0f, 1.0f})
            c.polygon({{cx + side * headR * 0.4f, headY - headR * 0.7f}, {cx + side * headR * 1.05f, headY - headR * 1.6f},
                       {cx + side * headR * 0.9f, headY - headR * 0.3f}},
                      solid(body.darker(0.1f)));
    if (element == 0) {   // a leaf on the head
        // The leaf's foot is at 0.85 of the head's radius, inside the head's 0.92 half-height, so
        // the head drawn later hides the joint.
        const float top = headY - headR * 0.85f;
        c.polygon({{cx, top}, {cx + headR * 0.2f, top - headR * 0.45f}, {cx + headR * 0.75f, top - headR * 0.75f},
                   {cx + headR * 0.55f, top - headR * 0.2f}},
                  vertical(Colour::rgb(150, 220, 90), Colour::rgb(60, 150, 50), top - headR * 0.75f, top));
        c.line(cx, top, cx + headR * 0.6f, top - headR * 0.6f, std::max(1.5f, headR * 0.05f), solid(Colour::rgb(40, 110, 40)));
    }
    if (element == 4)   // little horns
        for (float side : {-1.0f, 1.0f})
            c.polygon({{cx + side * headR * 0.3f, headY - headR * 0.85f}, {cx + side * headR * 0.55f, headY - headR * 1.35f},
                       {cx + side * headR * 0.7f, headY - headR * 0.7f}},
                      solid(kParchment));
    // The head is drawn after the ears, leaf and horns to cover their roots, and before the face,
    // which it would otherwise hide. The gradient's centre is shifted up and left, giving the head
    // a lit side that matches the body.
    outlinedEllipse(c, cx, headY, headR, headR * 0.92f, radial(body.lighter(0.25f), body.darker(0.1f), cx - headR * 0.3f, headY - headR * 0.3f, headR * 1.3f));
    eyes(c, cx, headY - headR * 0.05f, headR * 0.22f, headR * 0.42f);
    // The cheeks are partly transparent, so the blush takes on some of the creature's own colour.
    c.ellipse(cx - headR * 0.62f, headY + headR * 0.32f, headR * 0.16f, headR * 0.1f, solid(Colour::rgb(255, 130, 130, 160)));
    c.ellipse(cx + headR * 0.62f, headY + headR * 0.32f, headR * 0.16f, headR * 0.1f, solid(Colour::rgb(255, 130, 130, 160)));
    // The mouth is never thinner than 1.5 pixels, which keeps it visible on small icons.
    c.line(cx - headR * 0.15f, headY + headR * 0.42f, cx + headR * 0.15f, headY + headR * 0.42f, std::max(1.5f, headR * 0.07f), solid(kInk));
}

// Skin, hair and clothes come from different divisions of one seed, so that they vary apart from
// each other. Seed 100 gives skin 100 % 3 = 1, hair 33 % 6 = 3 and clothes 14 % 5 = 4; being even,
// it gets no side lock.
void portrait(Canvas& c, const Box& b, uint32_t seed) {
    const Colour skins[] = {Colour::rgb(255, 224, 196), Colour::rgb(238, 196, 160), Colour::rgb(200, 150, 110)};
    const Colour hairs[] = {Colour::rgb(60, 40, 30), Colour::rgb(220, 170, 60), Colour::rgb(180, 60, 40),
                            Colour::rgb(70, 80, 160), Colour::rgb(240, 240, 240), Colour::rgb(40, 40, 50)};
    const Colour skin = skins[seed % 3], hair = hairs[(seed / 3) % 6];
    const float u = std::min(b.w(), b.h()), cx = b.cx(), cy = b.cy() + u * 0.04f;
    c.ellipse(cx, b.y1 - u * 0.02f, u * 0.36f, u * 0.2f, solid(kQualities[(seed / 7) % 5].darker(0.1f)));   // shoulders
    c.ellipse(cx, cy - u * 0.08f, u * 0.31f, u * 0.30f, solid(hair));                                      // hair behind
    // The face must lie between the two hair ellipses: the one behind shows as a rim around it,
    // and the fringe drawn next covers the forehead.
    outlinedEllipse(c, cx, cy, u * 0.25f, u * 0.27f, solid(skin), 2);
    c.ellipse(cx, cy - u * 0.2f, u * 0.27f, u * 0.12f, solid(hair));                                       // fringe
    if (seed % 2) c.ellipse(cx - u * 0.26f, cy + u * 0.05f, u * 0.07f, u * 0.2f, solid(hair));
    eyes(c, cx, cy + u * 0.02f, u * 0.045f, u * 0.1f);
    c.line(cx - u * 0.05f, cy + u * 0.15f, cx + u * 0.05f, cy + u * 0.15f, std::max(1.5f, u * 0.02f), solid(Colour::rgb(170, 70, 70)));
}

// The last two base-5 digits of the seed choose the picture: the lower one the tone, the next one
// the shape. Seed 37 gives tone 37 % 5 = 2 and shape 7 % 5 = 2, a magenta shield. The blade and
// the scroll ignore the tone, so there are 17 different items.
void item(Canvas& c, const Box& b, uint32_t seed) {
    const float u = std::min(b.w(), b.h()), cx = b.cx(), cy = b.cy();
    const Colour tone = kQualities[seed % 5];
    switch ((seed / 5) % 5) {
    case 0:   // a potion
        // The flask comes first, then the neck overlapping its top, then the stopper overlapping
        // the neck, so no gap can open between them at any size.
        outlinedEllipse(c, cx, cy + u * 0.1f, u * 0.26f, u * 0.24f, radial(tone.lighter(0.4f), tone.darker(0.2f), cx - u * 0.08f, cy, u * 0.3f));
        c.rect(Box{cx - u * 0.08f, cy - u * 0.32f, cx + u * 0.08f, cy - u * 0.1f}, solid(kParchmentDeep));
        c.rect(Box{cx - u * 0.1f, cy - u * 0.38f, cx + u * 0.1f, cy - u * 0.3f}, solid(kWood));
        break;
    case 1:   // a blade
        c.polygon({{cx - u * 0.05f, cy + u * 0.18f}, {cx + u * 0.28f, cy - u * 0.36f}, {cx + u * 0.36f, cy - u * 0.28f}, {cx + u * 0.05f, cy + u * 0.26f}},
                  vertical(kWhite, Colour::rgb(150, 170, 190), cy - u * 0.36f, cy + u * 0.26f));
        // The guard and the grip go over the blade's lower end and hide where it stops.
        c.line(cx - u * 0.2f, cy + u * 0.08f, cx + u * 0.04f, cy + u * 0.34f, u * 0.07f, solid(kGold));
        c.line(cx - u * 0.06f, cy + u * 0.22f, cx - u * 0.26f, cy + u * 0.4f, u * 0.08f, solid(kWood));
        break;
    case 2:   // a shield
        c.polygon({{cx - u * 0.3f, cy - u * 0.32f}, {cx + u * 0.3f, cy - u * 0.32f}, {cx + u * 0.26f, cy + u * 0.1f}, {cx, cy + u * 0.38f},
                   {cx - u * 0.26f, cy + u * 0.1f}},
                  vertical(tone.lighter(0.2f), tone.darker(0.3f), cy - u * 0.32f, cy + u * 0.38f));
        c.star(cx, cy - u * 0.02f, u * 0.14f, u * 0.06f, 5, 0, solid(kGold));
        break;
    case 3:   // a gem
        c.polygon({{cx, cy - u * 0.34f}, {cx + u * 0.3f, cy - u * 0.08f}, {cx, cy + u * 0.36f}, {cx - u * 0.3f, cy - u * 0.08f}},
                  vertical(tone.lighter(0.5f), tone.darker(0.2f), cy - u * 0.34f, cy + u * 0.36f));
        // A narrow translucent facet over the gem's middle; it shares the gem's top point, so both
        // must be moved together.
        c.polygon({{cx, cy - u * 0.34f}, {cx + u * 0.12f, cy - u * 0.08f}, {cx, cy + u * 0.1f}, {cx - u * 0.12f, cy - u * 0.08f}},
                  solid(Colour(1, 1, 1, 0.35f)));
        break;
    default:   // a scroll
        c.roundRect(Box{cx - u * 0.3f, cy - u * 0.24f, cx + u * 0.3f, cy + u * 0.24f}, u * 0.04f, solid(kParchment));
        c.ellipse(cx - u * 0.3f, cy, u * 0.06f, u * 0.26f, solid(kWoodLight));
        c.ellipse(cx + u * 0.3f, cy, u * 0.06f, u * 0.26f, solid(kWoodLight));
        for (int i = 0; i < 3; ++i)
            c.line(cx - u * 0.18f, cy - u * 0.1f + i * u * 0.1f, cx + u * 0.18f, cy - u * 0.1f + i * u * 0.1f, 2, solid(kInk.withAlpha(0.6f)));
        break;
    }
}

// A symbol inside a round badge: the element's own, or one read from the name.
void elementSymbol(Canvas& c, int element, float cx, float cy, float r) {
    // The points are given in units of `r` around the centre, so a symbol scales with its badge.
    // `r` is the symbol's own radius, which badge() has already made smaller than the disc.
    const Paint white = solid(kWhite.withAlpha(0.95f));
    switch (element) {
    case 0: c.polygon({{cx - r * 0.5f, cy + r * 0.45f}, {cx - r * 0.2f, cy - r * 0.5f}, {cx + r * 0.55f, cy - r * 0.55f}, {cx + r * 0.2f, cy + r * 0.2f}}, white); break;
    case 1: c.polygon({{cx + r * 0.15f, cy - r * 0.65f}, {cx - r * 0.45f, cy + r * 0.1f}, {cx, cy + r * 0.05f}, {cx - r * 0.15f, cy + r * 0.65f},
                       {cx + r * 0.45f, cy - r * 0.1f}, {cx, cy - r * 0.05f}}, white); break;
    case 2:
        c.ring(cx, cy, r * 0.55f, r * 0.18f, white);
        c.ring(cx + r * 0.1f, cy, r * 0.28f, r * 0.14f, white);
        break;
    case 3: c.polygon({{cx, cy - r * 0.65f}, {cx + r * 0.42f, cy + r * 0.1f}, {cx + r * 0.3f, cy + r * 0.5f}, {cx - r * 0.3f, cy + r * 0.5f},
                       {cx - r * 0.42f, cy + r * 0.1f}}, white); break;
    // The default branch serves fire, index 4, and would also catch any value outside 0 to 3.
    default: c.polygon({{cx, cy - r * 0.7f}, {cx + r * 0.45f, cy + r * 0.1f}, {cx + r * 0.25f, cy + r * 0.55f}, {cx - r * 0.25f, cy + r * 0.55f},
                        {cx - r * 0.45f, cy + r * 0.1f}, {cx - r * 0.1f, cy - r * 0.2f}}, white); break;
    }
}

// Draws the disc and then calls `symbol` with the centre and 0.7 of the radius, so that the mark
// lies over the glint and keeps clear of the rim. On a 64 pixel canvas the disc has radius 30 and
// the symbol gets 21.
void badge(Canvas& c, Colour tone, const std::function<void(float, float, float)>& symbol) {
    const float r = minSide(c) / 2 - 2, cx = c.width() / 2.0f, cy = c.height() / 2.0f;
    c.circle(cx, cy, r, solid(kInk));
    c.circle(cx, cy, r - 2.5f, radial(tone.lighter(0.35f), tone.darker(0.25f), cx - r * 0.3f, cy - r * 0.3f, r * 1.4f));
    c.ellipse(cx, cy - r * 0.45f, r * 0.55f, r * 0.25f, solid(Colour(1, 1, 1, 0.25f)));
    symbol(cx, cy, r * 0.7f);
}

void scenery(Canvas& c, uint32_t seed, const std::string& name) {
    const float W = float(c.width()), H = float(c.height());
    const std::string n = lower(name);
    Pair sky{Colour::rgb(110, 172, 232), Colour::rgb(206, 232, 250)};
    Colour hillFar = Colour::rgb(120, 180, 120), hillNear = Colour::rgb(86, 160, 80), ground = Colour::rgb(70, 140, 66);
    // The name is asked before the seed, so a "loading" picture is at dusk whatever its hash. A
    // name with neither word gets the daylight colours set above when seed % 3 is 0.
    if (has(n, "loading") || seed % 3 == 1) {   // dusk
        sky = Pair{Colour::rgb(88, 70, 150), Colour::rgb(250, 170, 120)};
        hillFar = Colour::rgb(110, 90, 140);
        hillNear = Colour::rgb(70, 70, 110);
        ground = Colour::rgb(56, 56, 92);
    } else if (has(n, "select") || seed % 3 == 2) {   // a forest glade
        sky = Pair{Colour::rgb(90, 170, 170), Colour::rgb(200, 240, 210)};
        hillFar = Colour::rgb(60, 140, 100);
        hillNear = Colour::rgb(50, 120, 70);
        ground = Colour::rgb(96, 150, 60);
    }
    // The sky's gradient ends at 0.7H, behind the far hills, whose crest is never lower than
    // 0.62H, so its end can't be seen.
    c.rect(c.box(), vertical(sky.top, sky.bottom, 0, H * 0.7f));
    // The sun stands between 0.20 and 0.79 of the width. Its halo fades to zero alpha exactly at
    // the circle's radius, so it has no visible rim.
    const float sunX = W * (0.2f + float(seed % 60) / 100.0f), sunY = H * 0.22f;
    c.circle(sunX, sunY, H * 0.14f, radial(Colour(1, 1, 0.85f, 0.6f), Colour(1, 1, 0.85f, 0), sunX, sunY, H * 0.14f));
    c.circle(sunX, sunY, H * 0.06f, solid(Colour::rgb(255, 244, 190)));
    for (int i = 0; i < 4; ++i) {   // clouds
        // Whole inside the picture: a cloud cut at an edge shows where two pictures meet.
        const float reach = H * 0.14f;
        // Each cloud has its own base 0.27W after the last and shifts by at most 0.09W, taken from
        // other bits of the seed. The outer puffs reach 0.06H + 0.07H = 0.13H from the centre,
        // just under `reach`. std::clamp needs its low bound not above the high one, so the width
        // must be at least 0.28 of the height.
        const float x = std::clamp(W * (0.1f + 0.27f * i + float((seed >> (i * 3)) % 10) / 100.0f), reach, W - reach);
        const float y = H * (0.12f + 0.08f * (i % 2));
        for (int k = 0; k < 3; ++k) c.ellipse(x + (k - 1) * H * 0.06f, y - (k == 1) * H * 0.02f, H * 0.07f, H * 0.04f, solid(Colour(1, 1, 1, 0.85f)));
    }
    // The sine is moved into 0 to 1, so a crest stays between `base - height` and `base`; `waves`
    // is the number of full swings across the picture.
    auto hills = [&](float base, float height, float waves, float phase, const Paint& p) {
        c.fillBelow([=](float x) { return base - height * (0.5f + 0.5f * std::sin(x / W * waves * 6.2832f + phase)); }, p);
    };
    // Far hills lie between 0.50H and 0.62H, near ones between 0.64H and 0.74H. Each range fills
    // everything below its curve, so they must be drawn far to near, with the ground last.
    hills(H * 0.62f, H * 0.12f, 2.5f, float(seed % 7), solid(hillFar));
    hills(H * 0.74f, H * 0.10f, 1.7f, float(seed % 5) + 1, solid(hillNear));
    c.rect(Box{0, H * 0.8f, W, H}, vertical(ground.lighter(0.1f), ground.darker(0.25f), H * 0.8f, H));
    // Multiplying by 97 and taking the remainder scatters the tufts without a random generator;
    // the unsigned product may wrap, which is well defined. Heights cycle through five rows from
    // 0.84H to 0.952H, and every third tuft gets a flower.
    for (int i = 0; i < 18; ++i) {   // tufts of grass and flowers
        const float x = W * float((seed * 7 + i * 97) % 1000) / 1000.0f, y = H * (0.84f + 0.14f * float(i % 5) / 5.0f);
        c.polygon({{x - 8, y}, {x, y - 18}, {x + 8, y}}, solid(ground.lighter(0.25f)));
        if (i % 3 == 0) c.circle(x + 10, y - 4, 4, solid(kQualities[i % 5].lighter(0.3f)));
    }
}

// `x` is the trunk's middle and `groundY` its foot. The crown's top is 1.12 times `size` above the
// ground (0.82 plus a radius of 0.3), so the tree is a little taller than `size`. The crown covers
// the trunk's upper end, and its three circles share one gradient so that they read as a single
// mass.
void tree(Canvas& c, float x, float groundY, float size) {
    c.rect(Box{x - size * 0.08f, groundY - size * 0.55f, x + size * 0.08f, groundY}, solid(kWood));
    for (int k = 0; k < 3; ++k)
        c.circle(x + (k - 1) * size * 0.22f, groundY - size * (0.7f + 0.12f * (k == 1)), size * 0.3f,
                 radial(Colour::rgb(110, 190, 90), Colour::rgb(46, 120, 50), x - size * 0.2f, groundY - size, size * 0.8f));
}

void foreground(Canvas& c) {
    const float W = float(c.width()), H = float(c.height());
    const float g = H * 0.12f;   // low in the middle: the title's logo stands 180 above the bottom
    // The edge of the ground swings a quarter of g either way, so its highest point is H - 1.25g.
    // The gradient starts slightly above that, at H - 1.3g.
    c.fillBelow([=](float x) { return H - g - g * 0.25f * std::sin(x / W * 36); },
                vertical(Colour::rgb(120, 190, 84), Colour::rgb(52, 110, 44), H - g * 1.3f, H));
    for (int i = 0; i < 30; ++i) {
        const float x = W * i / 30.0f + 12;
        c.polygon({{x - 9, H - g + 8}, {x, H - g - 14}, {x + 9, H - g + 8}}, solid(Colour::rgb(150, 210, 110)));
    }
    // The trees stand only in the outer 12% on each side, leaving the middle free, and their feet
    // are 10 or 20 pixels below the mean ground line so that the trunks don't hover over a dip.
    tree(c, W * 0.05f, H - g + 10, H * 0.36f);
    tree(c, W * 0.12f, H - g + 20, H * 0.24f);
    tree(c, W * 0.95f, H - g + 10, H * 0.36f);
    tree(c, W * 0.88f, H - g + 20, H * 0.24f);
}

// The ribbon is one polygon whose notched ends are its inward points at 0.08W and 0.92W. The
// caption's box begins at 0.24W, to the right of the paw print, so the text is centred on the rest
// of the ribbon.
void logo(Canvas& c, const std::string& caption) {
    const float W = float(c.width()), H = float(c.height());
    c.polygon({{W * 0.02f, H * 0.3f}, {W * 0.98f, H * 0.3f}, {W * 0.92f, H * 0.55f}, {W * 0.98f, H * 0.8f}, {W * 0.02f, H * 0.8f},
               {W * 0.08f, H * 0.55f}},
              vertical(kWoodLight, kWood, H * 0.3f, H * 0.8f));
    c.roundFrame(Box{W * 0.1f, H * 0.34f, W * 0.9f, H * 0.76f}, 6, 3, solid(kGold));
    const float pr = H * 0.12f, px = W * 0.16f, py = H * 0.6f;   // a paw print on the ribbon's left
    c.ellipse(px, py, pr, pr * 0.85f, solid(kGold));
    // The toes are spaced 0.85 of the pad's radius apart, and the middle one is raised so that
    // they follow an arc.
    for (int i = 0; i < 3; ++i) c.circle(px + (i - 1) * pr * 0.85f, py - pr * 1.25f + (i == 1 ? -pr * 0.2f : 0), pr * 0.38f, solid(kGold));
    c.text(caption, Box{W * 0.24f, H * 0.3f, W * 0.9f, H * 0.8f}, H * 0.4f, kCream, kInk, 4);
}

void banner(Canvas& c, uint32_t seed) {
    const float H = float(c.height());
    const float x0 = c.width() / 2.0f, W = c.width() / 2.0f;   // the right half
    // Clouds are laid first around 0.82H, and the creatures' boxes end at 0.8H, so the creatures
    // seem to stand on them.
    for (int k = 0; k < 6; ++k)
        c.ellipse(x0 + W * (0.12f + 0.15f * k), H * 0.82f - (k % 2) * H * 0.05f, W * 0.13f, H * 0.13f, solid(Colour(1, 1, 1, 0.95f)));
    // Table indexes, not variants: fire, grass and water from left to right. The middle one is
    // larger, and adding `i` to the seed gives each its own shade.
    const int order[3] = {4, 0, 3};
    for (int i = 0; i < 3; ++i) {
        const float s = H * (i == 1 ? 0.62f : 0.5f);
        const float x = x0 + W * (0.22f + 0.28f * i);
        creature(c, Box{x - s / 2, H * 0.8f - s, x + s / 2, H * 0.8f}, order[i], seed + i);
    }
}

// Wall tint and roof come from separate base-5 digits of the seed. The roof is drawn over the wall
// and reaches down to 0.46H while the wall starts at 0.42H, so no sky shows between them; its
// eaves stand out 0.10W on each side.
void building(Canvas& c, uint32_t seed) {
    const float W = float(c.width()), H = float(c.height());
    const Colour wall = Colour::rgb(236, 214, 170).mix(kQualities[seed % 5], 0.15f);
    const Colour roof = kQualities[(seed / 5) % 5].darker(0.2f);
    c.rect(Box{W * 0.16f, H * 0.42f, W * 0.84f, H * 0.96f}, vertical(wall, wall.darker(0.15f), H * 0.42f, H));
    c.polygon({{W * 0.06f, H * 0.46f}, {W * 0.5f, H * 0.06f}, {W * 0.94f, H * 0.46f}}, vertical(roof.lighter(0.2f), roof, 0, H * 0.46f));
    c.roundRect(Box{W * 0.42f, H * 0.66f, W * 0.58f, H * 0.96f}, W * 0.06f, solid(kWood));
    c.rect(Box{W * 0.22f, H * 0.56f, W * 0.34f, H * 0.68f}, solid(Colour::rgb(120, 190, 240)));
    c.rect(Box{W * 0.66f, H * 0.56f, W * 0.78f, H * 0.68f}, solid(Colour::rgb(120, 190, 240)));
}

void letter(Canvas& c, const std::string& glyph, int variant) {
    const Colour tones[] = {kGold, Colour::rgb(255, 170, 90), Colour::rgb(140, 220, 120), Colour::rgb(130, 190, 250)};
    // Colours repeat every four variants, so `variant` must not be negative. The outline is 5% of
    // the height held between 1 and 3 pixels: 2 on a 40 pixel letter, 3 on anything from 60 up.
    c.text(glyph, c.box().inset(2), float(c.height()) * 0.9f, tones[variant % 4], kInk,
           std::max(1.0f, std::min(3.0f, c.height() * 0.05f)));
}

void effect(Canvas& c, uint32_t seed, int frame) {
    const float W = float(c.width()), H = float(c.height()), cx = W / 2, cy = H / 2;
    const Colour tone = kElements[seed % 5].lighter(0.3f);
    // Eight frames make a cycle, and t runs from 0 to 0.875 before starting again. As the effect
    // grows it fades: at frame 4, t is 0.5, the glow's radius is 0.325 of the shorter side, and
    // the star's alpha is 0.205.
    const float t = float(frame % 8) / 8.0f;
    // Light shows what is behind it: an effect over a figure never hides it.
    c.circle(cx, cy, minSide(c) * (0.2f + 0.25f * t), radial(Colour(1, 1, 1, 0.28f), tone.withAlpha(0), cx, cy, minSide(c) * (0.2f + 0.25f * t)));
    c.star(cx, cy, minSide(c) * (0.3f + 0.15f * t), minSide(c) * 0.1f, 6, t, solid(tone.withAlpha(0.28f - 0.15f * t)));
}

// Splits a file name into words at underscores, hyphens, case changes and numbers: "PVPRank2"
// becomes "PVP Rank 2" and "level12Up" becomes "level 12 Up".
std::string words(const std::string& raw) {
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        const char ch = raw[i];
        if (ch == '_' || ch == '-') {
            // A run of separators gives one space, and leading ones give none, which lets
            // captionFromName leave the underscore of "btn_start" in place after cutting the
            // prefix.
            if (!out.empty() && out.back() != ' ') out += ' ';
            continue;
        }
        const bool upper = std::isupper(static_cast<unsigned char>(ch));
        const bool digit = std::isdigit(static_cast<unsigned char>(ch));
        // No space is added at the start or after one already written, so a separator followed by
        // a capital doesn't make two.
        if (i > 0 && !out.empty() && out.back() != ' ') {
            const char prev = raw[i - 1];
            const bool prevLower = std::islower(static_cast<unsigned char>(prev));
            const bool prevDigit = std::isdigit(static_cast<unsigned char>(prev));
            const bool nextLower = i + 1 < raw.size() && std::islower(static_cast<unsigned char>(raw[i + 1]));
            // A capital starts a word after a small letter or a digit, or when it ends a run of
            // capitals and a small letter follows: in "PVPRank" the R qualifies, but the V and the
            // second P don't. A digit starts a word only after a non-digit, which keeps "12"
            // whole.
            if ((upper && (prevLower || prevDigit || (std::isupper(static_cast<unsigned char>(prev)) && nextLower))) ||
                (digit && !prevDigit))
                out += ' ';
        }
        out += ch;
    }
    return out;
}

}  // namespace

// An FNV-1a hash over the bytes. Reading them as unsigned and letting 32 bits wrap gives the same
// number on every platform, which std::hash doesn't promise. Changing it would change the seed,
// and with it the colours and layouts, of the pictures drawn from names.
uint32_t hashOf(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// Returns 1 to 5, the numbering `variant` uses; draw() subtracts the one again before indexing the
// colours.
int elementFromName(const std::string& name) { return elementOf(name, hashOf(name)) + 1; }

// Turns a path into readable text by taking the file part up to its first dot, cutting a known
// prefix and suffixes, and splitting the rest: "ui/btnStartGameBtn.png" goes through
// "StartGameBtn" and "StartGame" to "Start Game".
std::string captionFromName(const std::string& name) {
    std::string base = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    base = base.substr(0, base.find('.'));
    // The longer prefix of a similar pair must come first, or "chr" would match before "chr_" was
    // tried. Only one prefix is cut, and only if something is left after it, so a file called
    // "btn" keeps its name.
    for (const char* prefix : {"chr_", "chr", "btn", "bt_", "lbl"})
        if (base.rfind(prefix, 0) == 0 && base.size() > std::string(prefix).size()) {
            base = base.substr(std::string(prefix).size());
            break;
        }
    // Several suffixes can go, in this order, and at least two characters must remain: "OkBtn"
    // becomes "Ok", but "XBtn" is left whole.
    for (const char* suffix : {"NP", "Btn", "Title"})
        if (base.size() > std::string(suffix).size() + 1 && base.compare(base.size() - std::string(suffix).size(), std::string::npos, suffix) == 0)
            base = base.substr(0, base.size() - std::string(suffix).size());
    std::string out = words(base);
    if (!out.empty()) out[0] = char(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

void draw(Canvas& c, const Drawing& s) {
    // The two parts of one armature share their colours.
    std::string family = s.name;
    // Both endings are nine characters long, which is the 9 below; a longer or shorter one would
    // need its own length. "pet_body.png" and "pet_head.png" both become "pet" and so get the same
    // seed, hence the same shade.
    for (const char* part : {"_body.png", "_head.png"})
        if (family.size() > 9 && family.compare(family.size() - 9, 9, part) == 0) family.resize(family.size() - 9);
    const uint32_t seed = hashOf(family);
    // An explicit caption wins over the one made from the name. The cases choose between this
    // value and s.caption, which stays empty when none was given.
    const std::string caption = s.caption.empty() ? captionFromName(s.name) : s.caption;
    const float W = float(c.width()), H = float(c.height());
    // Keyword tests in the cases below use only the file part. elementOf() is given the full name
    // instead, so for elements a folder counts too.
    const std::string n = lower(s.name.substr(s.name.rfind('/') == std::string::npos ? 0 : s.name.rfind('/') + 1));
    switch (s.look) {
    case Look::Backdrop: {
        const float r = std::min(28.0f, minSide(c) * 0.05f);
        c.roundRect(c.box(), r, solid(kWood));
        c.roundRect(c.box().inset(8), r - 4, vertical(kIndigo, kIndigoDeep, 0, H));
        // The stars' centres keep 30 pixels from the edges. The gold frame ends at 15 and a star
        // reaches out 6, so they can't touch; this needs a canvas over 60 pixels each way.
        for (int i = 0; i < 24; ++i)   // faint stars in the cloth, inside the frame
            c.star(30 + (W - 60) * float((seed + i * 131) % 1000) / 1000.0f, 30 + (H - 60) * float((seed / 7 + i * 71) % 1000) / 1000.0f,
                   6, 2.5f, 4, 0, solid(Colour(1, 1, 1, 0.12f)));
        c.roundFrame(c.box().inset(12), r - 6, 3, solid(kGold.withAlpha(0.8f)));
        break;
    }
    // The four panel looks share one routine and differ in colours and in the gold trim, which
    // only the first two have.
    case Look::Panel: panel(c, Pair{kParchment, kParchmentDeep}, kWood, true); break;
    case Look::ColourPanel: panel(c, Pair{kTeal, kTealDeep}, kTealDeep.darker(0.4f), true); break;
    case Look::Content: panel(c, Pair{kParchment.lighter(0.3f), kParchment}, kWoodLight, false); break;
    case Look::Inset: panel(c, Pair{kIndigo, kIndigoDeep}, kWoodLight, false); break;
    case Look::Frame: {
        const float r = std::min(24.0f, minSide(c) * 0.16f);
        const float edge = std::max(3.0f, std::min(10.0f, minSide(c) * 0.05f));
        c.roundFrame(c.box(), r, edge, vertical(kWoodLight, kWood, 0, H));
        // The gold line starts at 35% of the border and is 30% wide, so it runs along the middle:
        // with a 10 pixel border it covers 3.5 to 6.5. Below 5 pixels of border it stays 1.5 wide.
        c.roundFrame(c.box().inset(edge * 0.35f), r - edge * 0.35f, std::max(1.5f, edge * 0.3f), solid(kGold));
        break;
    }
    case Look::Plate: {
        // The box starts `variant` rows down, and both radius and gradient are measured from
        // there, so the visible part looks like a whole plate. With variant 10 on a canvas 60
        // high, the plate is 50 high with radius 17.5.
        const Box b{0, float(s.variant), W, H};   // variant: rows above the plate that are not shown
        const float r = b.h() * 0.35f;
        const bool dark = has(n, "account") || has(n, "resname") || has(n, "noinput");
        c.roundRect(b.inset(1), r, solid(dark ? kIndigoDeep.darker(0.3f) : kWood));
        c.roundRect(b.inset(4), r - 3, dark ? vertical(kIndigo, kIndigoDeep, b.y0, H) : vertical(kGold, kGoldDeep, b.y0, H));
        if (!dark) c.roundFrame(b.inset(7), r - 6, 1.5f, solid(kCream.withAlpha(0.7f)));
        break;
    }
    case Look::Field:   // typed text is drawn white on it
        c.roundRect(c.box().inset(1), H * 0.25f, solid(kGold));
        c.roundRect(c.box().inset(4), H * 0.2f, solid(kWood));
        c.roundRect(c.box().inset(7), H * 0.16f, vertical(kIndigoDeep.darker(0.3f), kIndigo, 0, H));
        break;
    case Look::Shade:
        c.rect(c.box(), solid(Colour(0.05f, 0.03f, 0.1f, 0.55f)));
        break;
    case Look::Divider:
        // The distance ignores x, so the shape is a level band cut off only by the bounds: 3.6
        // pixels thick at H = 10 and never under 2. The paint fades the ends over 15% of the
        // width; at W = 200 that is 30 pixels, with alpha 0.5 at x = 15.
        c.fill(c.box(), [&](float x, float y) { return std::fabs(y - H / 2) - std::max(1.0f, H * 0.18f); },
               [&](float x, float) { return kGoldDeep.withAlpha(std::min(1.0f, std::min(x, W - x) / (W * 0.15f))); });
        break;
    case Look::Tag: {
        const float r = std::min(14.0f, minSide(c) * 0.2f);
        c.roundRect(c.box(), r, solid(kGoldDeep));
        c.roundRect(c.box().inset(2), r - 2, vertical(kIndigo, kIndigoDeep.darker(0.3f), 0, H));
        break;
    }
    case Look::Strip:
        c.rect(c.box(), vertical(Colour(0, 0, 0, 0.15f), Colour(0.05f, 0.03f, 0.1f, 0.6f), 0, H));
        break;
    // Uses s.caption and not the derived caption, so a button without an explicit text stays blank
    // instead of showing its file name.
    case Look::Button: button(c, buttonColours(s.name), s.caption); break;
    case Look::GreyButton: button(c, kGrey, s.caption); break;
    case Look::CloseButton: {
        const float r = minSide(c) * 0.34f, cx = W / 2, cy = H / 2;
        c.circle(cx, cy, r, solid(kInk));
        c.circle(cx, cy, r - 3, radial(kRed.top, kRed.bottom, cx - r * 0.3f, cy - r * 0.3f, r * 1.5f));
        c.line(cx - r * 0.4f, cy - r * 0.4f, cx + r * 0.4f, cy + r * 0.4f, r * 0.22f, solid(kCream));
        c.line(cx - r * 0.4f, cy + r * 0.4f, cx + r * 0.4f, cy - r * 0.4f, r * 0.22f, solid(kCream));
        break;
    }
    case Look::ArrowButton: {
        const Pair p = kOrange;
        // The ink polygon is the outline and the coloured one inside it the face. Their points are
        // set separately, so a change to one arrow needs the matching change in the other.
        c.polygon({{W * 0.04f, H * 0.5f}, {W * 0.5f, H * 0.04f}, {W * 0.5f, H * 0.3f}, {W * 0.96f, H * 0.3f}, {W * 0.96f, H * 0.7f},
                   {W * 0.5f, H * 0.7f}, {W * 0.5f, H * 0.96f}},
                  solid(kInk));
        c.polygon({{W * 0.1f, H * 0.5f}, {W * 0.46f, H * 0.13f}, {W * 0.46f, H * 0.36f}, {W * 0.9f, H * 0.36f}, {W * 0.9f, H * 0.64f},
                   {W * 0.46f, H * 0.64f}, {W * 0.46f, H * 0.87f}},
                  vertical(p.top, p.bottom, 0, H));
        break;
    }
    case Look::Caption: c.text(caption, c.box().inset(2), H * 0.72f, kCream, kInk, std::max(2.0f, H * 0.07f)); break;
    case Look::Icon: {
        // Tone and symbol are picked by two separate keyword chains, so they combine freely:
        // "add_gold" is a white plus on deep gold, while "exp" gets green with the default star.
        Colour tone = kBlue.bottom;
        if (has(n, "gold") || has(n, "coin")) tone = kGoldDeep;
        else if (has(n, "diamond")) tone = Colour::rgb(90, 200, 240);
        else if (has(n, "honor") || has(n, "prestige")) tone = Colour::rgb(200, 90, 200);
        else if (has(n, "exp")) tone = kGreen.bottom;
        else if (has(n, "lock")) tone = kGrey.bottom;
        badge(c, tone, [&](float cx, float cy, float r) {
            if (has(n, "diamond")) c.polygon({{cx, cy - r * 0.7f}, {cx + r * 0.6f, cy - r * 0.1f}, {cx, cy + r * 0.7f}, {cx - r * 0.6f, cy - r * 0.1f}}, solid(kWhite));
            else if (has(n, "check")) c.polygon({{cx - r * 0.6f, cy}, {cx - r * 0.35f, cy - r * 0.25f}, {cx - r * 0.1f, cy + r * 0.1f}, {cx + r * 0.5f, cy - r * 0.55f},
                                                 {cx + r * 0.7f, cy - r * 0.3f}, {cx - r * 0.1f, cy + r * 0.55f}}, solid(kWhite));
            else if (has(n, "add")) {
                c.line(cx - r * 0.5f, cy, cx + r * 0.5f, cy, r * 0.3f, solid(kWhite));
                c.line(cx, cy - r * 0.5f, cx, cy + r * 0.5f, r * 0.3f, solid(kWhite));
            } else if (has(n, "lock")) {
                // The ring's lower part reaches below the top of the lock's body, which is drawn
                // over it in the same white, so only the arch stands out.
                c.ring(cx, cy - r * 0.25f, r * 0.38f, r * 0.14f, solid(kWhite));
                c.roundRect(Box{cx - r * 0.5f, cy - r * 0.2f, cx + r * 0.5f, cy + r * 0.55f}, r * 0.1f, solid(kWhite));
            } else c.star(cx, cy, r * 0.7f, r * 0.3f, 5, 0, solid(kWhite));
        });
        break;
    }
    case Look::Element: {
        // A variant of 1 to 5 names the element; 0 leaves it to the name and then the seed. Larger
        // values would index past the table.
        const int e = s.variant > 0 ? s.variant - 1 : elementOf(s.name, seed);
        badge(c, kElements[e], [&](float cx, float cy, float r) { elementSymbol(c, e, cx, cy, r); });
        break;
    }
    case Look::Style: {
        // The tone and the symbol below test the same words in the same order, which keeps each
        // colour with its mark. A new style has to be added to both chains.
        const Colour tone = has(n, "attack") ? kRed.bottom : has(n, "defense") ? kBlue.bottom : has(n, "cure") ? kGreen.bottom : kOrange.bottom;
        badge(c, tone, [&](float cx, float cy, float r) {
            if (has(n, "attack")) c.polygon({{cx - r * 0.1f, cy + r * 0.7f}, {cx + r * 0.1f, cy + r * 0.7f}, {cx + r * 0.12f, cy - r * 0.4f}, {cx, cy - r * 0.75f},
                                             {cx - r * 0.12f, cy - r * 0.4f}}, solid(kWhite));
            else if (has(n, "defense")) c.polygon({{cx - r * 0.55f, cy - r * 0.55f}, {cx + r * 0.55f, cy - r * 0.55f}, {cx + r * 0.45f, cy + r * 0.2f}, {cx, cy + r * 0.7f},
                                                   {cx - r * 0.45f, cy + r * 0.2f}}, solid(kWhite));
            else if (has(n, "cure")) {
                c.line(cx - r * 0.55f, cy, cx + r * 0.55f, cy, r * 0.35f, solid(kWhite));
                c.line(cx, cy - r * 0.55f, cx, cy + r * 0.55f, r * 0.35f, solid(kWhite));
            } else c.star(cx, cy, r * 0.7f, r * 0.3f, 5, 0, solid(kWhite));
        });
        break;
    }
    case Look::Quality: {
        // Out-of-range qualities are held to the ends: variant 0 is drawn green like 1, and 9 red
        // like 5.
        const Colour tone = kQualities[std::max(0, std::min(4, s.variant - 1))];
        const float r = minSide(c) * 0.14f, edge = std::max(4.0f, minSide(c) * 0.07f);
        // The ink frame is 2 pixels wider than the coloured one and starts 1 pixel further out, so
        // a thin dark line stays on both its outer and inner side.
        c.roundFrame(c.box().inset(1), r, edge + 2, solid(kInk));
        c.roundFrame(c.box().inset(2), r - 1, edge, vertical(tone.lighter(0.35f), tone.darker(0.2f), 0, H));
        c.roundFrame(c.box().inset(2 + edge * 0.3f), r - 2, 1.5f, solid(Colour(1, 1, 1, 0.5f)));
        break;
    }
    case Look::IconBack: {
        // Here 0 means no quality and gives indigo, and numbers over 5 wrap around instead of
        // stopping, so variant 6 is green again.
        const Colour tone = s.variant > 0 ? kQualities[(s.variant - 1) % 5] : kIndigo;
        c.roundRect(c.box().inset(3), minSide(c) * 0.12f, radial(tone.lighter(0.45f), tone.darker(0.3f), W / 2, H * 0.35f, minSide(c) * 0.8f));
        break;
    }
    case Look::Creature: {
        const int e = s.variant > 0 ? s.variant - 1 : elementOf(s.name, seed);
        creature(c, c.box().inset(minSide(c) * 0.06f), e, seed);
        break;
    }
    // The box begins 0.6H above the canvas, so the body is scaled for a taller figure while its
    // feet stay on the bottom edge. On 100 by 60 the unit is 96 and the body's centre lies at 60 -
    // 28.8 = 31.2, about the middle of the picture.
    case Look::CreatureBody: creature(c, Box{0, -H * 0.6f, W, H}, s.variant > 0 ? s.variant - 1 : elementOf(s.name, seed), seed, false, true); break;
    case Look::CreatureHead: creature(c, c.box().inset(2), s.variant > 0 ? s.variant - 1 : elementOf(s.name, seed), seed, true, false); break;
    case Look::Portrait:   // on nothing: the icon's back frame is its background
        portrait(c, c.box().inset(minSide(c) * 0.1f), seed);
        break;
    case Look::SelectRing: {
        const float r = minSide(c) / 2 - 2, cx = W / 2, cy = H / 2;
        c.ring(cx, cy, r, r * 0.14f, radial(Colour(1, 0.95f, 0.6f, 0), Colour(1, 0.9f, 0.4f, 0.45f), cx, cy, r));
        for (int i = 0; i < 4; ++i) {
            // `variant` is the frame: each step turns the four stars by 0.45 radians, and `i`
            // places them a quarter turn apart.
            const float a = float(s.variant) * 0.45f + i * 1.5708f;
            c.star(cx + std::cos(a) * r * 0.9f, cy + std::sin(a) * r * 0.9f, r * 0.16f, r * 0.05f, 4, 0, solid(kCream));
        }
        break;
    }
    case Look::Halo: {   // never opaque: it lights what it stands behind without hiding it
        // The halo swells from 0.80 to 0.98 of full size over ten frames, then starts again.
        const float r = minSide(c) / 2 - 1, cx = W / 2, cy = H / 2, grow = 0.8f + 0.02f * float(s.variant % 10);
        c.ellipse(cx, cy, W / 2 * grow, H / 2 * grow, radial(Colour(1, 0.95f, 0.6f, 0.05f), Colour(1, 0.85f, 0.3f, 0.45f), cx, cy, r));
        break;
    }
    case Look::Forbidden: {
        const float r = minSide(c) / 2 - 3, cx = W / 2, cy = H / 2, t = r * 0.18f;
        c.ring(cx, cy, r, t, solid(kRed.bottom));
        // The bar's ends are 0.68r away along each axis, about 0.96r from the centre, so they run
        // into the ring and leave no gap.
        c.line(cx - r * 0.68f, cy - r * 0.68f, cx + r * 0.68f, cy + r * 0.68f, t, solid(kRed.bottom));
        break;
    }
    case Look::Item:
        item(c, c.box().inset(minSide(c) * 0.08f), seed);
        break;
    case Look::Scenery: scenery(c, seed, s.name); break;
    case Look::Foreground: foreground(c); break;
    case Look::Logo: logo(c, caption); break;
    case Look::Banner: banner(c, seed); break;
    case Look::Glow: {
        const float r = minSide(c) / 2;
        c.circle(W / 2, H / 2, r, radial(Colour(1, 1, 0.9f, 0.95f), Colour(1, 0.9f, 0.5f, 0), W / 2, H / 2, r));
        break;
    }
    case Look::Shadow:
        c.ellipse(W / 2, H / 2, W / 2 - 1, H / 2 - 1,
                  radial(Colour(0.05f, 0.03f, 0.1f, 0.55f), Colour(0.05f, 0.03f, 0.1f, 0), W / 2, H / 2, W / 2));
        break;
    case Look::Lens: {   // dark in the middle, where a white number is read
        const float r = minSide(c) / 2 - 2, cx = W / 2, cy = H / 2;
        // The glow grows stronger outwards from zero alpha at the centre. The dark disc covers its
        // inner 78%, and the gold ring hides the seam between them.
        c.circle(cx, cy, r, radial(Colour(1, 0.95f, 0.7f, 0), Colour(1, 0.95f, 0.7f, 0.8f), cx, cy, r));
        c.circle(cx, cy, r * 0.78f, radial(kIndigoDeep, kIndigo, cx, cy - r * 0.2f, r * 0.8f));
        c.ring(cx, cy, r * 0.8f, 2.5f, solid(kGold));
        break;
    }
    case Look::Beam:
        c.polygon({{W * 0.35f, 0}, {W * 0.65f, 0}, {W, H}, {0, H}}, vertical(Colour(1, 1, 0.85f, 0.45f), Colour(1, 1, 0.85f, 0.05f), 0, H));
        break;
    case Look::Ball: {   // a crystal orb in a golden ring
        const float r = minSide(c) / 2 - 3, cx = W / 2, cy = H / 2;
        const Colour tone = has(n, "loading") ? kBlue.top : Colour::rgb(150, 110, 230);
        c.circle(cx, cy, r + 2, solid(kInk));
        c.circle(cx, cy, r, radial(tone.lighter(0.45f), tone.darker(0.45f), cx - r * 0.3f, cy - r * 0.35f, r * 1.7f));
        c.ring(cx, cy, r * 0.62f, r * 0.06f, solid(kCream.withAlpha(0.35f)));
        c.star(cx + r * 0.05f, cy + r * 0.05f, r * 0.32f, r * 0.1f, 4, 0, solid(kCream.withAlpha(0.85f)));
        c.ring(cx, cy, r + 1, r * 0.1f, vertical(kGold, kGoldDeep, cy - r, cy + r));
        c.ellipse(cx - r * 0.35f, cy - r * 0.55f, r * 0.3f, r * 0.14f, solid(Colour(1, 1, 1, 0.5f)));
        break;
    }
    case Look::Hand: {   // the fingertip at the top middle; a tap presses it down and rings
        // Fifteen frames make one tap. The sine is positive in frames 1 to 7, moving the hand down
        // by up to 6% of the height, and negative in 8 to 14, lifting it slightly above rest.
        const float press = H * 0.06f * std::sin(float(s.variant % 15) / 15 * 6.2832f);
        const Colour skin = Colour::rgb(255, 222, 190), edge = Colour::rgb(120, 70, 50);
        // The ring is shown in frames 4 to 9, starting close to the lowest point, and it doesn't
        // move with the hand because it marks the spot touched.
        if (s.variant % 15 >= 4 && s.variant % 15 <= 9)
            c.ring(W * 0.5f, H * 0.1f, W * 0.22f, W * 0.04f, solid(kCream.withAlpha(0.8f)));
        // Each part is an edge-coloured shape 3 pixels larger with the skin over it, both moved by
        // `press`. The finger goes first so that the palm covers its lower end, and the thumb last
        // so that its outline shows against the palm.
        auto part = [&](Box b, float r) {
            c.roundRect(Box{b.x0 - 3, b.y0 - 3 + press, b.x1 + 3, b.y1 + 3 + press}, r + 3, solid(edge));
            c.roundRect(Box{b.x0, b.y0 + press, b.x1, b.y1 + press}, r, solid(skin));
        };
        part(Box{W * 0.41f, H * 0.06f, W * 0.59f, H * 0.6f}, W * 0.09f);   // the index finger
        part(Box{W * 0.24f, H * 0.45f, W * 0.8f, H * 0.94f}, W * 0.16f);   // the palm and folded fingers
        part(Box{W * 0.1f, H * 0.52f, W * 0.3f, H * 0.78f}, W * 0.09f);    // the thumb
        break;
    }
    case Look::Arrow:
        c.polygon({{W * 0.5f, H * 0.04f}, {W * 0.96f, H * 0.5f}, {W * 0.68f, H * 0.5f}, {W * 0.68f, H * 0.96f}, {W * 0.32f, H * 0.96f},
                   {W * 0.32f, H * 0.5f}, {W * 0.04f, H * 0.5f}},
                  vertical(kGold, kOrange.bottom, 0, H));
        break;
    case Look::CheckBox:
        c.roundRect(c.box().inset(3), minSide(c) * 0.18f, solid(kWood));
        c.roundRect(c.box().inset(7), minSide(c) * 0.12f, solid(kParchment));
        break;
    case Look::CheckMark:
        c.polygon({{W * 0.12f, H * 0.5f}, {W * 0.3f, H * 0.34f}, {W * 0.45f, H * 0.56f}, {W * 0.82f, H * 0.1f}, {W * 0.95f, H * 0.26f},
                   {W * 0.46f, H * 0.9f}},
                  solid(kGreen.bottom));
        break;
    case Look::Badge: {
        Pair p = kBlue;
        // The first match wins, and a name with none of these words stays blue.
        if (has(n, "new") || has(n, "smooth")) p = kGreen;
        else if (has(n, "full")) p = kRed;
        else if (has(n, "crowd")) p = kOrange;
        c.roundRect(c.box().inset(1), H * 0.45f, solid(kInk));
        c.roundRect(c.box().inset(3), H * 0.4f, vertical(p.top, p.bottom, 0, H));
        c.text(caption, c.box().inset(4), H * 0.6f, kCream, kInk, 1.5f);
        break;
    }
    case Look::Bar:
        c.roundRect(c.box(), H * 0.45f, vertical(kGreen.top.lighter(0.2f), kGreen.bottom, 0, H));
        c.roundRect(Box{4, 2, W - 4, H * 0.4f}, H * 0.2f, solid(Colour(1, 1, 1, 0.35f)));
        break;
    case Look::BarFrame:
        c.roundRect(c.box(), H * 0.48f, solid(kInk));
        c.roundRect(c.box().inset(3), H * 0.42f, vertical(kIndigoDeep, kIndigo, 0, H));
        break;
    case Look::LoadingFrame: {
        // A plaque whose track lies where the bar is put: 54 from the left, 86 to 120 from the bottom.
        c.roundRect(Box{20, H * 0.12f, W - 20, H - 8}, 30, solid(kWood.withAlpha(0.92f)));
        c.roundRect(Box{26, H * 0.12f + 6, W - 26, H - 14}, 26, vertical(kWoodLight.withAlpha(0.92f), kWood.withAlpha(0.92f), 0, H));
        c.roundRect(Box{48, H - 126, W - 48, H - 80}, 22, solid(kInk));
        // The channel leaves 2 pixels around the bar: it starts at 52 where the bar starts at 54,
        // and spans 84 to 122 from the bottom around the bar's 86 to 120. If the bar is moved, the
        // ink shape and this one must move with it.
        c.roundRect(Box{52, H - 122, W - 52, H - 84}, 18, vertical(kIndigoDeep, kIndigo, 0, H));
        break;
    }
    // The fallback takes the caption's first byte, not its first character, so a glyph outside
    // ASCII has to be passed in s.caption.
    case Look::Letter: letter(c, s.caption.empty() ? caption.substr(0, 1) : s.caption, s.variant); break;
    case Look::Star: {   // variant 1: a star not yet won, in grey
        const Pair fill = s.variant == 1 ? Pair{Colour::rgb(176, 176, 184), Colour::rgb(104, 104, 116)}
                                         : Pair{Colour::rgb(255, 236, 120), kGoldDeep};
        c.star(W / 2, H / 2 + H * 0.04f, minSide(c) * 0.48f, minSide(c) * 0.2f, 5, 0, solid(kInk));
        c.star(W / 2, H / 2 + H * 0.04f, minSide(c) * 0.42f, minSide(c) * 0.17f, 5, 0, vertical(fill.top, fill.bottom, 0, H));
        break;
    }
    // Same centre and radii as the filled star, so the two line up when drawn at one size; keep
    // the numbers in both cases equal.
    case Look::StarOutline:
        c.star(W / 2, H / 2 + H * 0.04f, minSide(c) * 0.48f, minSide(c) * 0.2f, 5, 0, solid(kInk));
        c.star(W / 2, H / 2 + H * 0.04f, minSide(c) * 0.42f, minSide(c) * 0.17f, 5, 0, solid(kIndigoDeep.lighter(0.25f)));
        break;
    case Look::Effect: effect(c, seed, s.variant); break;
    case Look::Building: building(c, seed); break;
    case Look::Ornament: {
        const bool right = has(n, "right");
        // Mirrors an x position for the right-hand ornament: at W = 200, x = 10 becomes 190.
        // Offsets added after the call aren't mirrored, which is why the side leaves switch the
        // sign of their 10 pixels themselves.
        auto X = [&](float x) { return right ? W - x : x; };
        c.line(X(0), H * 0.12f, X(W * 0.9f), H * 0.08f, 6, solid(kWood));
        c.line(X(W * 0.05f), 0, X(W * 0.05f), H * 0.7f, 6, solid(kWood));
        for (int i = 0; i < 7; ++i) {
            c.ellipse(X(W * (0.12f + 0.12f * i)), H * 0.1f + 6, 12, 7, solid(kGreen.top));
            c.ellipse(X(W * 0.05f) + (right ? -10.0f : 10.0f), H * (0.2f + 0.08f * i), 7, 11, solid(kGreen.bottom));
        }
        break;
    }
    case Look::Ear:
        c.polygon({{W * 0.1f, H * 0.95f}, {W * 0.5f, H * 0.02f}, {W * 0.9f, H * 0.95f}}, solid(kInk));
        c.polygon({{W * 0.18f, H * 0.9f}, {W * 0.5f, H * 0.12f}, {W * 0.82f, H * 0.9f}}, solid(Colour::rgb(250, 180, 170)));
        break;
    case Look::Dice: {
        c.roundRect(c.box().inset(3), minSide(c) * 0.2f, solid(kInk));
        c.roundRect(c.box().inset(6), minSide(c) * 0.16f, vertical(kWhite, Colour::rgb(220, 220, 232), 0, H));
        const float u = minSide(c);
        // Pips are placed around the centre in units of the shorter side, so the five stay in a
        // square on an oblong canvas. With u = 50, the outer ones are 10 pixels off on each axis
        // and have radius 4.
        for (const auto& p : std::vector<Point>{{0.3f, 0.3f}, {0.7f, 0.3f}, {0.5f, 0.5f}, {0.3f, 0.7f}, {0.7f, 0.7f}})
            c.circle(W / 2 + (p.x - 0.5f) * u, H / 2 + (p.y - 0.5f) * u, u * 0.08f, solid(kRed.bottom));
        break;
    }
    case Look::Veil: {
        const float r = std::min(24.0f, minSide(c) * 0.15f);
        c.roundRect(c.box(), r, solid(Colour(0.08f, 0.05f, 0.16f, 0.49f)));   // half seen through
        c.roundFrame(c.box().inset(3), r - 3, 2.5f, solid(kGold));
        break;
    }
    case Look::PetStage: {
        const int e = s.variant > 0 ? s.variant - 1 : elementOf(s.name, seed);
        // `focus` is the creature's place as a fraction of the width. On a 400 by 600 canvas the
        // size is min(200, 252) = 200, so its box ends at y = 220, and the row of stars lies under
        // the feet at 232 and 242.
        const float size = std::min(W * 0.5f, H * 0.42f), cx = W * s.focus;
        for (int i = 0; i < 5; ++i)
            c.star(cx + (float(i) - 2) * size * 0.22f, size * (1.16f + 0.05f * (i % 2)), 7, 3, 4, 0, solid(kCream.withAlpha(0.8f)));
        creature(c, Box{cx - size / 2, size * 0.1f, cx + size / 2, size * 1.1f}, e, seed);
        break;
    }
    case Look::Plain:
    default: {
        const Colour tone = kElements[seed % 5].mix(kIndigo, 0.5f);
        c.roundRect(c.box().inset(1), std::min(12.0f, minSide(c) * 0.15f), vertical(tone.lighter(0.25f), tone.darker(0.2f), 0, H));
        // A canvas under 24 by 16 gets the plate alone, as text would be unreadable there.
        // Otherwise the letters are 40% of the height, up to 22: 16 on a plate 40 high, 22 on one
        // of 100.
        if (W >= 24 && H >= 16) c.text(caption, c.box().inset(4), std::min(H * 0.4f, 22.0f), kCream, kInk, 1.5f, false);
        break;
    }
    }
}

}  // namespace art
