#include "model/CaptureStore.h"

#include "OrduneKit/shell/CaptureFolders.h"
#include "OrduneKit/capture/CaptureWork.h"

CaptureStore &CaptureStore::shared()
{
    // Lives until the process ends.
    static CaptureStore *store = new CaptureStore;
    return *store;
}

void CaptureStore::setTick(int tick)
{
    if (tick == m_tick)
        return;
    m_tick = tick;
    emit tickChanged();
}

void CaptureStore::setLogURL(const std::optional<QString> &file)
{
    if (file == m_logURL)
        return;
    m_logURL = file;
    emit logURLChanged();
}

void CaptureStore::setReading(bool reading)
{
    if (reading == m_reading)
        return;
    m_reading = reading;
    emit readingChanged();
}

void CaptureStore::release()
{
    if (m_work)
        m_work->deleteLater();
    m_work = nullptr;
}

OrduneKit::CaptureWork &CaptureStore::work(const QString &model)
{
    if (m_work && m_work->model() == model)
        return *m_work;
    if (m_work)
        m_work->deleteLater();
    m_work = new OrduneKit::CaptureWork(OrduneKit::CaptureFolders::capture(model), model, this);
    return *m_work;
}
