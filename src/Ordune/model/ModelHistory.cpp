// The board log's part of the application model: the part history the Board screen shows.
#include "Model.h"

#include "CaptureStore.h"
#include "OrduneKit/shell/CaptureFolders.h"

using namespace OrduneKit;

PartListing::History AppModel::history() const
{
    std::optional<BoardLog> log;
    if (const std::optional<QString> &file = CaptureStore::shared().logURL()) {
        if (Result<BoardLog> loaded = BoardLog::load(*file))
            log = *loaded;
    } else {
        const QList<std::pair<QString, BoardLog>> logs = CaptureFolders::listLogs();
        if (!logs.isEmpty())
            log = logs.first().second;
    }
    return PartListing::history(log, m_boardID);
}
