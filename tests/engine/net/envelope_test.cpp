// The captured server envelopes replayed through the client's reader, and the client's own
// envelopes checked against the forms the server accepts.
#include <gtest/gtest.h>

#include "engine/io/json.h"
#include "engine/net/envelope.h"

namespace {
using Kind = IncomingEnvelope::Kind;
const char* ZONE = "89d82f6b-151e-448f-a473-12dd27b2064c.node1";

// Uses EXPECT rather than ASSERT because an ASSERT cannot leave a function that returns a value. A
// refused text is reported with the reader's reason, and the caller then goes on with a default
// envelope, so its later checks fail without touching an empty optional.
IncomingEnvelope must_parse(const std::string& text) {
    std::string why;
    auto env = Envelope::parse(text, &why);
    EXPECT_TRUE(env) << why << " in " << text;
    return env.value_or(IncomingEnvelope{});
}
}  // namespace

TEST(Envelope, CapturedPushesAndRepliesParse) {
    // Blanks after commas and colons, as the server writes them.
    auto presence = must_parse(
        R"({"status_presence_event":{"joins":[{"user_id":"318064c2-2e7e-48a2-8f9f-765c5492f30b", "session_id":"0221abf7-04b1-11f2-bd93-7106fdcb5b46", "username":"dev", "status":""}]}})");
    // IGNORED is a successful parse: the envelope is well formed but has no use here. Malformed
    // text gives no envelope at all.
    EXPECT_EQ(presence.kind, Kind::IGNORED);

    auto pong = must_parse(R"({"cid":"1", "pong":{}})");
    EXPECT_EQ(pong.kind, Kind::PONG);
    EXPECT_EQ(pong.cid, "1");

    auto welcome = must_parse(
        R"({"match_data":{"match_id":"89d82f6b-151e-448f-a473-12dd27b2064c.node1", "op_code":"2", "data":"eyJwbGF5ZXJzIjpbeyJpIjoxLCJuYW1lIjoiZGV2X215YXRya2lnIiwidXNlcl9pZCI6IjMxODA2NGMyLTJlN2UtNDhhMi04ZjlmLTc2NWM1NDkyZjMwYiIsIngiOjUsInkiOjV9XX0=", "reliable":true}})");
    EXPECT_EQ(welcome.kind, Kind::MATCH_DATA);
    EXPECT_TRUE(welcome.cid.empty());
    EXPECT_EQ(welcome.match_state.match_id, ZONE);
    // The op code arrives as the JSON string "2" and is held as an integer.
    EXPECT_EQ(welcome.match_state.op_code, 2);
    EXPECT_FALSE(welcome.match_state.presence);  // sent by the server itself
    // The reader has already undone the base64, so data is plain JSON text here and needs just one
    // more parse.
    auto body = JsonIo::parse_object(welcome.match_state.data);
    ASSERT_TRUE(body);
    EXPECT_EQ(jstr(jarr(*body, "players")[0], "name"), "dev_myatrkig");
    EXPECT_EQ(jint(jarr(*body, "players")[0], "x"), 5);

    auto match = must_parse(
        R"({"cid":"2", "match":{"match_id":"89d82f6b-151e-448f-a473-12dd27b2064c.node1", "authoritative":true, "label":"cidade", "self":{"user_id":"318064c2-2e7e-48a2-8f9f-765c5492f30b", "session_id":"0221abf7-04b1-11f2-bd93-7106fdcb5b46", "username":"dev"}}})");
    EXPECT_EQ(match.kind, Kind::MATCH);
    EXPECT_EQ(match.cid, "2");
    EXPECT_EQ(match.match.match_id, ZONE);
    EXPECT_TRUE(match.match.authoritative);
    EXPECT_EQ(match.match.label, "cidade");
    // The reply has no presences list, which reads as an empty one and not as an error. The
    // client's own presence comes separately, in self.
    EXPECT_TRUE(match.match.presences.empty());
    EXPECT_EQ(match.match.self.username, "dev");
    EXPECT_EQ(match.match.self.session_id, "0221abf7-04b1-11f2-bd93-7106fdcb5b46");

    auto joins = must_parse(
        R"({"match_presence_event":{"match_id":"89d82f6b-151e-448f-a473-12dd27b2064c.node1", "joins":[{"user_id":"318064c2-2e7e-48a2-8f9f-765c5492f30b", "session_id":"0221abf7-04b1-11f2-bd93-7106fdcb5b46", "username":"dev"}]}})");
    EXPECT_EQ(joins.kind, Kind::IGNORED);

    auto moves = must_parse(
        R"({"match_data":{"match_id":"89d82f6b-151e-448f-a473-12dd27b2064c.node1", "op_code":"3", "data":"eyJtb3ZlcyI6W3siaSI6MSwic2VxIjoxLCJ4Ijo2LCJ5Ijo1fV19", "reliable":true}})");
    EXPECT_EQ(moves.match_state.op_code, 3);
    EXPECT_EQ(moves.match_state.data, R"({"moves":[{"i":1,"seq":1,"x":6,"y":5}]})");

    auto pongmsg = must_parse(
        R"({"match_data":{"match_id":"89d82f6b-151e-448f-a473-12dd27b2064c.node1", "op_code":"10", "data":"eyJ0IjoxNzk4Njc2ODY5NDA3fQ==", "reliable":true}})");
    EXPECT_EQ(pongmsg.match_state.op_code, 10);
    EXPECT_EQ(pongmsg.match_state.data, R"({"t":1798676869407})");

    // A cid with no body key beside it is what makes an ACK.
    auto ack = must_parse(R"({"cid":"3"})");
    EXPECT_EQ(ack.kind, Kind::ACK);
    EXPECT_EQ(ack.cid, "3");

    auto rpc = must_parse(
        R"({"cid":"1", "rpc":{"id":"join_zone", "payload":"{\"match_id\":\"89d82f6b-151e-448f-a473-12dd27b2064c.node1\",\"ok\":true,\"zone_id\":\"cidade\"}"}})");
    // The cid is filled in even for an envelope whose kind is IGNORED.
    EXPECT_EQ(rpc.kind, Kind::IGNORED);
    EXPECT_EQ(rpc.cid, "1");

    auto not_found = must_parse(R"({"cid":"2", "error":{"code":4, "message":"Match not found"}})");
    EXPECT_EQ(not_found.kind, Kind::ERROR);
    EXPECT_EQ(not_found.cid, "2");
    EXPECT_EQ(not_found.error_code, 4);
    EXPECT_EQ(not_found.error_message, "Match not found");
}

TEST(Envelope, ProtocolExamplesParse) {
    auto data = must_parse(
        R"({"match_data":{"match_id":"m.node1","presence":{"user_id":"u","session_id":"s","username":"Bob"},"op_code":"3","data":"eyJocCI6MTB9","reliable":true}})");
    // presence is optional: set when a user sent the data, empty for the captured messages above,
    // which carry none. The ASSERT keeps the next line from reading an empty optional.
    ASSERT_TRUE(data.match_state.presence);
    EXPECT_EQ(data.match_state.presence->username, "Bob");
    EXPECT_EQ(data.match_state.data, R"({"hp":10})");

    // The list sits under a second key of the same name. The second entry has just an id and a
    // code, to show what the missing fields become.
    auto notes = must_parse(
        R"({"notifications":{"notifications":[{"id":"n1","subject":"s","content":"{\"gold\":5}","code":101,"sender_id":"00000000-0000-0000-0000-000000000000","create_time":"2026-07-16T12:28:59Z","persistent":true},{"id":"n2","code":-2}]}})");
    ASSERT_EQ(notes.kind, Kind::NOTIFICATIONS);
    ASSERT_EQ(notes.notifications.size(), 2u);
    EXPECT_EQ(notes.notifications[0].code, 101);
    // content is JSON inside a JSON string. Reading the envelope removes the outer escaping only,
    // so the value is still text and has to be parsed on its own, as the next line does.
    EXPECT_EQ(notes.notifications[0].content, R"({"gold":5})");
    EXPECT_TRUE(JsonIo::parse_object(notes.notifications[0].content));
    EXPECT_TRUE(notes.notifications[0].persistent);
    EXPECT_EQ(notes.notifications[1].code, -2);
    EXPECT_FALSE(notes.notifications[1].persistent);
    EXPECT_EQ(notes.notifications[1].content, "");

    // Runtime exceptions leave the code out (0).
    auto err = must_parse(R"({"cid":"9","error":{"message":"boom","context":{"k":"v"}}})");
    EXPECT_EQ(err.error_code, 0);
    EXPECT_EQ(err.error_message, "boom");

    auto join = must_parse(
        R"({"cid":"1","match":{"match_id":"m.node1","authoritative":true,"label":"x","size":1,"presences":[{"user_id":"a","session_id":"b","username":"Bob"}],"self":{"user_id":"c","session_id":"d","username":"Alice"}}})");
    ASSERT_EQ(join.match.presences.size(), 1u);
    EXPECT_EQ(join.match.presences[0].username, "Bob");
}

TEST(Envelope, OpCodeFromAStringOrANumberAndDataInEitherAlphabet) {
    struct Case {
        const char* op;
        int64_t expected;
    };
    // The last row is the reason for not reading the string through a double: INT64_MAX has no
    // exact double and would round up to 2^63, which no longer fits. The number 9.0 is taken
    // because its value is whole.
    for (auto c : std::initializer_list<Case>{{R"("3")", 3},
                                              {"3", 3},
                                              {R"("-1")", -1},
                                              {"9.0", 9},
                                              {R"("9223372036854775807")", INT64_MAX}}) {
        SCOPED_TRACE(c.op);
        // op is pasted in as raw JSON, so the quotes inside the case decide the type: "3" with
        // quotes gives a string, without them a number.
        auto env =
            must_parse(std::string(R"({"match_data":{"match_id":"m","op_code":)") + c.op + "}}");
        EXPECT_EQ(env.match_state.op_code, c.expected);
    }
    // Zero values are omitted: no op code, no data.
    auto bare = must_parse(R"({"match_data":{"match_id":"m"}})");
    EXPECT_EQ(bare.match_state.op_code, 0);
    EXPECT_EQ(bare.match_state.data, "");
    // URL-safe and unpadded base64 are read too.
    auto url = must_parse(R"({"match_data":{"data":"eyJ0Ijo0Mn0"}})");
    EXPECT_EQ(url.match_state.data, R"({"t":42})");
    // The characters stand for 62, 63 and 60, that is 111110 111111 111100. The first 16 bits are
    // the bytes fb and ff, and the two zero bits left over are dropped.
    auto url2 = must_parse(R"({"match_data":{"data":"-_8"}})");
    EXPECT_EQ(url2.match_state.data, "\xfb\xff");
}

TEST(Envelope, MalformedEnvelopesAreRefused) {
    // One bad field refuses the whole envelope; it is not replaced by a default. A missing op code
    // reads as 0, but "abc", "3x" with its trailing letter and a 20-digit number past the int64_t
    // range are errors. Raw JSON in data is refused because a brace belongs to neither base64
    // alphabet.
    for (const char* text :
         {"", "not json", "[1,2]", "\"text\"", R"({"cid":{},"match":{}})",
          R"({"match_data":{"op_code":"abc"}})", R"({"match_data":{"op_code":"3x"}})",
          R"({"match_data":{"data":"{\"t\":43}"}})", R"({"match_data":{"data":5}})",
          R"({"match_data":[]})", R"({"match":"x"})", R"({"notifications":{"notifications":{}}})",
          R"({"error":"x"})", R"({"match_data":{"op_code":"99999999999999999999"}})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Envelope::parse(text));
    }
    // Deeper than the reader allows.
    std::string deep(100, '[');
    EXPECT_FALSE(Envelope::parse(R"({"x":)" + deep + "}"));
}

TEST(Envelope, UnknownKeysAndFieldsAreIgnored) {
    // The top-level key is not one the reader handles, yet the result is a valid envelope, so a
    // new kind of server message does not count as a parse failure.
    auto env = must_parse(R"({"stream_data":{"x":1}})");
    EXPECT_EQ(env.kind, Kind::IGNORED);
    auto data =
        must_parse(R"({"match_data":{"match_id":"m","op_code":"1","future":[1],"data":""}})");
    // The unknown array named future is skipped without affecting the fields around it, and an
    // empty data string is valid.
    EXPECT_EQ(data.kind, Kind::MATCH_DATA);
    EXPECT_EQ(data.match_state.op_code, 1);
}

TEST(Envelope, OutgoingFormsAreTheStrictOnes) {
    // The output is parsed before it is compared, so key order and blanks do not matter, while an
    // extra or missing key still fails. Empty metadata must leave its key out altogether, as the
    // expected object shows.
    auto join = JsonIo::parse_object(Envelope::match_join("1", ZONE, {}));
    ASSERT_TRUE(join);
    EXPECT_EQ(
        *join,
        Json::parse(
            R"({"cid":"1","match_join":{"match_id":"89d82f6b-151e-448f-a473-12dd27b2064c.node1"}})"));
    auto join_meta = JsonIo::parse_object(Envelope::match_join("7", "m.", {{"k", "v"}}));
    EXPECT_EQ(*join_meta,
              Json::parse(R"({"cid":"7","match_join":{"match_id":"m.","metadata":{"k":"v"}}})"));
    auto leave = JsonIo::parse_object(Envelope::match_leave("3", ZONE));
    EXPECT_EQ(
        *leave,
        Json::parse(
            R"({"cid":"3","match_leave":{"match_id":"89d82f6b-151e-448f-a473-12dd27b2064c.node1"}})"));

    // op code as a JSON string, data as padded standard base64, no cid.
    auto send = JsonIo::parse_object(Envelope::match_data_send(ZONE, 3, R"({"hp":10})"));
    ASSERT_TRUE(send);
    EXPECT_EQ(
        *send,
        Json::parse(
            R"({"match_data_send":{"match_id":"89d82f6b-151e-448f-a473-12dd27b2064c.node1","op_code":"3","data":"eyJocCI6MTB9"}})"));
    // The expected text is the same base64 that the captured op code 10 message carries above, so
    // the body keeps its exact bytes in both directions.
    auto ping = JsonIo::parse_object(Envelope::match_data_send(ZONE, 9, R"({"t":1798676869407})"));
    EXPECT_EQ(jstr(jobj(*ping, "match_data_send"), "data"), "eyJ0IjoxNzk4Njc2ODY5NDA3fQ==");
    // Quotes and control characters in the id stay valid JSON.
    auto odd = JsonIo::parse_object(Envelope::match_data_send("a\"b\n", -1, ""));
    ASSERT_TRUE(odd);
    EXPECT_EQ(jstr(jobj(*odd, "match_data_send"), "match_id"), "a\"b\n");
    EXPECT_EQ(jstr(jobj(*odd, "match_data_send"), "op_code"), "-1");
}
