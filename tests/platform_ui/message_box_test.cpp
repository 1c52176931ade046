// Every message-box flag the programs use, shown as the real box: its
// buttons in Japanese whatever the system locale, its icon, the default
// button (Return) and what Escape answers.
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <algorithm>

#include "platform/ui/dialogs.h"
#include "tests/platform_ui/modal_watch.h"

namespace {

// What the callback records from the box inside its modal loop, checked only after MessageBox
// returns; buttonTexts is sorted so the layout order of the buttons does not matter, and icon
// starts at -1, which matches no QMessageBox::Icon value, so a box that was never seen fails the
// icon check.
struct SeenBox {
    QString caption;
    QString text;
    QStringList buttonTexts;  // sorted
    QString defaultText;
    int icon = -1;
};

}  // namespace

class MessageBoxTest : public QObject {
    Q_OBJECT
private slots:
    // Fails the whole run before any row when the system language is Japanese, because then
    // Japanese texts would not show that the boxes ignore the locale.
    void initTestCase() {
        // The run is meant to prove the dialogs do not follow the locale.
        QVERIFY2(QLocale::system().language() != QLocale::Japanese, "run this test under a non-Japanese LANG");
    }

    // Each of the five shapes gives a Return row and an Escape row, and two more rows click a
    // non-default button, for twelve rows in all.
    void flags_data() {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("defaultButton");
        QTest::addColumn<int>("icon");
        // "Return", "Escape", or the text of the button to click.
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("answer");

        const QString ok = QStringLiteral("OK");
        const QString cancel = QStringLiteral("キャンセル");
        const QString yes = QStringLiteral("はい(&Y)");
        const QString no = QStringLiteral("いいえ(&N)");
        const QString ret = QStringLiteral("Return");
        const QString esc = QStringLiteral("Escape");
        using platform::kIdCancel, platform::kIdNo, platform::kIdOk, platform::kIdYes;

        struct Shape {
            const char *name;
            int flags;
            QStringList buttons;
            QString defaultButton;
            QMessageBox::Icon icon;
        };
        const Shape shapes[] = {
            {"0 plain", platform::kMbOk, {ok}, ok, QMessageBox::NoIcon},
            {"16 stop", platform::kMbOkStop, {ok}, ok, QMessageBox::Critical},
            {"33 ok cancel", platform::kMbOkCancelQuestion, {ok, cancel}, ok, QMessageBox::Question},
            {"36 yes no", platform::kMbYesNoQuestion, {yes, no}, yes, QMessageBox::Question},
            {"64 information", platform::kMbOkInformation, {ok}, ok, QMessageBox::Information},
        };
        for (const Shape &s : shapes) {
            // Sorted here because the box's button texts are sorted before they are compared.
            QStringList sorted = s.buttons;
            sorted.sort();
            // Return gives the default answer: Yes for the yes/no box and OK for every other
            // shape.
            const int defaultAnswer = s.flags == platform::kMbYesNoQuestion ? kIdYes : kIdOk;
            // Escape is expected to give No for yes/no, Cancel for ok/cancel, and OK for the
            // single-button boxes.
            const int escapeAnswer = s.flags == platform::kMbYesNoQuestion      ? kIdNo
                                     : s.flags == platform::kMbOkCancelQuestion ? kIdCancel
                                                                                : kIdOk;
            // Row names join the shape and the key, for example "36 yes no, Escape", with press
            // "Escape" and answer kIdNo.
            auto row = [&](const char *how, const QString &press, int answer) {
                QTest::addRow("%s, %s", s.name, how)
                    << s.flags << sorted << s.defaultButton << int(s.icon) << press << answer;
            };
            row("Return", ret, defaultAnswer);
            row("Escape", esc, escapeAnswer);
        }
        // Clicking the button that is not the default shows that the answer comes from the button
        // pressed and not from the default.
        QTest::newRow("33 ok cancel, click キャンセル")
            << int(platform::kMbOkCancelQuestion) << QStringList{ok, cancel} << ok << int(QMessageBox::Question)
            << cancel << int(kIdCancel);
        QTest::newRow("36 yes no, click いいえ") << int(platform::kMbYesNoQuestion) << QStringList{yes, no} << yes
                                                 << int(QMessageBox::Question) << no << int(kIdNo);
    }

    void flags() {
        QFETCH(int, flags);
        QFETCH(QStringList, buttons);
        QFETCH(QString, defaultButton);
        QFETCH(int, icon);
        QFETCH(QString, press);
        QFETCH(int, answer);
        // Sorted again, by the same QString order as seen.buttonTexts, so the list compares equal
        // however the row was written.
        std::sort(buttons.begin(), buttons.end());

        SeenBox seen;
        // Registered before MessageBox is called, because that call blocks in the box's own loop;
        // the watch records the box and answers it from inside that loop.
        uitest::WhenModalOf<QMessageBox>([&](QMessageBox *box) {
            seen.caption = box->windowTitle();
            seen.text = box->text();
            for (QAbstractButton *b : box->buttons()) seen.buttonTexts << b->text();
            seen.buttonTexts.sort();
            // defaultText stays empty when the box has no default button, so the comparison then
            // fails.
            if (box->defaultButton() != nullptr) seen.defaultText = box->defaultButton()->text();
            seen.icon = box->icon();
            if (press == QLatin1String("Return")) {
                QTest::keyClick(box, Qt::Key_Return);
            } else if (press == QLatin1String("Escape")) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                // Clicks the button whose text equals press exactly, mnemonic included, for
                // example "いいえ(&N)".
                for (QAbstractButton *b : box->buttons())
                    if (b->text() == press) QTest::mouseClick(b, Qt::LeftButton);
            }
        });
        platform::QtDialogs dialogs;
        const int got = dialogs.MessageBox(nullptr, QStringLiteral("作成して終了しますか?"), QStringLiteral("確認"), flags);

        // Everything is compared after the call has returned, using what the callback recorded.
        QCOMPARE(seen.caption, QStringLiteral("確認"));
        QCOMPARE(seen.text, QStringLiteral("作成して終了しますか?"));
        QCOMPARE(seen.buttonTexts, buttons);
        QCOMPARE(seen.defaultText, defaultButton);
        QCOMPARE(seen.icon, icon);
        // got is the platform answer value chosen for this row in flags_data.
        QCOMPARE(got, answer);
    }
};

PLATFORM_UI_TEST_MAIN(MessageBoxTest)
#include "message_box_test.moc"
