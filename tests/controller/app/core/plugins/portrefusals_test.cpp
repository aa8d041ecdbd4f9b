// What the plug-in port turned away, told once per interval: the first refusal after a quiet
// spell at once, the rest of the interval as one line with its count; other users named by
// their IDs (a few, the rest counted), the user's own connections closed for one reason or
// another as one trace line.
#include <gtest/gtest.h>

#include <string>

#include "controller/app/core/plugins/server/jvportrefusals.h"

using yrk::JVPortRefusals;
using yrk::JVRefusalTally;
using namespace std::chrono_literals;

namespace
{

std::string S(const wxString& text)
{
    return std::string(text.utf8_str());
}

} // namespace

TEST(PortRefusals, AFloodIsToldOnceAtOnceAndThenOncePerInterval)
{
    const JVRefusalTally::Clock::time_point t0{};
    const auto interval = JVRefusalTally::Interval;
    JVRefusalTally tally;
    EXPECT_FALSE(tally.Take(t0).has_value()) << "nothing to tell";

    tally.OtherUser(65534);
    auto told = tally.Take(t0);
    ASSERT_TRUE(told.has_value()) << "the first at once";
    EXPECT_EQ(S(told->OtherUsersText()),
              "A connection of another user (user ID 65534) to the plugin port was refused.");
    EXPECT_EQ(S(told->TraceText()), "");

    for (int i = 0; i < 5000; ++i)
        tally.OtherUser(65534);
    EXPECT_FALSE(tally.Take(t0 + interval - 1s).has_value()) << "within the interval";
    told = tally.Take(t0 + interval);
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(S(told->OtherUsersText()),
              "5000 connections of another user (user ID 65534) to the plugin port were refused.");
    EXPECT_FALSE(tally.Take(t0 + interval + 1s).has_value()) << "told, nothing new";

    // After a quiet spell the next is told at once again.
    tally.OtherUser(1001);
    told = tally.Take(t0 + 5 * interval);
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(told->OtherUserCount(), 1u);
}

TEST(PortRefusals, ManyUsersAndTheUsersOwnConnectionsAreCountedInOneLineEach)
{
    const JVRefusalTally::Clock::time_point t0{};
    JVRefusalTally tally;
    for (uid_t uid = 2000; uid < 2000 + JVRefusalTally::MaxUsers + 3; ++uid)
        tally.OtherUser(uid);
    tally.OtherUser(2000);
    for (int i = 0; i < 7; ++i)
        tally.BeyondBound();
    tally.Unknown();
    tally.Gone();
    tally.Gone();
    tally.Silent();
    tally.LookupNotice(
        "the kernel's socket diagnostics cannot be read (socket: Permission denied)");
    const auto told = tally.Take(t0);
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(told->OtherUserCount(), JVRefusalTally::MaxUsers + 4);
    EXPECT_EQ(told->otherUsers.size(), JVRefusalTally::MaxUsers) << "the first users by name";
    const std::string users = S(told->OtherUsersText());
    EXPECT_EQ(users.rfind("12 connections of other users (user IDs 2000, 2001, ", 0), 0u) << users;
    EXPECT_NE(users.find("2007, \xE2\x80\xA6) to the plugin port were refused."), std::string::npos)
        << users;
    EXPECT_EQ(S(told->TraceText()),
              "plug-in port: connections 7 closed at once (the places of clients not started "
              "here were taken), 1 whose other end was not found, 2 whose client had gone "
              "before they were looked at, 1 closed before their hello");
    EXPECT_NE(told->lookupNotice.find("Permission denied"), std::string::npos);
}
