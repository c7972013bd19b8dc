// The reply handlers of every message family. A family's file defines its register
// function (void registerXxxMessages(NetDispatcher&)); one line here adds it to every
// dispatcher. Explicit calls, because a self-registering object in a static library
// would be left out of the link.
#include "net/NetDispatcher.h"

void registerLoginPlayerMessages(NetDispatcher& net);
void registerPetItemMessages(NetDispatcher& net);
void registerBattleChapterMessages(NetDispatcher& net);
void registerFriendMailChatMessages(NetDispatcher& net);
void registerTaskShopMessages(NetDispatcher& net);
void registerActivityMessages(NetDispatcher& net);
void registerArenaSummonRankMessages(NetDispatcher& net);
void registerRechargeNoticeSignMessages(NetDispatcher& net);

void registerReplyFamilies(NetDispatcher& net) {
    registerLoginPlayerMessages(net);
    registerPetItemMessages(net);
    registerBattleChapterMessages(net);
    registerFriendMailChatMessages(net);
    registerTaskShopMessages(net);
    registerActivityMessages(net);
    registerArenaSummonRankMessages(net);
    registerRechargeNoticeSignMessages(net);
}
