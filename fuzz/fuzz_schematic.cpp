// A board file's schematic block.
#include "FuzzSupport.h"

#include "OrduneKit/schematic/Schematic.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace OrduneKit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(Fuzz::bytes(data, size));
    const QJsonValue value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    (void)SchematicRaw::fromJson(value);
    return 0;
}
