// The table loader: one table read from arbitrary text, then the lookups.
#include <cstdio>
#include <memory>

#include "data/DataDispatcher.h"
#include "engine/FileUtils.h"
#include "fuzz/FuzzSupport.h"

namespace {
using Loader = void (DataDispatcher::*)();
// The name must be the one its loader opens, because the input is written under that name just
// before the loader runs.
struct Table {
    const char* file;
    Loader load;
};
// Every table of LoadGameData; the sounds and the icon sheets read none.
const Table kTables[] = {
    {"language.csv", &DataDispatcher::LoadStringData},
    {"xt_ping_bi_zi.csv", &DataDispatcher::LoadMgStringData},
    {"loadlist.csv", &DataDispatcher::LoadLoadList},
    {"pet.csv", &DataDispatcher::LoadPetData},
    {"monster.csv", &DataDispatcher::LoadMonsterData},
    {"model.csv", &DataDispatcher::LoadModelData},
    {"level_star.csv", &DataDispatcher::LoadLevelStar},
    {"skill.csv", &DataDispatcher::LoadSkillData},
    {"skill_function.csv", &DataDispatcher::LoadSkillFunctionData},
    {"element.csv", &DataDispatcher::LoadElementData},
    {"item.csv", &DataDispatcher::LoadItems},
    {"store.csv", &DataDispatcher::LoadStore},
    {"synthesis.csv", &DataDispatcher::LoadSynthesis},
    {"fusegold.csv", &DataDispatcher::loadFuseGold},
    {"strengthenGold.csv", &DataDispatcher::loadStrengthenGold},
    {"number_of_times.csv", &DataDispatcher::loadNumberOfTimes},
    {"chapter.csv", &DataDispatcher::LoadChapterData},
    {"big_chapter.csv", &DataDispatcher::LoadBigChapter},
    {"level_experience.csv", &DataDispatcher::LoadLevelExperience},
    {"open_level.csv", &DataDispatcher::loadOpenLevel},
    {"level_up_reward.csv", &DataDispatcher::loadLevelUpReward},
    {"task.csv", &DataDispatcher::LoadTaskData},
    {"tomorrow_award.csv", &DataDispatcher::loadTomorrowAward},
    {"tyro_player.csv", &DataDispatcher::loadTyro},
    {"arena_rank_reward.csv", &DataDispatcher::LoadArenaRankReward},
    {"mood.csv", &DataDispatcher::LoadMood},
    {"playerhead.csv", &DataDispatcher::LoadPlayerHead},
    {"activity.csv", &DataDispatcher::LoadActivity},
    {"activity_param.csv", &DataDispatcher::LoadActivityParam},
    {"vip.csv", &DataDispatcher::loadVip},
    {"vipprivilege.csv", &DataDispatcher::loadVipPrivilegeConfigData},
};
constexpr size_t kTableCount = sizeof kTables / sizeof kTables[0];
}  // namespace

// The first byte picks the table and the remaining bytes become its file, so one input drives one
// loader and then the lookups on whatever rows it left.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLogs();
    // An empty input has no byte to pick a table with, and size - 1 below would wrap around.
    if (size < 1) return 0;
    // The initialiser of a static local runs once per process, so later inputs reuse the search
    // path.
    static bool pathsSet = [] {
        engine::FileUtils::instance().setSearchPaths({fuzzsupport::scratchDir()});
        return true;
    }();
    (void)pathsSet;
    // A fresh store holding only the one table: loaders add rows, the first of a key wins.
    auto dd = std::make_unique<DataDispatcher>();
    // With 31 rows a first byte of 33 gives 33 % 31 = 2, loadlist.csv. Adding or removing a row
    // changes the divisor, and with it the table that some saved inputs reach.
    const Table& table = kTables[data[0] % kTableCount];
    const std::string path = fuzzsupport::scratchDir() + "/" + table.file;
    fuzzsupport::writeFile(path, data + 1, size - 1);
    ((*dd).*table.load)();

    // The ids run -1, 6, 13 and so on up to 195. The remainder passed below is -1 for the first id
    // and 6 for the rest, since C++ keeps the sign.
    for (int id = -1; id < 200; id += 7) {
        dd->GetStringData(id);
        dd->GetPetData(id);
        dd->GetMonsterData(id);
        dd->GetItems(id);
        dd->GetChapterData(id);
        dd->GetSkillData(id);
        dd->GetLevelStarData(id, id % 7);
    }
    // These ids come from the loaded rows, unlike the fixed steps above.
    for (tagBigChapterData* big : dd->GetBigChapterData())
        if (big) dd->GetChapterDataById(big->ID);
    std::vector<std::string> texts;
    dd->getStringVector(0, 300, texts);
    dd->HaveInvalidCharacter(std::string(reinterpret_cast<const char*>(data), size));

    // Removed so that no file is left behind for an input that picks another table.
    std::remove(path.c_str());
    return 0;
}
