// Frames as an agent could send them: decode, canonical JSON, verify, and the
// round trips that must hold for every frame the decoder accepts.
#include "tavrin_lan/canonical_json.h"
#include "tavrin_lan/frame.h"

#include <cstdint>
#include <cstdlib>

using Json = nlohmann::ordered_json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    Frame::decode(QString::fromUtf8(text.data(), qsizetype(text.size())));
    const auto frame = Frame::decode(text);
    if (!frame)
        return 0;

    // The canonical text is JSON that reads back to itself.
    const std::string canonical = canonicalJson(frame->d);
    const Json back = Json::parse(canonical, nullptr, false);
    if (back.is_discarded() || canonicalJson(back) != canonical)
        std::abort();

    // The wire text decodes to the same frame.
    const auto again = Frame::decode(std::string_view(frame->encode()));
    if (!again || !(*again == *frame))
        std::abort();

    static const QByteArray key(32, 'k');
    frame->verify(key);
    const Frame signed_ = frame->sign(key);
    if (!signed_.verify(key) || signed_.verify(QByteArray(32, 'x')))
        std::abort();
    return 0;
}
