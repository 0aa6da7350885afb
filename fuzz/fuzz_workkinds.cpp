// The catalogue of kinds of work, and a settings choice cleaned over it.
#include "FuzzSupport.h"

#include "OrduneKit/library/WorkKinds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace OrduneKit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    const QList<WorkSection> sections = WorkKinds::load(Fuzz::writeFile(QStringLiteral("work.json"), bytes));
    const QJsonValue value = QJsonDocument::fromJson(bytes).object().value(QStringLiteral("work"));
    if (const auto choices = WorkKinds::choicesFromJson(value)) {
        const WorkChoices clean = WorkKinds::clean(*choices, sections);
        (void)WorkKinds::choicesToJson(clean);
    }
    return 0;
}
