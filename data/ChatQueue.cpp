/*
 * Puts each arriving chat line into a capped history and a one-line unread list, which the next
 * read empties.
 */
#include "data/ChatQueue.h"

namespace {
void keepNewest(std::vector<tagChatReceiveInfo>& lines, std::size_t limit) {
    if (lines.size() > limit) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(limit));
}
}  // namespace

void ChatQueue::initQueue() {
    history.clear();
    notRead.clear();
    lastBatch.clear();
}

void ChatQueue::addChat(tagChatReceive line) {
    notRead.clear();
    tagChatReceiveInfo info;
    info.line = line;
    history.push_back(info);
    notRead.push_back(info);
    keepNewest(history, kHistoryLimit);
    keepNewest(notRead, kHistoryLimit);
}

const std::vector<tagChatReceiveInfo>& ChatQueue::readNotReadChat() {
    // This copy outlives the clear, so the returned reference stays filled until the next read or
    // initQueue.
    lastBatch = notRead;
    notRead.clear();
    return lastBatch;
}
