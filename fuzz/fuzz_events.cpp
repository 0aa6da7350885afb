// One frame's payload decoded as every kind the hub sends, the card's records included.
#include "FuzzSupport.h"

#include "OrduneKit/hub/Card.h"
#include "OrduneKit/hub/Frames.h"

using namespace OrduneKit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray payload = Fuzz::bytes(data + 1, size - 1);
    QString text;
    QDebug(&text) << HubEvent::decode(data[0], payload);
    for (const Wire::Kind kind : Wire::allKinds)
        (void)HubEvent::decode(Wire::rawValue(kind), payload);
    if (const auto record = CardRecord::fromPayload(payload))
        QDebug(&text) << *record;
    if (const auto reading = CardReading::fromPayload(payload))
        QDebug(&text) << *reading;
    return 0;
}
