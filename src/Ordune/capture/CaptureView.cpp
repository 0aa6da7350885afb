#include "capture/CaptureView.h"

#include "look/Card.h"
#include "look/Theme.h"
#include "model/Appearance.h"
#include "model/CaptureStore.h"
#include "model/Model.h"

#include "OrduneKit/capture/CaptureReader.h"
#include "OrduneKit/capture/CaptureScreen.h"
#include "OrduneKit/capture/CaptureWork.h"
#include "OrduneKit/core/Text.h"
#include "OrduneKit/shell/CaptureFolders.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace OrduneKit;

namespace {

// A button named by its words and, where there are many alike, by what it acts on: "Confirm (Date: 1989)".
QPushButton *button(const QString &text, QWidget *parent, const QString &on = {})
{
    auto *b = new QPushButton(text, parent);
    b->setAccessibleName(on.isEmpty() ? text : text + u" ("_s + on + u')');
    return b;
}

QLabel *secondary(const QString &text, Theme::TextStyle style, QWidget *parent)
{
    QLabel *label = Theme::text(text, style, parent);
    Theme::paint(label, Theme::secondary());
    return label;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

void clear(QVBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

CaptureView::CaptureView(AppModel &model, Appearance &look, CaptureStore &store, QWidget *parent)
    : QScrollArea(parent)
    , m_model(model)
    , m_look(look)
    , m_store(store)
{
    QVBoxLayout *column = Theme::screenColumn(this, 760, 14);
    QWidget *host = column->parentWidget();
    column->addWidget(Theme::screenTitle(u"Capture"_s, host));
    column->addWidget(secondary(CaptureScreen::intro, Theme::TextStyle::callout, host));
    column->addWidget(secondary(CaptureScreen::readingBy, Theme::TextStyle::caption, host));
    m_keyLine = Theme::text(QString(), Theme::TextStyle::headline, host);
    column->addWidget(m_keyLine);
    m_tag = new QCheckBox(CaptureScreen::tagSwitch, host);
    m_tag->setAccessibleName(CaptureScreen::tagSwitch);
    column->addWidget(m_tag);

    auto *pictures = new ::Card(host);
    pictures->add(Theme::label(u"Pictures"_s, Theme::TextStyle::headline, pictures));
    m_shots = new QWidget(pictures);
    m_shotRows = new QVBoxLayout(m_shots);
    m_shotRows->setContentsMargins(0, 0, 0, 0);
    pictures->add(m_shots);
    column->addWidget(pictures);

    auto *readings = new ::Card(host);
    readings->add(Theme::label(u"Readings"_s, Theme::TextStyle::headline, readings));
    auto *entry = new QHBoxLayout;
    m_typed = new QLineEdit(readings);
    m_typed->setPlaceholderText(u"Type what is printed, one line at a time"_s);
    m_typed->setAccessibleName(m_typed->placeholderText());
    QPushButton *addButton = button(u"Add"_s, readings);
    entry->addWidget(m_typed, 1);
    entry->addWidget(addButton);
    readings->add(entry);
    m_progressRow = new QWidget(readings);
    auto *progressLine = new QHBoxLayout(m_progressRow);
    progressLine->setContentsMargins(0, 0, 0, 0);
    progressLine->addWidget(Theme::label(u"Reading…"_s, Theme::TextStyle::caption, m_progressRow));
    m_progress = new QProgressBar(m_progressRow);
    m_progress->setRange(0, 100);
    m_progress->setAccessibleName(u"Reading…"_s);
    progressLine->addWidget(m_progress, 1);
    QPushButton *cancel = button(u"Cancel"_s, m_progressRow);
    progressLine->addWidget(cancel);
    m_progressRow->hide();
    readings->add(m_progressRow);
    m_readings = new QWidget(readings);
    m_readingRows = new QVBoxLayout(m_readings);
    m_readingRows->setContentsMargins(0, 0, 0, 0);
    readings->add(m_readings);
    column->addWidget(readings);

    QPushButton *finishButton = button(u"Finish"_s, host);
    column->addWidget(finishButton, 0, Qt::AlignLeading);
    column->addStretch();

    m_dialogs.choosePicture = [this](const QString &message) -> std::optional<QString> {
        QFileDialog panel(window(), message);
        panel.setFileMode(QFileDialog::ExistingFile);
        panel.setNameFilter(u"Pictures (*.jpg *.jpeg *.png *.heic *.heif *.JPG *.JPEG *.PNG *.HEIC *.HEIF)"_s);
        if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
            return std::nullopt;
        return panel.selectedFiles().first();
    };
    m_dialogs.ask = [this](const QString &question) {
        QMessageBox box(QMessageBox::Question, u"Ordune"_s, question, QMessageBox::Yes | QMessageBox::No, window());
        box.setTextFormat(Qt::PlainText);
        return box.exec() == QMessageBox::Yes;
    };
    m_dialogs.askText = [this](const QString &question, const QString &text) -> std::optional<QString> {
        bool ok = false;
        const QString answer = QInputDialog::getText(window(), u"Ordune"_s, question, QLineEdit::Normal, text, &ok);
        if (!ok)
            return std::nullopt;
        return answer;
    };

    connect(addButton, &QPushButton::clicked, this, &CaptureView::addTyped);
    connect(m_typed, &QLineEdit::returnPressed, this, &CaptureView::addTyped);
    connect(cancel, &QPushButton::clicked, this, &CaptureView::cancelReading);
    connect(finishButton, &QPushButton::clicked, this, &CaptureView::finish);
    connect(&m_store, &CaptureStore::tickChanged, this, &CaptureView::rebuild);
    connect(&m_store, &CaptureStore::readingChanged, this, &CaptureView::rebuild);
    connect(&m_model, &AppModel::libraryChanged, this, &CaptureView::rebuild);
    connect(&m_model, &AppModel::boardIDChanged, this, [this] {
        // A reading of the board left behind is dropped whole.
        cancelReading();
        rebuild();
    });
    connect(&m_reading, &QFutureWatcher<QStringList>::progressValueChanged, m_progress, &QProgressBar::setValue);
    connect(&m_reading, &QFutureWatcher<QStringList>::finished, this, [this] {
        const bool done = !m_reading.isCanceled() && m_reading.future().resultCount() > 0;
        const QStringList lines = done ? m_reading.result() : QStringList();
        if (done) {
            // The lines go to the capture the store holds for that board now, so edits made while
            // the picture was read are kept.
            CaptureWork &target = m_store.work(m_readingBoard);
            for (const QString &line : lines)
                target.addReading(line, m_readingShot);
            if (lines.isEmpty())
                m_model.setNotice(CaptureScreen::nothingRead);
        }
        m_store.setReading(false);
        m_store.bump();
    });
    rebuild();
}

CaptureView::~CaptureView()
{
    if (m_reading.isRunning()) {
        m_reading.cancel();
        m_reading.waitForFinished();
        m_store.setReading(false);
    }
}

QString CaptureView::typed() const
{
    return m_typed->text();
}

bool CaptureView::tagChosen() const
{
    return m_tag->isChecked();
}

CaptureWork &CaptureView::work()
{
    return m_store.work(m_model.boardID());
}

void CaptureView::changed()
{
    m_store.bump();
}

void CaptureView::rebuild()
{
    CaptureWork &capture = work();
    m_key = Capture::boardKey(capture.readings());
    m_keyLine->setText(CaptureScreen::keyLine(m_key));
    m_tag->setVisible(!m_key);
    m_progressRow->setVisible(m_store.reading());
    rebuildShots(capture);
    rebuildReadings(capture);
}

void CaptureView::rebuildShots(CaptureWork &capture)
{
    clear(m_shotRows);
    std::optional<BoardProfile> board;
    if (const auto &library = m_model.library())
        board = library->board(m_model.boardID());
    for (const Capture::Shot &shot : Capture::shotList(board ? &*board : nullptr)) {
        const auto found = capture.shots().constFind(shot.id);
        const std::optional<CaptureWork::ShotState> state =
            found == capture.shots().cend() ? std::nullopt : std::optional(*found);
        auto *row = new QWidget(m_shots);
        row->setObjectName(u"shot-"_s + shot.id);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(10);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(Theme::text(shot.title, Theme::TextStyle::body, row));
        texts->addWidget(secondary(shot.hint, Theme::TextStyle::caption, row));
        QLabel *status = Theme::text(CaptureScreen::status(state), Theme::TextStyle::caption, row);
        if (!(state && state->kept))
            Theme::paint(status, Theme::secondary());
        texts->addWidget(status);
        line->addLayout(texts, 1);
        QPushButton *addPicture = button(u"Add a Picture…"_s, row, shot.title);
        connect(addPicture, &QPushButton::clicked, this, [this, shot] { add(shot); });
        line->addWidget(addPicture, 0, Qt::AlignTop);
        if (state && state->kept) {
            QPushButton *readIt = button(u"Read It"_s, row, shot.title);
            readIt->setEnabled(!m_store.reading());
            connect(readIt, &QPushButton::clicked, this, [this, id = shot.id] { read(id); });
            line->addWidget(readIt, 0, Qt::AlignTop);
        }
        m_shotRows->addWidget(row);
        m_shotRows->addWidget(divider(m_shots));
    }
}

void CaptureView::rebuildReadings(CaptureWork &capture)
{
    clear(m_readingRows);
    const QList<Capture::Reading> readings = capture.readings();
    for (qsizetype i = 0; i < readings.size(); ++i) {
        const Capture::Reading &reading = readings[i];
        auto *row = new QWidget(m_readings);
        row->setObjectName(u"reading-"_s + QString::number(i));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        line->setSpacing(8);
        const QString said = CaptureScreen::readingLine(reading);
        line->addWidget(Theme::text(said, Theme::TextStyle::body, row), 1);
        line->addWidget(secondary(CaptureScreen::statusLabel(reading.status), Theme::TextStyle::caption, row));
        QPushButton *confirm = button(u"Confirm"_s, row, said);
        QPushButton *correct = button(u"Correct…"_s, row, said);
        QPushButton *unread = button(u"Can't read"_s, row, said);
        QPushButton *remove = button(u"Remove"_s, row, said);
        remove->setToolTip(u"Not printing at all: a label read upside down, or a mark."_s);
        for (QPushButton *b : {confirm, correct, unread, remove})
            line->addWidget(b);
        connect(confirm, &QPushButton::clicked, this, [this, i] {
            work().setStatus(i, u"confirmed"_s);
            changed();
        });
        connect(correct, &QPushButton::clicked, this, [this, i, value = reading.value] {
            const std::optional<QString> answer = m_dialogs.askText(u"What is printed?"_s, value);
            if (!answer || Text::trimSpacesAndTabs(*answer).isEmpty())
                return;
            work().setStatus(i, u"corrected"_s, *answer);
            changed();
        });
        connect(unread, &QPushButton::clicked, this, [this, i] {
            work().setStatus(i, u"unread"_s);
            changed();
        });
        connect(remove, &QPushButton::clicked, this, [this, i] {
            work().remove(i);
            changed();
        });
        m_readingRows->addWidget(row);
    }
}

void CaptureView::add(const Capture::Shot &shot)
{
    const std::optional<QString> file = m_dialogs.choosePicture(shot.title + u". "_s + shot.hint);
    if (!file || file->isEmpty())
        return;
    const std::optional<CaptureReader::Grey> grey = CaptureReader::loadGrey(*file);
    if (!grey) {
        m_model.setNotice(CaptureScreen::notOpened);
        return;
    }
    QList<Capture::Check> checks = Capture::checkPicture(grey->width, grey->height, grey->grey, grey->longSide, shot.whole);
    if (shot.whole && Capture::passed(checks) && !m_dialogs.ask(CaptureScreen::frameQuestion)) {
        const QString words = Capture::words().value(u"frame"_s);
        checks.append({u"frame"_s, false, words.isEmpty() ? std::nullopt : std::optional(words)});
    }
    work().putPicture(shot.id, *file, checks);
    m_lastShot = shot.id;
    changed();
}

void CaptureView::read(const QString &shot)
{
    CaptureWork &capture = work();
    const auto state = capture.shots().constFind(shot);
    if (state == capture.shots().cend() || !state->file || m_reading.isRunning())
        return;
    m_readingBoard = capture.model();
    m_readingShot = shot;
    m_progress->setValue(0);
    m_store.setReading(true);
    m_reading.setFuture(CaptureReader::readTextLater(capture.folder() + u'/' + *state->file));
}

void CaptureView::cancelReading()
{
    if (m_reading.isRunning())
        m_reading.cancel();
}

void CaptureView::addTyped()
{
    const QString text = m_typed->text();
    if (Text::trimSpacesAndTabs(text).isEmpty())
        return;
    work().addReading(text, m_lastShot.value_or(u"typed"_s));
    m_typed->clear();
    changed();
}

void CaptureView::finish()
{
    CaptureWork &capture = work();
    cancelReading();
    const CaptureScreen::Finished finished = CaptureScreen::finish(
        capture, m_key, m_tag->isChecked(), m_look.style().keepPhotos, CaptureFolders::today(), CaptureFolders::logs());
    m_model.setNotice(finished.notice);
    if (!finished.logFile)
        return;
    m_tag->setChecked(false);
    m_store.release();
    m_store.bump();
    m_store.setLogURL(*finished.logFile);
    m_model.setTab(u"log"_s);
}
