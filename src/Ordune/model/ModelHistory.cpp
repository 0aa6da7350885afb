// The board log's part of the application model: the part history the Board screen shows.
#include "Model.h"

#include "CaptureStore.h"

using namespace OrduneKit;

PartListWords::History AppModel::history() const
{
    std::optional<BoardLog> log;
    if (const auto open = m_captures->openLog())
        log = open->second;
    return PartListWords::history(log, m_boardID);
}
