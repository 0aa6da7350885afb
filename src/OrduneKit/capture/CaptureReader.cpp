#include "OrduneKit/capture/CaptureReader.h"

#include "OrduneKit/capture/Capture.h"
#include "OrduneKit/photos/PhotoFile.h"

#include <QPromise>
#include <QTransform>
#include <QtConcurrent/QtConcurrentRun>

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

// Tesseract runs its inner loops on OpenMP threads (libgomp), asking for a fixed number of them. On
// a busy machine their waiting on one another makes a reading a hundred times slower, so each
// reading thread lets the runtime give it only the threads the machine has free.
extern "C" void omp_set_dynamic(int);

using namespace Qt::StringLiterals;

namespace OrduneKit::CaptureReader {

std::optional<Grey> loadGrey(const QString &path)
{
    const Result<PhotoFile::Picture> picture = PhotoFile::load(path, Capture::analysisSide);
    if (!picture || picture->image.isNull())
        return std::nullopt;
    const QImage &image = picture->image; // red, green, blue and an unused byte a pixel
    Grey out;
    out.width = image.width();
    out.height = image.height();
    out.longSide = qMax(picture->upright.width(), picture->upright.height());
    out.grey.resize(qsizetype(out.width) * out.height);
    char *to = out.grey.data();
    for (int y = 0; y < out.height; ++y) {
        const uchar *from = image.constScanLine(y);
        for (int x = 0; x < out.width; ++x, from += 4)
            *to++ = char(Capture::grey(from[0], from[1], from[2]));
    }
    return out;
}

std::optional<RGB> loadRGB(const QString &path, int side)
{
    const Result<PhotoFile::Picture> picture = PhotoFile::load(path, qMax(1, side));
    if (!picture || picture->image.isNull())
        return std::nullopt;
    const QImage &image = picture->image;
    RGB out;
    out.width = image.width();
    out.height = image.height();
    out.pictureWidth = picture->upright.width();
    out.pictureHeight = picture->upright.height();
    out.rgb.resize(qsizetype(out.width) * out.height * 3);
    char *to = out.rgb.data();
    for (int y = 0; y < out.height; ++y) {
        const uchar *from = image.constScanLine(y);
        for (int x = 0; x < out.width; ++x, from += 4) {
            *to++ = char(from[0]);
            *to++ = char(from[1]);
            *to++ = char(from[2]);
        }
    }
    return out;
}

int turned(int orientation, int turns)
{
    static constexpr std::array<int, 4> upright = {1, 6, 3, 8};
    static constexpr std::array<int, 4> mirrored = {2, 7, 4, 5};
    for (const auto &cycle : {upright, mirrored}) {
        for (size_t i = 0; i < cycle.size(); ++i) {
            if (cycle[i] == orientation)
                return cycle[(i + size_t(qMax(0, turns))) % 4];
        }
    }
    return orientation;
}

namespace {

// The engine's monitor asks this between words, so a cancelled reading stops within a pass.
bool cancelNow(void *data, int)
{
    const auto *cancelled = static_cast<const std::function<bool()> *>(data);
    return *cancelled && (*cancelled)();
}

// Starts an engine with the English model at its most accurate (the neural line recogniser) and
// without the word lists that would "correct" part numbers and serials into English words.
std::unique_ptr<tesseract::TessBaseAPI> engine()
{
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    const std::vector<std::string> names = {"load_system_dawg", "load_freq_dawg", "load_punc_dawg",
                                            "load_number_dawg", "load_unambig_dawg", "load_bigram_dawg"};
    const std::vector<std::string> values(names.size(), "0");
    if (api->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) != 0)
        return nullptr;
    // Labels and markings are blocks of a few lines anywhere in the picture.
    api->SetPageSegMode(tesseract::PSM_AUTO);
    api->SetVariable("debug_file", "/dev/null");
    return api;
}

} // namespace

std::optional<QStringList> readImage(const QImage &upright, const std::function<void(int)> &progress,
                                     const std::function<bool()> &cancelled)
{
    if (upright.isNull())
        return QStringList();
    omp_set_dynamic(1);
    const std::unique_ptr<tesseract::TessBaseAPI> api = engine();
    if (!api)
        return QStringList();
    // Tesseract reads grey pictures best; the grey is made once and turned for each pass.
    const QImage grey = upright.convertToFormat(QImage::Format_Grayscale8);

    QStringList lines;
    for (int turn = 0; turn < 4; ++turn) {
        if (cancelled && cancelled())
            return std::nullopt;
        const QImage image = turn == 0 ? grey : grey.transformed(QTransform().rotate(90.0 * turn));
        api->SetImage(image.constBits(), image.width(), image.height(), 1, int(image.bytesPerLine()));
        tesseract::ETEXT_DESC monitor;
        monitor.cancel = &cancelNow;
        monitor.cancel_this = const_cast<std::function<bool()> *>(&cancelled);
        // A failed pass still gives what it found.
        api->Recognize(&monitor);
        if (cancelled && cancelled())
            return std::nullopt;
        std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
        if (it) {
            do {
                const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
                if (!text)
                    continue;
                const QString line = Capture::collapse(QString::fromUtf8(text.get()));
                if (line.isEmpty() || Capture::isNoise(line) || lines.contains(line))
                    continue;
                lines << line;
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
        api->Clear();
        if (progress)
            progress((turn + 1) * 25);
    }
    return lines;
}

std::optional<QStringList> readText(const QString &path, const std::function<void(int)> &progress,
                                    const std::function<bool()> &cancelled)
{
    const Result<PhotoFile::Picture> picture = PhotoFile::load(path, readingSide);
    if (!picture || picture->image.isNull())
        return QStringList();
    return readImage(picture->image, progress, cancelled);
}

QFuture<QStringList> readTextLater(const QString &path)
{
    return QtConcurrent::run([](QPromise<QStringList> &promise, const QString &file) {
        promise.setProgressRange(0, 100);
        const auto lines = readText(
            file, [&promise](int percent) { promise.setProgressValue(percent); },
            [&promise] { return promise.isCanceled(); });
        if (lines && !promise.isCanceled())
            promise.addResult(*lines);
    }, path);
}

} // namespace OrduneKit::CaptureReader
