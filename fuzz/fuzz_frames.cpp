// The hub's byte stream: fed in chunks whose sizes the input picks, every frame found decoded.
// Frames read back from their own encoding, and the stream read in one piece gives the same.
#include "FuzzSupport.h"

#include "OrduneKit/hub/Frames.h"

using namespace OrduneKit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte seeds the chunk sizes: 1 to 256 bytes, or whole when it is zero.
    const unsigned seed = data[0];
    const QByteArray stream = Fuzz::bytes(data + 1, size - 1);

    FrameReader chunked;
    QList<FrameReader::Frame> frames;
    unsigned step = seed;
    for (qsizetype at = 0; at < stream.size();) {
        step = step * 33 + 7;
        const qsizetype length = seed == 0 ? stream.size() : qsizetype(step % 256) + 1;
        const qsizetype taken = std::min(length, stream.size() - at);
        frames += chunked.feed(QByteArrayView(stream).sliced(at, taken));
        at += taken;
    }
    // Whatever waits is given up, as the hub link does after a pause.
    frames += chunked.giveUpWaitingStarts(chunked.fed());

    FrameReader whole;
    QList<FrameReader::Frame> once = whole.feed(stream);
    once += whole.giveUpWaitingStarts(whole.fed());
    FUZZ_CHECK(once == frames);

    QByteArray again;
    QList<FrameReader::Frame> known;
    for (const FrameReader::Frame &frame : frames) {
        (void)HubEvent::decode(frame.type, frame.payload);
        if (const auto kind = Wire::kindFromRaw(frame.type)) {
            again += Wire::encode(*kind, frame.payload);
            known.append(frame);
        }
    }
    FrameReader reread;
    FUZZ_CHECK(reread.feed(again) == known);
    FUZZ_CHECK(reread.waitingStart() == -1);
    return 0;
}
