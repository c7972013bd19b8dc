#pragma once
// The chat lines that arrived since login: the history, the line not read yet, and
// the batch last handed to a reader.
#include <cstdint>
#include <vector>

#include "data/FixedText.h"

// One chat line as it comes from the server.
struct tagChatReceive {
    int16_t kind = 0;  // 0 a player's world line, 1 a system line
    FixedText<50> sender;
    FixedText<100> text;
};

struct tagChatReceiveInfo {
    tagChatReceive line;
};

class ChatQueue {
public:
    static constexpr std::size_t kHistoryLimit = 51;

    ChatQueue() = default;

    void initQueue();
    // The line becomes the only not-read line and joins the history (newest 51 kept).
    void addChat(tagChatReceive line);
    // The history is the first member.
    const ChatQueue& readChat() const { return *this; }
    // Moves the not-read lines into the batch and returns it.
    const std::vector<tagChatReceiveInfo>& readNotReadChat();

    std::vector<tagChatReceiveInfo> history;
    std::vector<tagChatReceiveInfo> notRead;
    std::vector<tagChatReceiveInfo> lastBatch;
};
