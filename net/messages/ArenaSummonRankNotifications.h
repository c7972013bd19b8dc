#pragma once
// Notification names: replies about the arena, summoning, the lucky cat, the illustrated book and rankings.
// The strings are the ones every poster and observer has always used; keep them as they are.
namespace ArenaSummonRankNotification {
constexpr const char* kAddUserIllustrator = "NOTIFICATIONADDUSERILLUSTRATOR";
constexpr const char* kAddUserLuckyCat = "NOTIFICATIONADDUSERLUCKYCAT";
constexpr const char* kArenaRankRewardResult = "NOTIFICATIONARENARANKREWARDRESULT";
constexpr const char* kChangeUserIllustrator = "NOTIFICATIONCHANGEUSERILLUSTRATOR";
constexpr const char* kChangeUserLuckyCat = "NOTIFICATIONCHANGEUSERLUCKYCAT";
constexpr const char* kGetUserLuckyCatFinish = "NOTIFICATIONGETUSERLUCKYCATFINISH";
constexpr const char* kIllustratorRankResult = "NOTIFICATIONILLUSTRATORANKRESULT";
constexpr const char* kPacifyLuckyCatResult = "NOTIFICATIONPACIFYLUCKYCATRESULT";
constexpr const char* kPetCallConfigResult = "NOTIFICATIONPETCALLCONFIGRESULT";
constexpr const char* kPetSummonResult = "NOTIFICATIONPETSUMMONRESULT";
constexpr const char* kProvokeLuckyCatResult = "NOTIFICATIONPROVOLELUCKYCATRESULT";
constexpr const char* kUserArenaBattleHistoryResult = "NOTIFICATIONUSERARENABATTLEHISTORYRESULT";
constexpr const char* kUserArenaBattleResult = "NOTIFICATIONUSERARENABATTLERESULT";
constexpr const char* kUserArenaListResult = "NOTIFICATIONUSERARENALISTRESULT";
constexpr const char* kUserIllustratorResult = "NOTIFICATIONUSERILLUSTRATORRESULT";
constexpr const char* kUserLevelRankResult = "NOTIFICATIONUSERLEVELRANKRESULT";
constexpr const char* kUserStarRankResult = "NOTIFICATIONUSERSTARRANKRESULT";
}  // namespace ArenaSummonRankNotification
