/*
 * Checks how CSocket fails: on a wrapper with no descriptor, on a peer that has gone, and on text
 * that is not a numeric address. A local socket pair stands in for the link, so no server is
 * needed.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "net/CSocket.h"

TEST(CSocket, CallsOnAClosedWrapperFailWithoutTouchingTheSystem) {
    CSocket s;
    EXPECT_EQ(static_cast<int>(s), -1);
    EXPECT_EQ(s.Connect("127.0.0.1", 8073, 100), CSocket::ConnectResult::Refused);
    EXPECT_EQ(s.Send("an", 2), -1);
    char buf[4];
    EXPECT_EQ(s.Recv(buf, 4), -1);
    EXPECT_EQ(s.Select(0), -1);
    EXPECT_EQ(s.Close(), -1);
}

TEST(CSocket, SendToAClosedPeerFailsWithoutSigpipeAndCloseTwiceIsSafe) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    CSocket s(pair[0]);
    EXPECT_EQ(s.Select(10), 0);   // idle: time-out
    ::close(pair[1]);
    std::vector<char> frame(108, 'x');
    int result = 0;
    for (int i = 0; i < 3 && result != -1; ++i) result = s.Send(frame.data(), static_cast<int>(frame.size()));
    EXPECT_EQ(result, -1);        // and the process is still here
    EXPECT_EQ(s.Close(), 0);
    // The first Close gave up the descriptor, so the second finds none.
    EXPECT_EQ(s.Close(), -1);
}

TEST(CSocket, MalformedAddressIsRefusedNotLookedUp) {
    CSocket s;
    ASSERT_TRUE(s.Create(2, 1, 0));
    EXPECT_EQ(s.Connect("game.example.org", 8073, 100), CSocket::ConnectResult::Refused);
    // An IPv4 part ends at 255, so 300 is malformed.
    EXPECT_EQ(s.Connect("127.0.0.300", 8073, 100), CSocket::ConnectResult::Refused);
    s.Close();
}
