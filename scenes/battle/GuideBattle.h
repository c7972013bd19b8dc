#pragma once
// The new player's first battle is not the server's: the battle scene writes this fixed
// fight into the link's battle records and replays it. Pet 219 and the player's own pet fight
// four monsters and win in three turns.
#include <vector>

#include "data/ConfigRecords.h"
#include "net/BattleRecords.h"

namespace guidebattle {

constexpr int kTurnCount = 14;   // as the battle header would announce it
constexpr int kOutcome = 1;      // the player wins
constexpr int kGuidePetSeat = 1;
constexpr int kPlayerPetSeat = 4;

// The fight's own stage: no texts, every number 0 but the monsters on seat indexes 0 to 5.
tagChapterData stage();

// The fourteen records, in play order. playerPetSkill is the AttackSkill of the player's pet
// on seat index 4; without a pet (0) its attacks and the effects on it are left out, so the
// fight plays with pet 219 alone.
std::vector<tagBattleResultRecord> records(int playerPetSkill);

}  // namespace guidebattle
