/*
 * Turns the player's task map into ordered rows, and one table row into the rewards a task shows.
 * Both row builders look each task up, sort it by type and by whether it is finished, and join the
 * groups with the finished ones in front; walking the map gives the id order. Both reward builders
 * add currencies first and items last, so the order of the calls is the order of the icons. No
 * state is kept between calls, and the rows only point into the tables, which must outlive them.
 */
#include "scenes/economy/TaskRows.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "data/DataDispatcher.h"
#include "engine/Log.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"

namespace taskrows {

const char* const kPlayerExpIcon = res::frame_itemIcon10playerexp_png.file();
const char* const kPetExpIcon = res::frame_itemIcon10petexp_png.file();
const char* const kGoldIcon = res::frame_itemIcon10gold_png.file();
const char* const kDiamondIcon = res::frame_itemIcon10diamond_png.file();
const char* const kReputeIcon = res::frame_itemIcon10prestige_png.file();
const char* const kHonorIcon = res::frame_itemIcon10honor_png.file();

// A negative number turns huge here: a progress of -1 counts as 4294967295 and reaches any target.
// A target of 0 is reached at once.
bool reached(const tagUserTask& t) { return static_cast<uint32_t>(t.progress) >= static_cast<uint32_t>(t.target); }

namespace {

task rowOf(const tagUserTask& t, const tagTaskData* data) {
    task r;
    r.data = data;
    r.taskId = static_cast<unsigned>(t.taskId);
    r.target = static_cast<uint32_t>(t.target);
    r.finished = reached(t);
    return r;
}

void append(std::vector<task>& to, const std::vector<task>& from) { to.insert(to.end(), from.begin(), from.end()); }

// A rule's amount as the list writes it; a table's nonsense stays within the text's range.
std::string amountText(int64_t v) {
    // 3000000000 would not fit the int that %d takes, so it is written as 2147483647.
    if (v > std::numeric_limits<int>::max()) v = std::numeric_limits<int>::max();
    return FormatText("%d", static_cast<int>(v));
}

void addCurrency(std::vector<reward>& out, const char* icon, int64_t amount) {
    // Zero in the table means no such reward, so no icon is made. Otherwise kind stays -1 and
    // itemId 0, which is how the tab knows that a tap opens no tip.
    if (amount == 0) return;
    reward r;
    r.icon = icon;
    r.amount = amountText(amount);
    out.push_back(r);
}

void addItems(std::vector<reward>& out, const tagTaskData& row, DataDispatcher& tables) {
    const int items[3][2] = {{row.Item1, row.Amount1}, {row.Item2, row.Amount2}, {row.Item3, row.Amount3}};
    for (const auto& [id, amount] : items) {
        if (id == 0 || amount == 0) continue;
        const tagItemData* item = tables.GetItems(id);
        if (!item) {
            // A slot naming an unknown item costs only that slot; the slots after it are still
            // read.
            engine::log("task %d: reward item %d has no row; left out", row.ID, id);
            continue;
        }
        reward r;
        r.icon = item->Icon;
        r.amount = amountText(amount);
        r.kind = item->Type;
        r.itemId = id;
        out.push_back(r);
    }
}

}  // namespace

TaskRowGroups storyRows(const std::map<unsigned, tagUserTask>& tasks, DataDispatcher& tables) {
    // One pass fills four lists, so id order survives in each. Side task 3 done, main task 5 open
    // and main task 8 done come out as 8, 3, 5.
    std::vector<task> mainDone, sideDone, mainOpen, sideOpen;
    for (const auto& [id, t] : tasks) {
        const tagTaskData* data = tables.GetTaskData(static_cast<int>(id));
        if (!data) continue;
        const task r = rowOf(t, data);
        if (data->TaskType == kMainLine) (r.finished ? mainDone : mainOpen).push_back(r);
        else if (data->TaskType == kSideLine) (r.finished ? sideDone : sideOpen).push_back(r);
    }
    TaskRowGroups g;
    append(g.finished, mainDone);
    append(g.finished, sideDone);
    append(g.unfinished, mainOpen);
    append(g.unfinished, sideOpen);
    append(g.rows, g.finished);
    append(g.rows, g.unfinished);
    return g;
}

TaskRowGroups dailyRows(const std::map<unsigned, tagUserTask>& tasks, DataDispatcher& tables) {
    TaskRowGroups g;
    for (const auto& [id, t] : tasks) {
        const tagTaskData* data = tables.GetTaskData(static_cast<int>(id));
        if (!data || data->TaskType != kDaily) continue;
        const task r = rowOf(t, data);
        (r.finished ? g.finished : g.unfinished).push_back(r);
    }
    append(g.rows, g.finished);
    append(g.rows, g.unfinished);
    return g;
}

double gradeFactor(int taskLevel) {
    if (taskLevel == 2) return 1.2;
    if (taskLevel == 3) return 1.5;
    return 1.0;
}

std::vector<reward> storyRewards(const tagTaskData& row, DataDispatcher& tables) {
    std::vector<reward> out;
    addCurrency(out, kPlayerExpIcon, row.PlayerExperience);
    addCurrency(out, kPetExpIcon, row.PetExperience);
    addCurrency(out, kGoldIcon, row.Gold);
    addCurrency(out, kDiamondIcon, row.Diamond);
    addCurrency(out, kReputeIcon, row.Repute);
    addCurrency(out, kHonorIcon, row.Honor);
    addItems(out, row, tables);
    return out;
}

std::vector<reward> dailyRewards(const tagTaskData& row, int playerLevel, DataDispatcher& tables) {
    const double l = playerLevel;
    const double m = gradeFactor(row.Level);
    // Truncated toward zero, as the amounts are whole.
    const auto grown = [](double v) {
        // The int64 maximum rounds up to 2^63 as a double, so >= catches every value too large to
        // cast.
        return v >= static_cast<double>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                              : static_cast<int64_t>(std::trunc(v));
    };
    std::vector<reward> out;
    // At level 1 and grade 2 this is (16 + 2000) * 1.2 = 2419.2, shown as 2419.
    addCurrency(out, kPlayerExpIcon, grown((16 * l * l + 2000) * m));
    addCurrency(out, kPetExpIcon, row.PetExperience);
    addCurrency(out, kGoldIcon, grown((8 * l * l + 5000) * m));
    addCurrency(out, kDiamondIcon, row.Diamond);
    addCurrency(out, kReputeIcon, row.Repute);
    addCurrency(out, kHonorIcon, row.Honor);
    addItems(out, row, tables);
    return out;
}

}  // namespace taskrows
