#include "look/Theme.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <functional>

// A wrapping label of the look remembers the heights it worked out; after any change that moves its
// text it must answer as a fresh label would.
class TestTheme : public QObject
{
    Q_OBJECT

private slots:
    void wrappedHeightsFollowEveryChange_data()
    {
        QTest::addColumn<std::function<void(QLabel *)>>("change");
        const auto row = [](const char *name, std::function<void(QLabel *)> change) {
            QTest::newRow(name) << std::move(change);
        };
        row("nothing", [](QLabel *) {});
        row("longer text", [](QLabel *l) { l->setText(l->text().repeated(3)); });
        row("shorter text", [](QLabel *l) { l->setText(QStringLiteral("Short.")); });
        row("larger font", [](QLabel *l) {
            QFont f = l->font();
            f.setPointSizeF(f.pointSizeF() * 2);
            l->setFont(f);
        });
        row("margin", [](QLabel *l) { l->setMargin(12); });
        row("indent", [](QLabel *l) { l->setIndent(40); });
        row("contents margins", [](QLabel *l) { l->setContentsMargins(20, 6, 20, 6); });
        row("no wrapping", [](QLabel *l) { l->setWordWrap(false); });
    }

    void wrappedHeightsFollowEveryChange()
    {
        QFETCH(std::function<void(QLabel *)>, change);
        const QString words = QStringLiteral("The hub is still being built. Until it ships, these tools work without it.");
        QLabel *cached = Theme::text(words, Theme::TextStyle::caption);
        const QList<int> widths = {60, 120, 246, 400, 120, 60};
        for (const int width : widths)
            cached->heightForWidth(width);
        change(cached);

        // A label made afresh in the state the changed one is in now.
        QLabel fresh;
        fresh.setTextFormat(Qt::PlainText);
        fresh.setText(cached->text());
        fresh.setFont(cached->font());
        fresh.setWordWrap(cached->wordWrap());
        fresh.setMargin(cached->margin());
        fresh.setIndent(cached->indent());
        fresh.setContentsMargins(cached->contentsMargins());
        for (const int width : widths)
            QCOMPARE(cached->heightForWidth(width), fresh.heightForWidth(width));
        delete cached;
    }
};

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
