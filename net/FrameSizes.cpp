/*
 * Answers how large a message is from its type number. The fixed sizes are spread once from a
 * compact list into an array indexed by type, so a lookup is a single read; the few counted types
 * are searched in turn. Zero means not listed, which lets a caller try one function and then the
 * other.
 */
#include <array>
#include <initializer_list>

#include "net/FrameHeader.h"

namespace {

// Groups the types that share a frame size; a type listed in two rows would take the size of the
// later one.
struct SizeRow {
    int frameSize;
    std::initializer_list<int> types;
};

// Frame size = 6 + payload length, by message type.
const SizeRow kFixed[] = {
    {8, {20109, 20322, 20323}},
    {10, {315, 20082, 20106, 20108, 20111, 20127, 20191, 20201, 20209, 20258, 20262, 20263, 20364, 20441,
          20443, 20465, 20467, 20469, 20471, 20481, 20483, 20501, 20505, 20521, 20527, 20541, 20549, 20581,
          20801, 20901, 20921, 20922, 20931, 20951, 20963, 20973, 20981, 20991, 21203}},
    {12, {20121, 20124, 20188, 20189, 20241, 20244, 20249, 20253, 20255, 20302, 20303, 20309, 20310, 20341,
          20547, 21104}},
    {13, {20210}},
    {14, {20192, 20194, 20213, 20314, 20347, 20361, 20381, 20401, 20463, 20509, 20563}},
    {16, {20161, 20162, 20184, 20187, 20221, 20421, 20510, 20511, 20582, 20583, 20584, 20701}},
    {18, {20163, 20513, 20961}},
    {20, {20261, 20502, 20503, 20542, 20543, 20544}},
    {30, {20342, 20343, 20345, 20348}},
    {32, {20514}},
    {34, {20141, 20143}},
    {38, {20122, 20123, 20125}},
    {40, {20220}},
    {44, {20202, 20204, 20206}},
    {48, {20941}},
    {50, {20911, 20943}},
    {52, {20952, 20954, 20971}},
    {62, {20605, 20608}},
    {64, {20183, 20186}},
    {82, {20242, 20243, 20250, 20251, 20254, 20257, 21205}},
    {90, {20525}},
    {96, {20365}},
    {116, {20164}},
    {158, {20260}},
    {160, {20320}},
    {164, {20902}},
    {170, {20507}},
    {174, {20203, 20205, 20207}},
    {190, {20802}},
    {269, {20932}},
    {286, {20522}},
    {400, {20102, 20103}},
    {524, {21201}},
    {920, {20524}},
    {1146, {20304, 20305}},
};

// The size is that of one record, without the 12 bytes in front of the list.
struct CountedRow {
    int type;
    int recordSize;
};
const CountedRow kCounted[] = {{20181, 58}, {20601, 56}, {20604, 56}, {20607, 56}};

// One lookup per 16-bit type.
struct Table {
    // Entries start at zero, so unlisted types need no marking. A frame size must fit 16 bits.
    std::array<uint16_t, 65536> fixed{};
    Table() {
        for (const auto& row : kFixed)
            for (int t : row.types) fixed[static_cast<uint16_t>(t)] = static_cast<uint16_t>(row.frameSize);
    }
};
const Table& table() {
    // Built on first use; C++ makes this initialisation safe when several threads arrive together.
    static const Table t;
    return t;
}

}  // namespace

int FrameSizes::fixedSize(int type) {
    // Both signed and unsigned readings of a 16-bit type are accepted: -1 and 65535 share one
    // entry. Anything wider would wrap onto another type's entry.
    if (type < -32768 || type > 65535) return 0;
    return table().fixed[static_cast<uint16_t>(type)];
}

int FrameSizes::countedRecordSize(int type) {
    // Types are compared as they are, without the wrapping used for the fixed sizes.
    for (const auto& row : kCounted)
        if (row.type == type) return row.recordSize;
    return 0;
}
