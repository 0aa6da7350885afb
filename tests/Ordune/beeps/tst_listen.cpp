/*
 * Drives ListenView from outside, as a person or a screen reader would: it types beep patterns,
 * opens WAV files or listens through a fake microphone, then checks the texts on show and whether
 * the Keep button is offered. Typed patterns are answered at once, while file reads and recordings
 * finish later, so those tests run the event loop until reading() or recorder().busy() turns
 * false. Several tests type "3" first, so that a result is already on show and its removal or
 * survival can be seen. The last test uses a real sound server and skips itself where there is
 * none.
 */
#include "beeps/ListenView.h"
#include "model/BeepRecorder.h"

#include "Ordune/Accessible.h"
#include "Ordune/ScreenBench.h"
#include "model/Background.h"
#include "support/HeldPool.h"
#include "model/BoardFiles.h"
#include "support/FakeMicrophone.h"
#include "support/Wav.h"

#include "OrduneKit/beeps/ListenWords.h"
#include "OrduneKit/walk/Readings.h"
#include "OrduneKit/core/AppFolder.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTest>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {

// Finds a push button by its exact current text. Hidden buttons are passed over, so null means
// "not offered", and tests compare against null for that. isVisibleTo(root) asks whether the
// button would show if root did, which lets most tests work without showing the window.
QPushButton *button(const QWidget *root, const QString &text)
{
    for (QPushButton *b : root->findChildren<QPushButton *>()) {
        if (b->text() == text && b->isVisibleTo(root))
            return b;
    }
    return nullptr;
}

// The accessible button named `name` under `root`, as a screen reader finds it; null when none is
// shown.
QAccessibleInterface *accessibleButton(QAccessibleInterface *root, const QString &name)
{
    // The recursion passes on whatever child(i) returns, so a null child ends here instead of
    // being dereferenced.
    if (!root)
        return nullptr;
    // The node itself is tested before its children, depth first. An invisible button is not
    // returned, but the search still goes on below it.
    if (root->role() == QAccessible::Button && root->text(QAccessible::Name) == name && !root->state().invisible)
        return root;
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface *found = accessibleButton(root->child(i), name))
            return found;
    }
    return nullptr;
}

// Enters a pattern as a whole: setText replaces what the field held, and Return submits it. The
// key is sent straight to the field, so neither focus nor an active window is needed.
void type(ListenView &view, const QString &text)
{
    QLineEdit *field = view.findChild<QLineEdit *>();
    field->setText(text);
    QTest::keyClick(field, Qt::Key_Return);
}

// The file closes as the function returns, so a view asked to open it next finds the bytes
// flushed. A file of that name is overwritten.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What the default longShortShort sound is expected to give: three bursts of one long and two
// short beeps. A longer file made of the same bursts gives another count, so this exact text also
// tells the two apart.
const QString lssHeard = u"Heard: 1 long, 2 short, heard 3 times"_s;

} // namespace

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once per row.
// The test slots build their own ScreenBench, and declare it before the view, so the view is
// destroyed first while the model it refers to still exists.
class TestListen : public QObject
{
    Q_OBJECT

private slots:
    void startsEmpty()
    {
        ScreenBench bench;
        ListenView view(*bench.model, bench.panels);
        const QStringList texts = shownTexts(&view);
        QCOMPARE(texts.first(), u"Listen · Macintosh IIci"_s);
        QVERIFY(texts.contains(Beeps::noAward));
        // Keep belongs to a result, so before anything is heard it must be absent, not merely
        // disabled.
        QVERIFY(!button(&view, ListenWords::keepButton));
        QComboBox *maker = view.findChild<QComboBox *>();
        QCOMPARE(maker->itemText(0), ListenWords::anyMaker);
        QCOMPARE(maker->accessibleName(), u"BIOS maker"_s);
        // findData gives -1 for a missing id, and index 0 is the entry for any maker, so only a
        // result above 0 proves that this maker has an entry of its own.
        QVERIFY(maker->findData(u"phoenix4"_s) > 0);
        for (const QString &label : {ListenWords::listenButton, ListenWords::openButton, ListenWords::lookUpButton})
            QCOMPARE(button(&view, label)->accessibleName(), label);
    }

    // The column grows with the window up to 820 points, as on every other screen, so that the
    // introduction is not squeezed into a narrow strip at the left of a wide window.
    void columnGrowsWithTheWindow_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::newRow("wide window") << 1100;
        QTest::newRow("narrow window") << 520;
    }

    void columnGrowsWithTheWindow()
    {
        // Showing the window and waiting for it gives the layout its final geometry; the width
        // read from the accessible text would mean nothing before that.
        QFETCH(int, windowWidth);
        ScreenBench bench;
        ListenView view(*bench.model, bench.panels);
        view.resize(windowWidth, 700);
        // The qualified name picks QWidget's show(), whatever ListenView itself declares under
        // that name.
        view.QWidget::show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QAccessibleInterface *intro = Accessible::find(&view, QAccessible::StaticText, ListenWords::intro);
        QVERIFY(intro);
        // The width is taken from the viewport, not the window, so a vertical scroll bar is
        // allowed for. At 1100 the cap of 820 applies; at 520 the column is at most 520 - 40 =
        // 480.
        QCOMPARE(intro->rect().width(), std::min(820, view.viewport()->width() - 40));
    }

    void typedPatterns_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("maker"); // id, or empty for all
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");

        QTest::newRow("long and short")
            << u"1 long 2 short"_s << QString()
            << QStringList{u"Heard: 1 long, 2 short"_s,
                           u"IBM PC, XT and AT: Display adapter error (monochrome or colour graphics adapter)"_s}
            << QStringList{Beeps::noMatch};
        // With no maker chosen, "2" must list the meanings from several makers together. The next
        // row types the same pattern with "ami" chosen and expects the IBM line to be gone.
        QTest::newRow("every maker")
            << u"2"_s << QString()
            << QStringList{u"Heard: 2 short beeps"_s, u"AMI BIOS: Parity error"_s,
                           u"IBM PC, XT and AT: POST error: the error code is shown on the screen"_s}
            << QStringList();
        QTest::newRow("one maker") << u"2"_s << u"ami"_s << QStringList{u"AMI BIOS: Parity error"_s}
                                   << QStringList{
                                          u"IBM PC, XT and AT: POST error: the error code is shown on the screen"_s};
        QTest::newRow("a run of short beeps is its count")
            << u"2 short"_s << u"ami"_s << QStringList{u"Heard: 2 short"_s, u"AMI BIOS: Parity error"_s}
            << QStringList();
        QTest::newRow("four groups from the POST list")
            << u"1-1-1-3"_s << QString()
            << QStringList{u"Phoenix BIOS 4.0: 02h: Verify Real Mode (from Phoenix's POST list; Phoenix lists no "
                           "beep for it)"_s}
            << QStringList{Beeps::noMatch};
        // A well-formed pattern that is in no table still counts as heard: it gets its "Heard"
        // line beside the no-match text, unlike "hello", which gets only the typing help.
        QTest::newRow("no match") << u"7-7"_s << QString()
                                  << QStringList{u"Heard: 7-7 (groups of short beeps)"_s, Beeps::noMatch}
                                  << QStringList();
        QTest::newRow("not a pattern") << u"hello"_s << QString() << QStringList{ListenWords::typeHelp}
                                       << QStringList{Beeps::noMatch};
    }

    // A pattern set through the field's editable text and Return: the result comes into view with
    // the keyboard on its button, which names the beeps and says what they mean.
    void resultComesToTheKeyboard()
    {
        ScreenBench bench;
        ListenView view(*bench.model, bench.panels);
        view.resize(900, 300);
        view.QWidget::show();
        // Keyboard focus is only given within an active window, so being exposed would not be
        // enough for the focus checks below.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QAccessibleInterface *field = nullptr;
        for (QAccessibleInterface *at : Accessible::all(&view)) {
            if (at->role() == QAccessible::EditableText)
                field = at;
        }
        QVERIFY(field);
        QVERIFY(Accessible::focus(field));
        QVERIFY(Accessible::replaceText(field, u"1-3-3"_s));
        // The text was set through the accessibility interface, so Return goes to whichever widget
        // now has the focus; this also proves that focus() moved it to the field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Nothing moves the focus here except the Return just sent, so the Keep button being
        // focused shows that the screen itself brought the keyboard to the result.
        QAccessibleInterface *keep = Accessible::focused(&view);
        QVERIFY(keep);
        QCOMPARE(Accessible::name(keep), ListenWords::keepButton + u" (Beeps 1-3-3)"_s);
        QVERIFY2(Accessible::description(keep).startsWith(u"Heard: 1-3-3"_s),
                 qPrintable(Accessible::description(keep)));
        // Both rectangles are in screen coordinates and can be compared directly. The check is
        // retried because scrolling and layout may settle after the focus has moved.
        QTRY_VERIFY(QAccessible::queryAccessibleInterface(view.viewport())->rect().contains(keep->rect()));
    }

    void typedPatterns()
    {
        QFETCH(QString, typed);
        QFETCH(QString, maker);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        ScreenBench bench;
        ListenView view(*bench.model, bench.panels);
        type(view, u"3"_s); // a card on show first: a bad pattern must take it away
        // The maker is changed while the result for "3" is on show, and the pattern under test is
        // entered afterwards, so it is looked up with the new choice. An empty id leaves the first
        // entry, any maker, in place.
        if (!maker.isEmpty()) {
            QComboBox *makers = view.findChild<QComboBox *>();
            makers->setCurrentIndex(makers->findData(maker));
        }
        type(view, typed);
        const QStringList texts = shownTexts(&view);
        for (const QString &text : shown)
            QVERIFY2(texts.contains(text), qPrintable(text + u" in "_s + texts.join(u" | "_s)));
        for (const QString &text : hidden)
            QVERIFY2(!texts.contains(text), qPrintable(text));
        // Every row but "hello" is a readable pattern and must offer Keep, including 7-7, which
        // matches nothing.
        QCOMPARE(button(&view, ListenWords::keepButton) != nullptr, typed != u"hello"_s);
    }

    void keeping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("note");
        QTest::newRow("not in the tables") << u"7-7"_s << u"fail"_s << u"Beep code 7-7. not in the tables"_s;
        // One beep has contradictory meanings: a memory fault for AMI, a passed test for IBM. The
        // reading is therefore kept as "unsure", and its note lists both; 7-7, known to neither,
        // is kept as "fail".
        QTest::newRow("a lone beep is unsure")
            << u"1"_s << u"unsure"_s
            << u"Beep code 1. AMI BIOS: Memory refresh timer error; IBM PC, XT and AT: Normal POST: the system "
               "passed its tests"_s;
    }

    void keeping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, result);
        QFETCH(QString, note);
        ScreenBench bench;
        ListenView view(*bench.model, bench.panels);
        type(view, typed);
        button(&view, ListenWords::keepButton)->click();
        QCOMPARE(bench.model->notice(), ListenWords::kept);
        // The readings are fetched through the board files and not from the view, so the test
        // checks what was stored. The size check must come before first(), which needs a list that
        // is not empty.
        const QList<Reading> kept = bench.model->files().readings(bench.model->boardID());
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().result, result);
        QCOMPARE(kept.first().note, note);
        QCOMPARE(kept.first().state, u"beeps"_s);
    }

    void keepingFails()
    {
        ScreenBench bench;
        ListenView view(*bench.model, bench.panels);
        // A file where the application folder should be: the save fails and says so.
        const QString folder =
            QFileInfo(AppFolder::path(AppFolder::Kind::readings, bench.model->boardID())).absolutePath();
        // removeRecursively also succeeds when the folder does not exist yet. It has to go first,
        // because a file cannot be created under the name of an existing folder.
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(writeFile(folder, "not a folder"));
        type(view, u"3"_s);
        button(&view, ListenWords::keepButton)->click();
        // Only the start is compared, since the reason for the failure follows it.
        QVERIFY2(bench.model->notice()->startsWith(ListenWords::notKept), qPrintable(*bench.model->notice()));
    }

    void files_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("card");

        QTest::newRow("three bursts of L-S-S")
            << u"beeps.wav"_s << TestWav::wav(44100, {TestWav::longShortShort(44100)}) << lssHeard << true;
        // 441000 zero samples at 44100 a second make the ten seconds. Silence is a valid
        // recording, so the screen reports that nothing was heard instead of refusing the file.
        QTest::newRow("ten seconds of silence")
            << u"silence.wav"_s << TestWav::wav(44100, {QList<double>(441000, 0.0)}) << Beeps::nothing << false;
        QTest::newRow("text renamed .wav")
            << u"notes.wav"_s << QByteArray("1 long 2 short\n").repeated(50)
            << ListenWords::wouldNotOpen + u"it is not a recording that Ordune can read"_s << false;
        // No channels is silence; channels without a frame hold no sound, and the typed 3 stays.
        QTest::newRow("no channels") << u"none.wav"_s << TestWav::wav(44100, {}) << Beeps::nothing << false;
        QTest::newRow("an empty data chunk")
            << u"empty.wav"_s << TestWav::wav(44100, {{}, {}}) << u"Heard: 3 short beeps"_s << true;
    }

    void files()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QFETCH(bool, card);
        ScreenBench bench;
        ListenView view(*bench.model, bench.panels);
        // The result for "3" gives both outcomes a meaning: rows with card false prove that
        // opening the file took it away, and the empty data chunk proves that it can stay.
        type(view, u"3"_s);
        const QString path = bench.home.filePath(name);
        QVERIFY(writeFile(path, bytes));
        // These paths are the fake panel's answer when Open asks for a file, so they must be set
        // before the click.
        bench.panels.paths = {path};
        button(&view, ListenWords::openButton)->click();
        // The file is read in the background; qWaitFor runs the event loop so that the result can
        // reach the view. Twenty seconds is a limit, not a delay.
        QVERIFY(QTest::qWaitFor([&] { return !view.reading(); }, 20000));
        QVERIFY2(shownTexts(&view).contains(shown), qPrintable(shownTexts(&view).join(u" | "_s)));
        QCOMPARE(button(&view, ListenWords::keepButton) != nullptr, card);
    }

    // A long recording can be given up while it is read: the screen says nothing of it and can
    // open another at once; one opened while it is read overtakes it.
    void cancelReading()
    {
        ScreenBench bench;
        ListenView view(*bench.model, bench.panels);
        static_cast<QWidget &>(view).show();
        // Twenty minutes: ten seconds of L-S-S bursts 120 times, written a block at a time.
        const QString path = bench.home.filePath(u"long.wav"_s);
        {
            const QByteArray tenSeconds = TestWav::wav(22050, {TestWav::longShortShort(22050)});
            // The WAV header in front of the samples takes 44 bytes. Cutting it off leaves sound
            // that can be repeated without a header in the middle.
            const qsizetype head = 44;
            const QByteArray sound = tenSeconds.mid(head);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Only the header is kept from this call, but it must state the length of the whole
            // file. Samples are 16-bit, hence the division by two: ten seconds at 22050 are 441000
            // bytes, and 120 times that is 52920000 bytes or 26460000 samples.
            file.write(TestWav::wav(22050, {QList<double>()}, 120 * sound.size() / 2).left(head));
            for (int i = 0; i < 120; ++i)
                QCOMPARE(file.write(sound), sound.size());
        }
        QAccessibleInterface *screen = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(!accessibleButton(screen, ListenWords::cancelButton));

        view.openFile(path);
        // reading() must be true as soon as openFile returns, before any event is handled; the
        // Cancel button is looked for on the strength of that.
        QVERIFY(view.reading());
        QAccessibleInterface *cancel = accessibleButton(screen, ListenWords::cancelButton);
        QVERIFY(cancel);
        QVERIFY(cancel->actionInterface());
        cancel->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Cancelling need not take effect within the press, so the test waits for the reading to
        // end before it looks at the screen.
        QVERIFY(QTest::qWaitFor([&] { return !view.reading(); }, 20000));
        QVERIFY(!button(&view, ListenWords::keepButton));
        const QStringList texts = shownTexts(&view);
        // The texts are joined because wouldNotOpen is only the start of a message; contains() on
        // the list would match whole texts only. A cancelled file must not be reported as
        // unreadable.
        QVERIFY2(!texts.join(u' ').contains(ListenWords::wouldNotOpen), qPrintable(texts.join(u" | "_s)));
        QVERIFY(!accessibleButton(screen, ListenWords::cancelButton));
        QVERIFY(button(&view, ListenWords::openButton)->isEnabled());

        // A recording opened while another is read overtakes it: only the newer one's beeps show.
        const QString shortPath = bench.home.filePath(u"short.wav"_s);
        QVERIFY(writeFile(shortPath, TestWav::wav(22050, {TestWav::longShortShort(22050)})));
        {
            // The pool is held while both files are opened, so the second request comes before the
            // first has a result. The scope must close before the wait below, or the reads could
            // not go on.
            HeldPool pool(Background::pool());
            view.openFile(path);
            view.openFile(shortPath);
        }
        QVERIFY(QTest::qWaitFor([&] { return !view.reading(); }, 20000));
        // The long file would show "heard 360 times", so finding exactly "heard 3 times" proves
        // that the newer file won.
        QVERIFY2(shownTexts(&view).contains(lssHeard), qPrintable(shownTexts(&view).join(u" | "_s)));

        // Cancel pressed after the worker finished but before its result reached the window (the
        // window is held until the worker is done, so its result waits in the event queue) comes
        // too late to stop anything: what was read shows.
        type(view, u"3"_s);
        // The same text was on show a moment ago. Unless it is seen to be gone, the check after
        // the late Cancel could pass on the old result.
        QVERIFY(!shownTexts(&view).contains(lssHeard));
        view.openFile(shortPath);
        // waitForDone blocks this thread without running its event loop. The worker can finish,
        // but its result stays queued, which is exactly the moment the late Cancel needs.
        QVERIFY(Background::pool().waitForDone(60000));
        cancel = accessibleButton(screen, ListenWords::cancelButton);
        QVERIFY(cancel);
        cancel->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(QTest::qWaitFor([&] { return !view.reading(); }, 20000));
        QVERIFY2(shownTexts(&view).contains(lssHeard), qPrintable(shownTexts(&view).join(u" | "_s)));
        QTRY_VERIFY(!accessibleButton(screen, ListenWords::cancelButton));

        // Read to its end, the same file gives its beeps.
        view.openFile(path);
        QVERIFY(QTest::qWaitFor([&] { return !view.reading(); }, 60000));
        // 120 blocks of three bursts each make 360. The full count also shows that the earlier
        // cancelled read left nothing behind that cuts this one short.
        QVERIFY2(shownTexts(&view).contains(u"Heard: 1 long, 2 short, heard 360 times"_s),
                 qPrintable(shownTexts(&view).join(u" | "_s)));
    }

    void withoutSoundInput_data()
    {
        using Outcome = SoundInput::Opened::Outcome;
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no input device") << Outcome::noDevice << ListenWords::noMicrophoneAllowed;
        QTest::newRow("no sample rate or channel") << Outcome::noFormat << ListenWords::noMicrophone;
        // recordingFailed is the common start of the message, and the particular reason is added
        // to it.
        QTest::newRow("would not start") << Outcome::notStarted
                                         << ListenWords::recordingFailed + u"the sound input would not start."_s;
        QTest::newRow("no sound module")
            << Outcome::noModule
            << ListenWords::recordingFailed + u"Ordune's sound input is missing from this installation (not built)."_s;
    }

    // A microphone that cannot be opened: the screen says why, records nothing and offers nothing
    // to keep.
    void withoutSoundInput()
    {
        QFETCH(SoundInput::Opened::Outcome, outcome);
        QFETCH(QString, shown);
        ScreenBench bench;
        FakeMicrophone microphone;
        microphone.outcome = outcome;
        // Set for every row, although only the row without a sound module expects it on the
        // screen, in brackets at the end of its message.
        microphone.problem = u"not built"_s;
        ListenView view(*bench.model, bench.panels, microphone);
        // Puts a result on show, so that the missing Keep button below means the failed attempt
        // cleared it.
        type(view, u"3"_s);
        button(&view, ListenWords::listenButton)->click();
        // Checked straight after the click with no wait: a microphone that fails to open must not
        // leave the recorder busy even for a moment.
        QVERIFY(!view.recorder().busy());
        QVERIFY2(shownTexts(&view).contains(shown), qPrintable(shownTexts(&view).join(u" | "_s)));
        QVERIFY(!button(&view, ListenWords::keepButton));
        QVERIFY(button(&view, ListenWords::listenButton)->isEnabled());
    }

    // The beeps come in through the microphone while the screen counts down; after ten seconds the
    // input is closed and what was heard is on show.
    void listensThroughTheMicrophone()
    {
        ScreenBench bench;
        FakeMicrophone microphone;
        microphone.samples = TestWav::longShortShort(44100, 9.2, 0.5);
        ListenView view(*bench.model, bench.panels, microphone);
        // The pointer is kept because the button's text changes to a countdown while listening,
        // and button() searches by text, so it could not be found again until the recording ends.
        QPushButton *listen = button(&view, ListenWords::listenButton);
        listen->click();
        QVERIFY(view.recorder().busy());
        QVERIFY(!listen->isEnabled());
        QVERIFY(shownTexts(&view).contains(ListenWords::listening));
        QTRY_VERIFY_WITH_TIMEOUT(listen->text().startsWith(u"Listening… "_s), 3000);

        // The recording runs in real time for ten seconds; the limit of twenty leaves room for a
        // slow machine.
        QVERIFY(QTest::qWaitFor([&] { return !view.recorder().busy(); }, 20000));
        QVERIFY2(shownTexts(&view).contains(lssHeard), qPrintable(shownTexts(&view).join(u" | "_s)));
        QCOMPARE(listen->text(), ListenWords::listenButton);
        QVERIFY(listen->isEnabled());
        // One open and one close show that the input was neither reopened during the countdown nor
        // left open or closed twice at the end.
        QCOMPARE(microphone.opens, 1);
        QCOMPARE(microphone.closes, 1);
    }

    // An input that stops with an error mid-recording ends it at once: the screen says so and may
    // listen again.
    void microphoneStopsWhileListening()
    {
        ScreenBench bench;
        FakeMicrophone microphone;
        // Pure silence, so no beeps can put a result on the screen before the input fails.
        microphone.samples = QList<double>(44100, 0.0);
        ListenView view(*bench.model, bench.panels, microphone);
        type(view, u"3"_s);
        button(&view, ListenWords::listenButton)->click();
        QVERIFY(view.recorder().busy());
        // The failure arrives while the recorder is busy, and the checks follow without running
        // the event loop, so the recording has to be ended within this call.
        microphone.fail();
        QVERIFY(!view.recorder().busy());
        // The path through an error must close the input as well, and exactly once.
        QCOMPARE(microphone.closes, 1);
        QVERIFY2(shownTexts(&view).contains(ListenWords::recordingFailed + u"the sound input stopped working."_s),
                 qPrintable(shownTexts(&view).join(u" | "_s)));
        QVERIFY(!button(&view, ListenWords::keepButton));
        QVERIFY(button(&view, ListenWords::listenButton)->isEnabled());
    }

    // A real sound server: the beeps are played into its sink while the screen records its input
    // through Qt, as it would the computer's microphone.
    void microphone()
    {
        const QByteArray sink = qgetenv("ORDUNE_TEST_SINK");
        const QString player = QStandardPaths::findExecutable(u"paplay"_s);
        // The test needs both a sink to play into and the paplay program; without either it is
        // skipped, not failed.
        if (sink.isEmpty() || player.isEmpty())
            QSKIP("No private sound server is running (scripts/test.sh starts one with PulseAudio).");
        if (QMediaDevices::defaultAudioInput().isNull())
            QSKIP("The sound server is running, but Qt lists no sound input.");

        ScreenBench bench;
        ListenView view(*bench.model, bench.panels);
        const QString path = bench.home.filePath(u"beeps.wav"_s);
        QVERIFY(writeFile(path, TestWav::wav(44100, {TestWav::longShortShort(44100, 9.2, 0.5)})));

        QPushButton *listen = button(&view, ListenWords::listenButton);
        // Listening starts before the player does, so that the first beep is not lost while the
        // process starts up.
        listen->click();
        QVERIFY(view.recorder().busy());
        QVERIFY(!listen->isEnabled());
        QVERIFY(shownTexts(&view).contains(ListenWords::listening));
        QProcess play;
        play.start(player, {u"-d"_s, QString::fromLocal8Bit(sink), path});
        QVERIFY(play.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(listen->text().startsWith(u"Listening… "_s), 3000);

        QVERIFY(QTest::qWaitFor([&] { return !view.recorder().busy(); }, 20000));
        // The verdict no longer depends on the player, so the outcome of this wait is ignored. It
        // gives the process time to end by itself, since QProcess kills one that is still running
        // when it is destroyed.
        play.waitForFinished(5000);
        QVERIFY2(shownTexts(&view).contains(lssHeard), qPrintable(shownTexts(&view).join(u" | "_s)));
        QCOMPARE(listen->text(), ListenWords::listenButton);
        QVERIFY(listen->isEnabled());
    }
};

// Written out instead of using QTEST_MAIN, because the environment has to be prepared before the
// application object exists. A backend already named by the caller is respected.
int main(int argc, char **argv)
{
    // As the program does: Qt Multimedia on Debian lists no sound input unless a backend is named.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    TestListen test;
    // qExec returns nonzero when a test fails, and that becomes the exit code the test runner
    // sees.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_listen.moc"
