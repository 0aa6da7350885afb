#pragma once

#include "model/SoundInput.h"

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QTimer>

#include <cstring>
#include <functional>

// A sound input that opens as the test says. Once open it delivers the samples it was given, mono
// 32-bit float at its rate, all in one buffer on the next turn of the event loop; fail() stops it
// with an error as an input pulled out mid-recording would. Counts its opens and closes.
class FakeMicrophone : public SoundInput::Microphone
{
public:
    SoundInput::Opened::Outcome outcome = SoundInput::Opened::Outcome::opened;
    QString problem; // why the module is missing, for noModule
    int rate = 44100;
    QList<double> samples;
    int opens = 0;
    int closes = 0;

    void fail()
    {
        if (m_stopped)
            m_stopped();
    }

    SoundInput::Opened open(QObject *owner, int, std::function<void()> stopped) override
    {
        ++opens;
        SoundInput::Opened opened;
        opened.outcome = outcome;
        opened.problem = problem;
        if (outcome != SoundInput::Opened::Outcome::opened)
            return opened;
        QByteArray bytes(samples.size() * qsizetype(sizeof(float)), Qt::Uninitialized);
        for (qsizetype i = 0; i < samples.size(); ++i) {
            const float value = float(samples.at(i));
            std::memcpy(bytes.data() + i * qsizetype(sizeof value), &value, sizeof value);
        }
        auto *input = new QBuffer(owner);
        input->setData(bytes);
        input->open(QIODevice::ReadOnly);
        QTimer::singleShot(0, input, [input] { emit input->readyRead(); });
        m_stopped = std::move(stopped);
        opened.samples = input;
        opened.source = input;
        opened.format = SoundInput::SampleFormat::float32;
        opened.bytesPerFrame = sizeof(float);
        opened.bytesPerSample = sizeof(float);
        opened.channels = 1;
        opened.rate = rate;
        return opened;
    }

    void close(QObject *, QObject *source) override
    {
        ++closes;
        m_stopped = nullptr;
        source->deleteLater();
    }

private:
    std::function<void()> m_stopped;
};
