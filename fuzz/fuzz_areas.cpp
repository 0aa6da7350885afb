// The user's part areas and photos of a board. What decodes encodes and decodes back the same.
#include "FuzzSupport.h"

#include "OrduneKit/photos/LocalAreas.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace OrduneKit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(Fuzz::bytes(data, size));
    const QJsonValue value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    const Result<LocalAreas> areas = LocalAreas::fromJson(value);
    if (!areas)
        return 0;
    (void)areas.value().boardFileText();
    const Result<LocalAreas> again = LocalAreas::fromJson(areas.value().toJson());
    FUZZ_CHECK(again.has_value() && again.value() == areas.value());
    return 0;
}
