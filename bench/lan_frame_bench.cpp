// Per-frame costs of the agent link on the UI thread: signing and verifying a
// "state" frame, handling a ping, and decoding a telemetry event down to the
// telemetry book.
#include "core/telemetry_book.h"
#include "tavrin_lan/admin_config.h"
#include "tavrin_lan/agent_telemetry.h"
#include "tavrin_lan/canonical_json.h"
#include "tavrin_lan/frame.h"
#include "tavrin_lan/lan_bytes.h"
#include "tavrin_lan/seq_guard.h"

#include <benchmark/benchmark.h>

using Json = nlohmann::ordered_json;

namespace {

// The derivation runs on the first call only and the static keeps its result, so signing and
// verifying in the benchmarks share one key and later calls pay just for the lookup.
const QByteArray &key()
{
    static const QByteArray k = deriveSessionKey(QByteArray(32, '\x5a'), QString(32, u'a'),
                                                 QStringLiteral("ag_0123456789ab"));
    return k;
}

// Returns the frame unsigned, so a caller can time the signing or leave it out. The payload mixes
// numbers, Persian text and a null, which gives the JSON writer more than plain ASCII to handle.
Frame stateFrame(qint64 seq)
{
    Frame f;
    f.f = QStringLiteral("h");
    f.s = seq;
    f.y = QStringLiteral("state");
    f.a = QStringLiteral("ag_0123456789ab");
    f.d = Json::object();
    f.d["mode"] = "active";
    f.d["now"] = 1748750400123LL;
    f.d["sid"] = 48213;
    f.d["cust"] = "علی رضایی";
    f.d["bal"] = 185000;
    f.d["rem"] = 5412;
    f.d["played"] = 3188;
    f.d["cost"] = 53000;
    f.d["rate"] = 60000;
    f.d["dev"] = "PC 12";
    f.d["gn"] = "گیمنت تاورین";
    f.d["msg"] = nullptr;
    return f;
}

// Signs last, once each field is set, with the same key the benchmarks verify with. The payload
// comes by value and is moved in, so the shared telemetry object is copied and stays intact.
Frame agentFrame(qint64 seq, const char *type, Json d)
{
    Frame f;
    f.f = QStringLiteral("a");
    f.s = seq;
    f.y = QString::fromLatin1(type);
    f.a = QStringLiteral("ag_0123456789ab");
    f.d = std::move(d);
    return f.sign(key());
}

const Json &telemetryPayload()
{
    static const Json d = Json::parse(R"({"kind":"telemetry","data":{
        "cpu":23,"ram":61,"ramMb":16384,"diskFree":182.37,"diskTotal":476.94,"up":18234,
        "app":"dota2.exe","rx":1843221,"tx":120334,"braxMs":1,
        "gw":{"sent":4,"lost":0,"ms":1},"net":{"sent":4,"lost":0,"ms":38},
        "steam":{"upd":1,"list":[{"id":570,"n":"Dota 2","s":"u","p":41.5,"b":1234567890}]}}})");
    return d;
}

void BM_StateFrameSignAndEncode(benchmark::State &state)
{
    // Built outside the loop and const, so each pass signs the same unsigned frame.
    const Frame f = stateFrame(2);
    for (auto _ : state) {
        const std::string wire = f.sign(key()).encode();
        benchmark::DoNotOptimize(wire.data());
    }
}
BENCHMARK(BM_StateFrameSignAndEncode);

void BM_StateFrameDecodeAndVerify(benchmark::State &state)
{
    const std::string wire = stateFrame(2).sign(key()).encode();
    for (auto _ : state) {
        const auto f = Frame::decode(std::string_view(wire));
        benchmark::DoNotOptimize(f->verify(key()));
    }
}
BENCHMARK(BM_StateFrameDecodeAndVerify);

void BM_StateCanonicalJson(benchmark::State &state)
{
    // Only the payload is serialised here, without the envelope fields, to show its share of the
    // cost apart from the HMAC.
    const Frame f = stateFrame(2);
    for (auto _ : state)
        benchmark::DoNotOptimize(canonicalJson(f.d).size());
}
BENCHMARK(BM_StateCanonicalJson);

// Receive a ping (text from the socket), check it, answer a signed pong.
void BM_PingToPong(benchmark::State &state)
{
    const QString wire = agentFrame(5, "ping", Json{{"t", 1748750400123LL}}).encodeText();
    // Lives across the loop, so each pong takes the next outgoing number, while the incoming guard
    // is made anew in each pass.
    SeqGuard out;
    for (auto _ : state) {
        SeqGuard in;
        // The wire is always frame 5, so the guard is set back to 4 and meets it as the next
        // number in each pass.
        in.last = 4;
        const auto f = Frame::decode(wire);
        // The order matters: the signature is checked before the guard sees the number, so a frame
        // that fails verification can't advance it.
        if (!f || !f->verify(key()) || !in.accept(f->s))
            state.SkipWithError("ping refused");
        Frame pong;
        pong.f = QStringLiteral("h");
        pong.s = out.next();
        pong.y = QStringLiteral("pong");
        pong.a = f->a;
        pong.d = Json{{"t", f->d["t"]}};
        benchmark::DoNotOptimize(pong.sign(key()).encodeText().size());
    }
}
BENCHMARK(BM_PingToPong);

// Receive a telemetry event and put its sample into the book.
void BM_TelemetryEventToBook(benchmark::State &state)
{
    const QString wire = agentFrame(9, "event", telemetryPayload()).encodeText();
    // One book serves the whole run, so samples pile up under a single agent, all with the same
    // receive time.
    TelemetryBook book;
    const QString agent = QStringLiteral("ag_0123456789ab");
    for (auto _ : state) {
        SeqGuard in;
        in.last = 8;
        const auto f = Frame::decode(wire);
        if (!f || !f->verify(key()) || !in.accept(f->s))
            state.SkipWithError("event refused");
        const auto sample = AgentTelemetry::fromJson(f->d["data"], 1748750400123LL);
        benchmark::DoNotOptimize(book.add(agent, *sample).size());
    }
}
BENCHMARK(BM_TelemetryEventToBook);

void BM_TelemetryDecodeOnly(benchmark::State &state)
{
    // No signature check, sample conversion or book here; set against the event benchmark, this
    // isolates the parsing.
    const std::string wire = agentFrame(9, "event", telemetryPayload()).encode();
    for (auto _ : state)
        benchmark::DoNotOptimize(Frame::decode(std::string_view(wire))->s);
}
BENCHMARK(BM_TelemetryDecodeOnly);

void BM_HmacSha256(benchmark::State &state)
{
    const std::string text(size_t(state.range(0)), 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(hmacSha256(key(), std::string_view(text)).size());
}
// HMAC-SHA256 puts a 64-byte key block before the text, so the inner hash runs over 3 blocks for
// 64 bytes and 10 for 512, padding included.
BENCHMARK(BM_HmacSha256)->Arg(64)->Arg(512);

void BM_AdminConfigCreate(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            AdminConfig::create(QStringLiteral("admin"), QStringLiteral("a long password")).hash.size());
}
// The fixed count of 5 bounds the run instead of letting the library choose how often to repeat
// it.
BENCHMARK(BM_AdminConfigCreate)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
