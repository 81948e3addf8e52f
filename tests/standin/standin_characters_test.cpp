// Name reservation in the stand-in's accounts: the game's sign-in sends the reserved character
// name in the e-mail slot.
#include <gtest/gtest.h>

#include "tests/standin/standin_accounts.h"

namespace {

constexpr int64_t NOW = 1767225600;

Json email_body(const std::string& email, const std::string& password) {
    return {{"email", email}, {"password", password}};
}

}  // namespace

TEST(StandinReservedNames, EmailSignInFindsTheAccountByItsReservedName) {
    StandinAccounts a(60, 3600);
    auto made = a.authenticate_email(email_body("ana@example.com", "segredo123"), true, {}, NOW);
    ASSERT_TRUE(made.ok());
    const std::string user = a.find_email("ana@example.com")->user_id;
    ASSERT_TRUE(a.reserve_name(user, "Ana Clara"));
    EXPECT_EQ(a.reserved_name(user), "Ana Clara");

    struct Case {
        std::string slot, password;
        int status;
        std::string message;
    };
    for (const auto& c : std::vector<Case>{
             {"Ana Clara", "segredo123", 200, ""},
             {"ana clara", "segredo123", 200, ""},  // names compare without case
             {"Ana Clara", "segredo12", 401, "Invalid credentials."},
             {"ana@example.com", "segredo123", 200, ""},  // the address still works
             // a name nobody reserved is an unknown account, not a bad address
             {"Outro Nome", "segredo123", 404, "User account not found."},
         }) {
        SCOPED_TRACE(c.slot + " / " + c.password);
        auto o = a.authenticate_email(email_body(c.slot, c.password), false, {}, NOW);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.message, c.message);
    }
}

TEST(StandinReservedNames, ANameBelongsToOneAccountAndANewReservationReplacesTheOld) {
    StandinAccounts a(60, 3600);
    ASSERT_TRUE(a.authenticate_email(email_body("um@example.com", "12345678"), true, {}, NOW).ok());
    ASSERT_TRUE(
        a.authenticate_email(email_body("dois@example.com", "87654321"), true, {}, NOW).ok());
    const std::string one = a.find_email("um@example.com")->user_id;
    const std::string two = a.find_email("dois@example.com")->user_id;
    ASSERT_TRUE(a.reserve_name(one, "Bia"));
    EXPECT_FALSE(a.reserve_name(two, "BIA"));
    EXPECT_FALSE(a.reserve_name("nobody", "Caio"));
    EXPECT_TRUE(a.reserve_name(one, "Bia"));  // again by its holder
    ASSERT_TRUE(a.reserve_name(one, "Bruna"));
    // The old name is free again, and no longer signs in to the first account.
    EXPECT_EQ(a.authenticate_email(email_body("Bia", "12345678"), false, {}, NOW).status, 404);
    EXPECT_TRUE(a.reserve_name(two, "Bia"));
    EXPECT_TRUE(a.authenticate_email(email_body("Bia", "87654321"), false, {}, NOW).ok());
    EXPECT_TRUE(a.authenticate_email(email_body("Bruna", "12345678"), false, {}, NOW).ok());
}

TEST(StandinReservedNames, ABannedAccountStaysOutByItsName) {
    StandinAccounts a(60, 3600);
    ASSERT_TRUE(
        a.authenticate_email(email_body("eva@example.com", "12345678"), true, {}, NOW).ok());
    const std::string user = a.find_email("eva@example.com")->user_id;
    ASSERT_TRUE(a.reserve_name(user, "Eva"));
    ASSERT_TRUE(a.ban(user));
    auto o = a.authenticate_email(email_body("Eva", "12345678"), false, {}, NOW);
    EXPECT_EQ(o.status, 403);
    EXPECT_EQ(o.message, "User account banned.");
}
