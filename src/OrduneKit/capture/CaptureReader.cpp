#include "OrduneKit/capture/CaptureReader.h"

#include "OrduneKit/capture/Capture.h"
#include "OrduneKit/core/LateLibrary.h"
#include "OrduneKit/core/PictureFile.h"
#include "OrduneKit/photos/PhotoFile.h"

#include <QImageReader>
#include <QTransform>

#include <tesseract/capi.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace OrduneKit::CaptureReader {

Result<Grey> loadGrey(const QString &path)
{
    const Result<PhotoFile::Picture> picture = PhotoFile::load(path, Capture::analysisSide);
    if (!picture)
        return fail(picture.error());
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

// Tesseract, opened the first time a picture is read (see LateLibrary), through its C interface.
struct Tesseract
{
    LateLibrary library{QStringLiteral(ORDUNE_TESSERACT_LIBRARY)};
    decltype(&TessBaseAPICreate) create = nullptr;
    decltype(&TessBaseAPIDelete) destroy = nullptr;
    decltype(&TessBaseAPIInit4) init = nullptr;
    decltype(&TessBaseAPISetPageSegMode) setPageSegMode = nullptr;
    decltype(&TessBaseAPISetVariable) setVariable = nullptr;
    decltype(&TessBaseAPISetImage) setImage = nullptr;
    decltype(&TessBaseAPIRecognize) recognize = nullptr;
    decltype(&TessBaseAPIGetIterator) iterator = nullptr;
    decltype(&TessResultIteratorGetUTF8Text) text = nullptr;
    decltype(&TessResultIteratorConfidence) confidence = nullptr;
    decltype(&TessResultIteratorNext) next = nullptr;
    decltype(&TessResultIteratorGetPageIteratorConst) pageIterator = nullptr;
    decltype(&TessPageIteratorBoundingBox) boundingBox = nullptr;
    decltype(&TessResultIteratorDelete) deleteIterator = nullptr;
    decltype(&TessDeleteText) deleteText = nullptr;
    decltype(&TessBaseAPIClear) clear = nullptr;
    // Tesseract runs its inner loops on OpenMP threads (libgomp, which it loads), asking for a fixed
    // number of them. On a busy machine their waiting on one another makes a reading a hundred times
    // slower, so each reading thread lets the runtime give it only the threads the machine has free.
    void (*ompSetDynamic)(int) = nullptr;
    bool complete = false;

    Tesseract()
    {
        LateLibrary &l = library;
        complete = l.problem().isEmpty() && l.resolve("TessBaseAPICreate", create)
                   && l.resolve("TessBaseAPIDelete", destroy) && l.resolve("TessBaseAPIInit4", init)
                   && l.resolve("TessBaseAPISetPageSegMode", setPageSegMode)
                   && l.resolve("TessBaseAPISetVariable", setVariable) && l.resolve("TessBaseAPISetImage", setImage)
                   && l.resolve("TessBaseAPIRecognize", recognize) && l.resolve("TessBaseAPIGetIterator", iterator)
                   && l.resolve("TessResultIteratorGetUTF8Text", text)
                   && l.resolve("TessResultIteratorConfidence", confidence) && l.resolve("TessResultIteratorNext", next)
                   && l.resolve("TessResultIteratorGetPageIteratorConst", pageIterator)
                   && l.resolve("TessPageIteratorBoundingBox", boundingBox)
                   && l.resolve("TessResultIteratorDelete", deleteIterator) && l.resolve("TessDeleteText", deleteText)
                   && l.resolve("TessBaseAPIClear", clear);
        // Only a Tesseract built with OpenMP has it.
        if (complete)
            l.resolve("omp_set_dynamic", ompSetDynamic);
    }
};

// Tesseract's functions, or null when it cannot be opened.
const Tesseract *tesseract()
{
    static const Tesseract once;
    return once.complete ? &once : nullptr;
}

// The engine's monitor asks this between words, so a cancelled reading stops within a pass.
bool cancelNow(void *data, int)
{
    const auto *cancelled = static_cast<const std::function<bool()> *>(data);
    return *cancelled && (*cancelled)();
}

struct EngineFree
{
    const Tesseract *tess;
    void operator()(TessBaseAPI *api) const { tess->destroy(api); }
    void operator()(TessResultIterator *it) const { tess->deleteIterator(it); }
    void operator()(char *text) const { tess->deleteText(text); }
};

using Engine = std::unique_ptr<TessBaseAPI, EngineFree>;

// Starts an engine with the English model at its most accurate (the neural line recogniser) and
// without the word lists that would "correct" part numbers and serials into English words.
Engine engine(const Tesseract &tess)
{
    Engine api(tess.create(), EngineFree{&tess});
    if (!api)
        return api;
    std::array<char *, 6> names = {const_cast<char *>("load_system_dawg"),  const_cast<char *>("load_freq_dawg"),
                                   const_cast<char *>("load_punc_dawg"),    const_cast<char *>("load_number_dawg"),
                                   const_cast<char *>("load_unambig_dawg"), const_cast<char *>("load_bigram_dawg")};
    std::array<char *, 6> values;
    values.fill(const_cast<char *>("0"));
    if (tess.init(api.get(), nullptr, "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, names.data(), values.data(),
                  names.size(), 0)
        != 0)
        return Engine(nullptr, EngineFree{&tess});
    // Labels and markings are blocks of a few lines anywhere in the picture.
    tess.setPageSegMode(api.get(), tesseract::PSM_AUTO);
    tess.setVariable(api.get(), "debug_file", "/dev/null");
    return api;
}

} // namespace

QStringList offered(const QList<Line> &lines, double least, double margin)
{
    QStringList out;
    for (const Line &line : lines) {
        if (line.confidence < least || out.contains(line.text))
            continue;
        const int reach = 2 * qMin(line.box.width(), line.box.height());
        const QRect around = line.box.adjusted(-reach, -reach, reach, reach);
        // Each turn's confidence around the line, weighed by characters, of the lines it read there
        // with at least the least confidence.
        std::array<double, 4> weighed{};
        std::array<double, 4> characters{};
        for (const Line &other : lines) {
            if (other.turn < 0 || other.turn > 3 || other.confidence < least || !around.intersects(other.box))
                continue;
            weighed.at(size_t(other.turn)) += other.confidence * double(other.text.size());
            characters.at(size_t(other.turn)) += double(other.text.size());
        }
        const auto confidence = [&](size_t turn) {
            return characters.at(turn) > 0 ? weighed.at(turn) / characters.at(turn) : 0.0;
        };
        const double own = line.turn >= 0 && line.turn <= 3 ? confidence(size_t(line.turn)) : 0.0;
        bool upright = true;
        for (size_t turn = 0; turn < 4; ++turn)
            upright = upright && confidence(turn) < own + margin;
        if (upright)
            out << line.text;
    }
    return out;
}

std::optional<QList<Line>> readLines(const QImage &upright, const std::function<void(int)> &progress,
                                     const std::function<bool()> &cancelled)
{
    if (upright.isNull())
        return QList<Line>();
    const Tesseract *tess = tesseract();
    if (!tess)
        return QList<Line>();
    if (tess->ompSetDynamic)
        tess->ompSetDynamic(1);
    const Engine api = engine(*tess);
    if (!api)
        return QList<Line>();
    // Tesseract reads grey pictures best; the grey is made once and turned for each pass.
    const QImage grey = upright.convertToFormat(QImage::Format_Grayscale8);

    QList<Line> lines;
    for (int turn = 0; turn < 4; ++turn) {
        if (cancelled && cancelled())
            return std::nullopt;
        const QTransform turning = QImage::trueMatrix(QTransform().rotate(90.0 * turn), grey.width(), grey.height());
        const QImage image = turn == 0 ? grey : grey.transformed(turning);
        tess->setImage(api.get(), image.constBits(), image.width(), image.height(), 1, int(image.bytesPerLine()));
        ETEXT_DESC monitor;
        monitor.cancel = &cancelNow;
        monitor.cancel_this = const_cast<std::function<bool()> *>(&cancelled);
        // A failed pass still gives what it found.
        tess->recognize(api.get(), &monitor);
        if (cancelled && cancelled())
            return std::nullopt;
        const qsizetype first = lines.size();
        const std::unique_ptr<TessResultIterator, EngineFree> it(tess->iterator(api.get()), EngineFree{tess});
        if (it) {
            do {
                const std::unique_ptr<char, EngineFree> text(tess->text(it.get(), tesseract::RIL_TEXTLINE),
                                                             EngineFree{tess});
                if (!text)
                    continue;
                const QString line = Capture::collapse(QString::fromUtf8(text.get()));
                const auto same = [&line](const Line &l) { return l.text == line; };
                if (line.isEmpty() || Capture::isNoise(line) || std::any_of(lines.cbegin() + first, lines.cend(), same))
                    continue;
                int left = 0;
                int top = 0;
                int right = 0;
                int bottom = 0;
                tess->boundingBox(tess->pageIterator(it.get()), tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom);
                const QRect box = turning.inverted().mapRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
                lines << Line{line, double(tess->confidence(it.get(), tesseract::RIL_TEXTLINE)), turn, box};
            } while (tess->next(it.get(), tesseract::RIL_TEXTLINE));
        }
        tess->clear(api.get());
        if (progress)
            progress((turn + 1) * 25);
    }
    return lines;
}

std::optional<QStringList> readImage(const QImage &upright, const std::function<void(int)> &progress,
                                     const std::function<bool()> &cancelled)
{
    const std::optional<QList<Line>> lines = readLines(upright, progress, cancelled);
    if (!lines)
        return std::nullopt;
    return offered(*lines);
}

std::optional<QStringList> readText(const QString &path, const std::function<void(int)> &progress,
                                    const std::function<bool()> &cancelled)
{
    // The picture as stored. One of more pixels than the picture reader holds at once is read at
    // a half, a quarter or an eighth of its size, the largest that fits, rather than not at all: a
    // JPEG decoder makes those sizes directly, without holding the full picture.
    int side = std::numeric_limits<int>::max();
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (const std::optional<QSize> size = PhotoFile::uprightSize(path); size && limit > 0) {
        int halvings = 0;
        while (halvings < 3 && (qint64(size->width()) >> halvings) * (qint64(size->height()) >> halvings) * 4 > limit)
            ++halvings;
        if (halvings > 0)
            side = qMax(1, qMax(size->width(), size->height()) >> halvings);
    }
    const Result<QImage> picture = PictureFile::load(path, side);
    if (!picture || picture->isNull())
        return QStringList();
    return readImage(*picture, progress, cancelled);
}

} // namespace OrduneKit::CaptureReader
