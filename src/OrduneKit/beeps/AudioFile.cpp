#include "OrduneKit/beeps/AudioFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace OrduneKit::AudioFile {

namespace {

struct CloseInput
{
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
struct FreeCodec
{
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct FreePacket
{
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct FreeFrame
{
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct FreeResampler
{
    void operator()(SwrContext *s) const { swr_free(&s); }
};

QString tooLong(qint64 maxFrames)
{
    return u"it is too long: Ordune opens recordings of at most "_s + QLocale::c().toString(maxFrames)
         + u" samples per channel"_s;
}

// Turns decoded frames of any sample format into the mean of their channels.
class Mixer
{
public:
    explicit Mixer(QList<double> &out) : m_out(out) {}

    // False when the frame could not be converted.
    bool add(const AVFrame *frame)
    {
        if (!m_swr || frame->format != m_format || frame->sample_rate != m_rate
            || frame->ch_layout.nb_channels != m_layout.nb_channels) {
            if (!start(frame))
                return false;
        }
        return convert(frame);
    }

    // Whatever the resampler still holds.
    bool flush() { return !m_swr || convert(nullptr); }

    ~Mixer() { av_channel_layout_uninit(&m_layout); }

private:
    bool start(const AVFrame *frame)
    {
        if (m_swr && !flush())
            return false;
        av_channel_layout_uninit(&m_layout);
        // Files that do not say which channel is which (a WAV without a channel mask) get the usual
        // layout for their count; the channels are only averaged, so which is which does not matter.
        const int channels = frame->ch_layout.nb_channels;
        if (channels < 1)
            return false;
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&m_layout, channels);
        else if (av_channel_layout_copy(&m_layout, &frame->ch_layout) < 0)
            return false;
        m_format = frame->format;
        m_rate = frame->sample_rate;
        SwrContext *swr = nullptr;
        if (swr_alloc_set_opts2(&swr, &m_layout, AV_SAMPLE_FMT_DBLP, m_rate, &m_layout,
                                AVSampleFormat(m_format), m_rate, 0, nullptr) < 0)
            return false;
        m_swr.reset(swr);
        m_planes.assign(size_t(channels), std::vector<double>());
        return swr_init(swr) >= 0;
    }

    bool convert(const AVFrame *frame)
    {
        const int room = swr_get_out_samples(m_swr.get(), frame ? frame->nb_samples : 0);
        if (room < 0)
            return false;
        if (room == 0)
            return true;
        std::vector<uint8_t *> planes;
        for (std::vector<double> &plane : m_planes) {
            plane.resize(size_t(room));
            planes.push_back(reinterpret_cast<uint8_t *>(plane.data()));
        }
        const int got = swr_convert(m_swr.get(), planes.data(), room,
                                    frame ? const_cast<const uint8_t **>(frame->extended_data) : nullptr,
                                    frame ? frame->nb_samples : 0);
        if (got < 0)
            return false;
        const qsizetype first = m_out.size();
        m_out.resize(first + got, 0.0);
        double *mono = m_out.data() + first;
        const auto channels = double(m_planes.size());
        for (const std::vector<double> &plane : m_planes) {
            for (int i = 0; i < got; ++i)
                mono[i] += plane[size_t(i)] / channels;
        }
        return true;
    }

    QList<double> &m_out;
    std::unique_ptr<SwrContext, FreeResampler> m_swr;
    std::vector<std::vector<double>> m_planes;
    AVChannelLayout m_layout{};
    int m_format = -1;
    int m_rate = 0;
};

// True when a RIFF WAVE file's sound chunk announces more bytes than the file holds. FFmpeg reads
// such a file to its end without a word, and estimates its length from what is there.
bool riffCutShort(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return false;
    const auto le32 = [](const QByteArray &b, qsizetype at) {
        return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
             | quint32(quint8(b[at + 3])) << 24;
    };
    qint64 at = 12;
    while (at + 8 <= file.size()) {
        if (!file.seek(at))
            return false;
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            return false;
        const quint32 size = le32(chunk, 4);
        if (chunk.startsWith("data")) {
            // 0 and 0xFFFFFFFF are what recorders write while they do not know the length yet.
            return size != 0 && size != 0xFFFFFFFFu && at + 8 + qint64(size) > file.size();
        }
        at += 8 + qint64(size) + (size & 1);
    }
    return false;
}

} // namespace

Result<MonoRecording> read(const QString &path, qint64 maxFrames, const std::function<bool(double)> &progress)
{
    const QFileInfo info(path);
    if (!info.exists())
        return fail(u"the file is not there"_s);
    if (info.isDir())
        return fail(u"it is a folder, not a recording"_s);
    if (!info.isReadable())
        return fail(u"Ordune may not read the file"_s);

    // FFmpeg's remarks on odd files go to the console, where nobody at the bench reads them; what
    // matters comes back as the reason.
    static const bool quiet = (av_log_set_level(AV_LOG_FATAL), true);
    Q_UNUSED(quiet);
    const QByteArray name = QFile::encodeName(info.absoluteFilePath());
    AVFormatContext *opened = nullptr;
    if (avformat_open_input(&opened, name.constData(), nullptr, nullptr) < 0)
        return fail(u"it is not a recording that Ordune can read"_s);
    const std::unique_ptr<AVFormatContext, CloseInput> input(opened);
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        return fail(u"it is not a recording that Ordune can read"_s);

    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) {
        // FFmpeg passes over a sound stream without channels; such a recording is silence.
        for (unsigned i = 0; i < input->nb_streams; ++i) {
            const AVCodecParameters *sound = input->streams[i]->codecpar;
            if (sound->codec_type == AVMEDIA_TYPE_AUDIO && sound->ch_layout.nb_channels < 1)
                return MonoRecording{{}, double(std::max(sound->sample_rate, 0)), 0};
        }
        return fail(u"it holds no sound"_s);
    }
    const AVStream *stream = input->streams[index];
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return fail(u"its sound is in a form that Ordune cannot decode"_s);
    const std::unique_ptr<AVCodecContext, FreeCodec> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0
        || avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return fail(u"its sound is in a form that Ordune cannot decode"_s);
    const int rate = decoder->sample_rate;
    if (decoder->ch_layout.nb_channels < 1)
        return MonoRecording{{}, double(std::max(rate, 0)), 0};
    if (rate <= 0)
        return fail(u"it holds no sound"_s);

    // The length the file announces, when it does: refuse a recording too long before reading it,
    // and notice one cut short after. (AV_TIME_BASE_Q is written out: it is a C compound literal,
    // which clang refuses in C++.)
    qint64 announced = -1;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        announced = av_rescale_q(stream->duration, stream->time_base, AVRational{1, rate});
    else if (input->duration != AV_NOPTS_VALUE && input->duration > 0)
        announced = av_rescale_q(input->duration, AVRational{1, AV_TIME_BASE}, AVRational{1, rate});
    if (announced > maxFrames)
        return fail(tooLong(maxFrames));

    MonoRecording recording;
    recording.rate = rate;
    recording.channels = decoder->ch_layout.nb_channels;
    if (announced > 0)
        recording.samples.reserve(qsizetype(announced));
    Mixer mixer(recording.samples);
    const std::unique_ptr<AVPacket, FreePacket> packet(av_packet_alloc());
    const std::unique_ptr<AVFrame, FreeFrame> frame(av_frame_alloc());
    const qint64 fileSize = input->pb ? avio_size(input->pb) : -1;
    bool damaged = false;

    // Takes every frame the decoder has ready; the reason to stop reading, if there is one.
    const auto drain = [&]() -> std::optional<QString> {
        for (;;) {
            const int got = avcodec_receive_frame(decoder.get(), frame.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return std::nullopt;
            if (got < 0) {
                damaged = true;
                return std::nullopt;
            }
            const bool mixed = mixer.add(frame.get());
            av_frame_unref(frame.get());
            if (!mixed)
                return u"its sound could not be converted"_s;
            if (recording.samples.size() > maxFrames)
                return tooLong(maxFrames);
        }
    };

    int packets = 0;
    int read = 0;
    while ((read = av_read_frame(input.get(), packet.get())) >= 0) {
        if (packet->stream_index == index) {
            if (avcodec_send_packet(decoder.get(), packet.get()) < 0)
                damaged = true;
        }
        av_packet_unref(packet.get());
        if (const std::optional<QString> stop = drain())
            return fail(*stop);
        if (progress && ++packets % 64 == 0 && fileSize > 0) {
            if (!progress(std::clamp(double(avio_tell(input->pb)) / double(fileSize), 0.0, 1.0)))
                return fail(u"reading it was stopped"_s);
        }
    }
    if (read != AVERROR_EOF)
        damaged = true;
    avcodec_send_packet(decoder.get(), nullptr);
    if (const std::optional<QString> stop = drain())
        return fail(*stop);
    if (!mixer.flush())
        return fail(u"its sound could not be converted"_s);
    if (recording.samples.size() > maxFrames)
        return fail(tooLong(maxFrames));

    if (recording.samples.isEmpty()) {
        if (damaged)
            return fail(u"its sound is damaged"_s);
        return recording;
    }
    // A file that ends well before the length its header gives was cut short (a copy that did not
    // finish, a recorder that stopped); the beeps in what is missing would be lost without a word.
    if ((announced > 0 && input->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE
         && recording.samples.size() < announced - announced / 10 - rate / 10)
        || riffCutShort(path))
        return fail(u"it is cut short: the file ends before the sound it announces"_s);
    if (progress)
        progress(1.0);
    return recording;
}

} // namespace OrduneKit::AudioFile
