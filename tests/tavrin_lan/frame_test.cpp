/*
 * Checks the agent link from the bottom up: JSON text in canonical and compact form, frames that
 * are decoded, signed, verified and encoded, sequence numbers, and the hex and session key
 * helpers. Golden vectors supply much of the expected output, and lanVectors() loads them once and
 * shares them between the tests. A signature covers a text built from the frame's members and its
 * canonical payload, so a change in number formatting or member order there breaks signatures as
 * well as the JSON tests. The remaining tests build their own input for limits and refusals that
 * need exact sizes or bytes.
 */
#include "lan_vectors.h"

#include "tavrin_lan/canonical_json.h"
#include "tavrin_lan/frame.h"
#include "tavrin_lan/lan_bytes.h"
#include "tavrin_lan/seq_guard.h"

#include <gtest/gtest.h>

#include <QSet>

using Json = nlohmann::ordered_json;

namespace {

// The frame a vector describes, through the decoder as an agent's text would go.
Frame frameOf(const Json &v)
{
    // A vector's "wire" text is used exactly as written. Without one the frame object is dumped,
    // and ordered_json keeps its members in the order of the vector file.
    const std::string wire = v.contains("wire") ? v["wire"].get<std::string>() : v["frame"].dump();
    // The throw below makes the test fail with the offending text instead of reading an empty
    // optional.
    const auto frame = Frame::decode(std::string_view(wire));
    if (!frame)
        throw std::runtime_error("vector frame does not decode: " + wire);
    return *frame;
}

// Builds an unsigned frame from the hall. The members r, a and g stay at their defaults, and
// callers add a signature through sign().
Frame hallFrame(qint64 s, const QString &type, Json d)
{
    Frame f;
    f.f = QStringLiteral("h");
    f.s = s;
    f.y = type;
    f.d = std::move(d);
    return f;
}

} // namespace

TEST(CanonicalJson, GoldenVectors)
{
    for (const Json &v : lanVectors()["canonical"]) {
        SCOPED_TRACE(v["name"].get<std::string>());
        // ordered_json keeps the members as the text lists them, so any sorting in the result is
        // the work of canonicalJson.
        const Json value = Json::parse(v["json"].get<std::string>());
        EXPECT_EQ(canonicalJson(value), v["canonical"].get<std::string>());
    }
}

TEST(CanonicalJson, UnpairedSurrogatesAreEscapedAndBadBytesReplaced)
{
    // WTF-8 bytes of lone surrogates, which a program string can hold.
    const struct {
        const char *name;
        std::string in;
        std::string out;
    } cases[] = {
        {"lone high", "a\xED\xA0\x80z", "\"a\\ud800z\""},
        {"lone low", "\xED\xBF\xBF", "\"\\udfff\""},
        {"high then low is one character", "\xED\xA0\xBD\xED\xB8\x80", "\"\xF0\x9F\x98\x80\""},
        {"low then high stay apart", "\xED\xB8\x80\xED\xA0\xBD", "\"\\ude00\\ud83d\""},
        {"stray continuation byte", "a\x80z", "\"a\xEF\xBF\xBDz\""},
        {"truncated sequence", "\xD8", "\"\xEF\xBF\xBD\""},
        {"overlong slash", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"real replacement character kept", "\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The Json string holds these bytes unchecked. The library's own dump() throws on invalid
        // UTF-8 by default, so canonicalJson needs its own string writing.
        EXPECT_EQ(canonicalJson(Json(c.in)), c.out);
    }
}

TEST(CanonicalJson, CompactFormKeepsMemberOrder)
{
    // "z" goes in before "a": the compact form keeps that order and the canonical one sorts it.
    // Both print numbers alike, so 1.0 keeps its ".0" and 1e21 becomes 1e+21.
    Json j = Json::object();
    j["z"] = 1.0;
    j["a"] = Json::array({1e21, 1e-7, "t\t"});
    EXPECT_EQ(compactJson(j), R"({"z":1.0,"a":[1e+21,1e-7,"t\t"]})");
    EXPECT_EQ(canonicalJson(j), R"({"a":[1e+21,1e-7,"t\t"],"z":1.0})");
}

TEST(Frame, SigningTextsAndSignaturesMatchTheVectors)
{
    const QByteArray key = vhex(lanVectors()["key"]);
    for (const Json &v : lanVectors()["signing"]) {
        SCOPED_TRACE(v["name"].get<std::string>());
        const Frame frame = frameOf(v);
        // The text is compared before the signature, so a failure shows whether the text or the
        // keyed step went wrong.
        EXPECT_EQ(frame.signingText(), vstr(v["signingText"]));
        const Frame signed_ = frame.sign(key);
        EXPECT_EQ(signed_.g, vstr(v["signature"]));
        EXPECT_TRUE(signed_.verify(key));
        // Signing leaves every other member as it was.
        Frame unsigned_ = signed_;
        unsigned_.g = frame.g;
        EXPECT_EQ(unsigned_, frame);
    }
}

TEST(Frame, TheAgentIdIsNotSigned)
{
    const QByteArray key = vhex(lanVectors()["key"]);
    Frame f = hallFrame(3, QStringLiteral("state"), Json{{"mode", "locked"}}).sign(key);
    // The member a is changed after signing and the signature still holds, so a successful
    // verify() tells nothing about whether a was altered on the way.
    f.a = QStringLiteral("ag_other");
    EXPECT_TRUE(f.verify(key));
}

TEST(Frame, FloatAndIntegerTwoSignDifferently)
{
    const QByteArray key = vhex(lanVectors()["key"]);
    Frame asFloat = hallFrame(1, QStringLiteral("x"), Json{{"v", 2.0}});
    Frame asInt = hallFrame(1, QStringLiteral("x"), Json{{"v", 2}});
    // The signing text joins its parts with '|', and a member that is not set leaves an empty
    // slot, here between the two adjacent bars. The payload comes last in canonical form.
    EXPECT_EQ(asFloat.signingText(), QStringLiteral("h|1|x||{\"v\":2.0}"));
    EXPECT_EQ(asInt.signingText(), QStringLiteral("h|1|x||{\"v\":2}"));
    EXPECT_NE(asFloat.sign(key).g, asInt.sign(key).g);
    // The payloads are equal as numbers, but the texts "2.0" and "2" differ, so a signature moved
    // from one frame to the other must not verify.
    asInt.g = asFloat.sign(key).g;
    EXPECT_FALSE(asInt.verify(key));
}

TEST(Frame, VerifyRefusesEveryOtherSignature)
{
    const QByteArray key = vhex(lanVectors()["key"]);
    const Frame good = hallFrame(3, QStringLiteral("state"), Json{{"mode", "locked"}}).sign(key);
    ASSERT_TRUE(good.verify(key));

    const QString upper = good.g.toUpper();
    // If the signature happened to hold no letters, toUpper() would change nothing and the upper
    // case entry would test a valid signature.
    ASSERT_NE(upper, good.g);
    struct Case {
        const char *name;
        QString g;
    };
    QString flipped = good.g;
    // Index 63 is the last of the 64 hex digits. Choosing '1' for '0' and '0' for anything else
    // guarantees a different digit.
    flipped[63] = flipped[63] == u'0' ? u'1' : u'0';
    // U+0660 is a zero digit outside ASCII. Sixty-four of them pass a length check, so the
    // comparison itself has to refuse them.
    const Case cases[] = {
        {"empty", QString()},
        {"upper case", upper},
        {"one digit changed", flipped},
        {"one digit short", good.g.left(63)},
        {"one digit long", good.g + u'0'},
        {"non-ASCII of the same length", QString(64, QChar(0x0660))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Frame f = good;
        f.g = c.g;
        EXPECT_FALSE(f.verify(key));
    }
    EXPECT_FALSE(good.verify(QByteArray(32, 'k')));
    Frame changed = good;
    changed.d["mode"] = "active";
    EXPECT_FALSE(changed.verify(key));
    // The copy is reset so that the sequence number is the one member that differs from the signed
    // frame.
    changed = good;
    changed.s = 4;
    EXPECT_FALSE(changed.verify(key));
}

TEST(Frame, DecodeVectors)
{
    for (const Json &v : lanVectors()["decode"]) {
        SCOPED_TRACE(v["name"].get<std::string>());
        const std::string wire = v["wire"].get<std::string>();
        const auto frame = Frame::decode(std::string_view(wire));
        // A null "frame" in a vector marks wire text that decode must refuse.
        if (v["frame"].is_null()) {
            EXPECT_FALSE(frame.has_value());
            continue;
        }
        ASSERT_TRUE(frame.has_value());
        const Json &want = v["frame"];
        EXPECT_EQ(frame->f, vstr(want["f"]));
        EXPECT_EQ(frame->s, want["s"].get<qint64>());
        EXPECT_EQ(frame->y, vstr(want["y"]));
        // An absent r or a must stay nullopt, which is not the same as an empty string.
        EXPECT_EQ(frame->r, want.contains("r") ? std::optional(vstr(want["r"])) : std::nullopt);
        EXPECT_EQ(frame->a, want.contains("a") ? std::optional(vstr(want["a"])) : std::nullopt);
        EXPECT_EQ(frame->g, vstr(want["g"]));
        // Payloads are compared as canonical text because the library's == treats 2 and 2.0 as
        // equal, while their signatures differ. It also leaves member order out of the comparison.
        EXPECT_EQ(canonicalJson(frame->d), canonicalJson(want["d"]));
    }
}

TEST(Frame, EncodeVectors)
{
    for (const Json &v : lanVectors()["encode"]) {
        SCOPED_TRACE(v["name"].get<std::string>());
        const Json &want = v["frame"];
        Frame f;
        f.f = vstr(want["f"]);
        f.s = want["s"].get<qint64>();
        f.y = vstr(want["y"]);
        if (want.contains("r"))
            f.r = vstr(want["r"]);
        if (want.contains("a"))
            f.a = vstr(want["a"]);
        f.d = want["d"];
        if (want.contains("g"))
            f.g = vstr(want["g"]);
        // The encoded bytes must match exactly, member order included, and decoding the text form
        // must then give back an equal frame.
        EXPECT_EQ(f.encode(), v["wire"].get<std::string>());
        EXPECT_EQ(Frame::decode(f.encodeText()), f);
    }
}

TEST(Frame, AbsurdMessagesAreRefusedUnread)
{
    // Builds a message of exactly the given depth. The loop starts at 2 for the frame and its
    // payload, so depth 4 wraps the 1 in two arrays: [[1]].
    auto nested = [](int depth) {
        std::string inner = "1";
        for (int i = 2; i < depth; ++i)
            inner = "[" + inner + "]";
        return R"({"f":"a","s":1,"y":"ping","d":{"x":)" + inner + "}}";
    };
    // The frame object and its payload count as two levels.
    EXPECT_TRUE(Frame::decode(std::string_view(nested(Frame::kMaxDepth))).has_value());
    EXPECT_FALSE(Frame::decode(std::string_view(nested(Frame::kMaxDepth + 1))).has_value());
    // Text that opens brackets without end must come back as an empty optional, like other refused
    // input.
    EXPECT_FALSE(Frame::decode(std::string_view(std::string(200000, '['))).has_value());
    // Brackets inside strings do not count.
    const std::string brackets = R"({"f":"a","s":1,"y":"ping","d":{"x":")" + std::string(100, '[')
        + R"(\"{{"}})";
    // The escaped quote before the braces matters: a depth check that ignored the backslash would
    // think the string had ended and count them.
    EXPECT_TRUE(Frame::decode(std::string_view(brackets)).has_value());

    const std::string head = R"({"f":"a","s":1,"y":"ping","d":{"x":")";
    const std::string tail = R"("}})";
    // The padding that brings the message to exactly kMaxMessageBytes. That size is still
    // accepted, and one byte more is refused.
    const size_t room = size_t(Frame::kMaxMessageBytes) - head.size() - tail.size();
    EXPECT_TRUE(Frame::decode(std::string_view(head + std::string(room, 'x') + tail)).has_value());
    EXPECT_FALSE(
        Frame::decode(std::string_view(head + std::string(room + 1, 'x') + tail)).has_value());
}

TEST(Frame, DecodesAQStringMessage)
{
    // The QString overload must carry text outside ASCII through to the payload's UTF-8 unchanged.
    const auto f = Frame::decode(
        QStringLiteral(R"({"f":"a","s":2,"y":"event","d":{"kind":"نصب"},"g":""})"));
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->d["kind"].get<std::string>(), "نصب");
}

TEST(SeqGuard, AcceptsOnlyTheNextNumber)
{
    SeqGuard in;
    // A new guard has seen nothing, so it expects 1: both 0 and a jump to 2 are refused, and
    // neither spoils the 1 that follows.
    EXPECT_FALSE(in.accept(0));
    EXPECT_FALSE(in.accept(2));
    EXPECT_TRUE(in.accept(1));
    in.last = 4;
    EXPECT_TRUE(in.accept(5));
    EXPECT_FALSE(in.accept(5));
    EXPECT_FALSE(in.accept(7));
    // The repeated 5 and the jump to 7 were refused without moving last, so 6 is still the next
    // number.
    EXPECT_EQ(in.last, 5);
    // No number follows the largest one. Computing last + 1 would overflow, and a wrapped result
    // would match the smallest value, so the guard must refuse it.
    in.last = std::numeric_limits<qint64>::max();
    EXPECT_FALSE(in.accept(std::numeric_limits<qint64>::min()));

    // Outgoing numbers start at 1 too, which is what a fresh accept() on the other side waits for.
    SeqGuard out;
    EXPECT_EQ(out.next(), 1);
    EXPECT_EQ(out.next(), 2);
}

TEST(LanBytes, HexDecode)
{
    // Outer spaces are trimmed and both letter cases are read, while a space between digits is
    // refused further down.
    EXPECT_EQ(hexDecode(QStringLiteral(" 0aFF ")), QByteArray("\x0a\xff", 2));
    EXPECT_EQ(hexDecode(QString()), QByteArray());
    try {
        hexDecode(QStringLiteral("abc"));
        ADD_FAILURE() << "odd length decoded";
    } catch (const HexFormatError &e) {
        EXPECT_STREQ(e.what(), "hex");
    }
    // "+f" and "-1" have the right length but carry a sign that integer parsers tend to accept.
    // The last entry is two Arabic-Indic digits, which Unicode counts as digits but hex does not.
    for (const char *bad : {"0g", "+f", "-1", "0 1", "\xd9\xa1\xd9\xa1"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(hexDecode(QString::fromUtf8(bad)), HexFormatError);
        EXPECT_FALSE(tryHexDecode(QString::fromUtf8(bad)).has_value());
    }
    // Every byte value once, so zero bytes and those above 127 must survive the round trip as
    // well.
    const QByteArray all = [] {
        QByteArray b;
        for (int i = 0; i < 256; ++i)
            b.append(char(i));
        return b;
    }();
    EXPECT_EQ(hexDecode(hexEncode(all)), all);
    // The explicit length is needed because the data starts with a zero byte, where a plain C
    // string would end.
    EXPECT_EQ(hexEncode(QByteArray("\x00\xab", 2)), QStringLiteral("00ab"));
}

TEST(LanBytes, RandomHex)
{
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString h = randomHex(16);
        // The argument counts bytes, and each byte gives two digits.
        ASSERT_EQ(h.size(), 32);
        EXPECT_EQ(h, h.toLower());
        EXPECT_TRUE(tryHexDecode(h).has_value());
        seen.insert(h);
    }
    // A repeat among 50 values of 128 random bits is practically impossible, so a smaller set
    // means the source is not random.
    EXPECT_EQ(seen.size(), 50);
    EXPECT_EQ(randomHex(6).size(), 12);
    EXPECT_EQ(randomHex(32).size(), 64);
}

TEST(LanBytes, SessionKeyVectorsAndTheLabelSetting)
{
    for (const Json &v : lanVectors()["sessionKey"]) {
        SCOPED_TRACE(v["label"].get<std::string>());
        // The label has to be in the environment before the calls below. The guard puts the old
        // value back at the end of each pass, so one vector's label does not leak into the next.
        ScopedEnv env("BRAX_LAN_LABEL", QByteArray::fromStdString(v["label"].get<std::string>()));
        EXPECT_EQ(sessionKeyLabel(), vstr(v["label"]));
        EXPECT_EQ(hexEncode(deriveSessionKey(vhex(v["secret"]), vstr(v["challenge"]),
                                             vstr(v["agentId"]))),
                  vstr(v["key"]));
    }
    // Labels of no, three or five characters, and one of four with a line break in it, give way to
    // the default instead of raising an error.
    for (const char *ignored : {"", "ABC", "ABCDE", "AB\nD"}) {
        SCOPED_TRACE(ignored);
        ScopedEnv env("BRAX_LAN_LABEL", ignored);
        EXPECT_EQ(sessionKeyLabel(), QLatin1String(kDefaultSessionKeyLabel));
    }
}
