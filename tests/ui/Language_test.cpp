// SPDX-License-Identifier: GPL-3.0-or-later
// The window and its dialogs in each language: no text of the other language is left in any
// widget, action, tooltip or accessible name.
#include "WindowTestKit.h"
#include "model/TFileInfoList.h"
#include "ui/TAboutForm.h"
#include "ui/TLanguage.h"
#include "ui/TProgressForm.h"
#include "ui/TSelectOptionForm.h"
#include "ui/TTimeShiftForm.h"
#include "ui/TWaitingForm.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QKeySequence>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Every text a person can read or hear from the widget and everything in it: titles, captions,
// items, headers, tooltips, status tips, accessible names and descriptions, and those of their
// actions.
QStringList VisibleTexts(QWidget *top)
{
    QStringList texts;
    // An action carries four texts of its own. A caption may be translated while its hint is not,
    // so each is collected separately.
    const auto addAction = [&texts](const QAction *action) {
        texts << action->text() << action->iconText() << action->toolTip() << action->statusTip();
    };
    QList<QWidget *> widgets = top->findChildren<QWidget *>();
    // findChildren() returns descendants only; without this the window title and the top widget's
    // own hints would go unread.
    widgets.prepend(top);
    for (QWidget *widget : widgets) {
        // What the window would show: not a dialog it keeps hidden (the open dialog), but its
        // menus, which only show on demand.
        if (widget != top && !widget->isVisibleTo(top) && !qobject_cast<QMenu *>(widget))
            continue;
        texts << widget->windowTitle() << widget->toolTip() << widget->statusTip() << widget->whatsThis()
              << widget->accessibleName() << widget->accessibleDescription();
        for (const QAction *action : widget->actions())
            addAction(action);
        // The casts are separate ifs, without else, and each adds only what its class shows. The
        // texts common to all widgets were already taken above.
        if (auto *label = qobject_cast<QLabel *>(widget))
            texts << label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            texts << button->text();
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            texts << edit->text() << edit->placeholderText();
        if (auto *menu = qobject_cast<QMenu *>(widget))
            texts << menu->title();
        if (auto *memo = qobject_cast<QPlainTextEdit *>(widget))
            texts << memo->toPlainText();
        // Reads all entries of the list, not just the current one, so an untranslated choice is
        // found without opening the box.
        if (auto *box = qobject_cast<QComboBox *>(widget))
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
        // A view can be without a model, hence the second condition. Only top-level rows are read;
        // children of a tree's items are not visited.
        if (auto *view = qobject_cast<QAbstractItemView *>(widget); view && view->model()) {
            const QAbstractItemModel *model = view->model();
            for (int column = 0; column < model->columnCount(); ++column)
                texts << model->headerData(column, Qt::Horizontal).toString();
            for (int row = 0; row < model->rowCount(); ++row)
                for (int column = 0; column < model->columnCount(); ++column)
                    texts << model->index(row, column).data().toString();
        }
    }
    // Most widgets leave most of these texts unset. Dropping the empty ones lets callers count the
    // rest and take an empty result to mean that nothing was read.
    texts.removeAll(QString());
    return texts;
}

// Covers CJK punctuation, the common ideographs and the full-width forms. A Latin word followed by
// a full-width colon therefore counts as Chinese as well.
const QRegularExpression Han(QStringLiteral("[\\x{3000}-\\x{303f}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));

// Texts without a word of either language, the same in both: names, codes, patterns, numbers,
// and the languages of the language menu, each named in its own words.
const QRegularExpression Neutral(QStringLiteral("^(Quillmark|ISO|EXIF|English|Ver: [0-9.]+|[YMDHS_.\\-]+|"
                                                "[0-9/: .+\\-]*|quillmark@example\\.org|"
                                                "Matrix: @quillmark:example\\.org)$"));

// The texts of one language that the other may not show: for English any Chinese character,
// for Chinese any text in Latin letters that is not neutral.
QStringList Foreign(const QStringList &texts, TLanguageChoice language)
{
    QStringList foreign;
    for (const QString &text : texts) {
        // The language menu names Chinese in Chinese whatever language is chosen, so this one text
        // is allowed in English too.
        if (text == QStringLiteral("中文"))
            continue;
        const bool chinese = text.contains(Han);
        // The && belongs to the second branch of the conditional. For English, one Chinese
        // character is enough: EXIF信息 is foreign. For Chinese, a text is foreign only if it has no
        // Chinese character and is not neutral: Cancel is reported, EXIF is not, and EXIF信息 passes
        // despite its Latin letters.
        if (language == TLanguageChoice::English ? chinese : !chinese && !Neutral.match(text).hasMatch())
            foreign << text;
    }
    return foreign;
}

} // namespace

// There is no init() or cleanup() here: tests that need the main window call Open() and Close()
// themselves, after choosing the language. The others work on dialogs of their own or on TLanguage
// alone.
class LanguageTest : public QObject, private WindowTestKit {
    Q_OBJECT

private:
    // Lives as long as the test object, so an installed language stays in force after a test ends.
    // Each test that depends on the language must therefore choose it first.
    TLanguage Language;

    void Choose(TLanguageChoice language)
    {
        // A failure names the folder searched for translations. QVERIFY2 returns only from this
        // helper: the test is marked as failed, but its remaining lines still run.
        QVERIFY2(Language.Install(language), qPrintable(TLanguage::TranslationsFolder()));
    }

private slots:
    // The choice travels as an int and is cast back in the test. The desktop is passed as a locale
    // name, so the rows do not depend on the machine that runs them.
    void choiceFollowsTheDesktop_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("locale");
        const int system = int(TLanguageChoice::System);
        QTest::newRow("Chinese desktop") << system << "zh_CN"
                                         << "zh_CN";
        // Following the system keeps the full locale when its language is one of the two offered:
        // zh_TW is not reduced to zh_CN, nor en_GB to en_US. Any other desktop, the C locale
        // included, falls to en_US, and an explicit choice ignores the desktop.
        QTest::newRow("Taiwanese desktop keeps its country") << system << "zh_TW"
                                                             << "zh_TW";
        QTest::newRow("British desktop keeps its country") << system << "en_GB"
                                                           << "en_GB";
        QTest::newRow("German desktop gets English") << system << "de_DE"
                                                     << "en_US";
        QTest::newRow("C locale gets English") << system << "C"
                                               << "en_US";
        QTest::newRow("Chinese chosen on a German desktop") << int(TLanguageChoice::Chinese) << "de_DE"
                                                            << "zh_CN";
        QTest::newRow("English chosen on a Chinese desktop") << int(TLanguageChoice::English) << "zh_CN"
                                                             << "en_US";
    }

    void choiceFollowsTheDesktop()
    {
        QFETCH(int, choice);
        QFETCH(QString, desktop);
        QFETCH(QString, locale);
        QCOMPARE(TLanguage::LocaleFor(TLanguageChoice(choice), QLocale(desktop)).name(), locale);
    }

    void choiceKeysReadBackAndUnknownOnesFollowTheSystem()
    {
        for (TLanguageChoice choice : {TLanguageChoice::System, TLanguageChoice::Chinese, TLanguageChoice::English})
            QCOMPARE(TLanguage::FromKey(TLanguage::Key(choice)), choice);
        // A key that names no offered language must not fail; it reads as the system choice.
        QCOMPARE(TLanguage::FromKey(QStringLiteral("fr")), TLanguageChoice::System);
    }

    void qtButtonsSpeakTheChosenLanguage()
    {
        Choose(TLanguageChoice::Chinese);
        // QPlatformTheme is the context in which Qt looks up the captions of its standard buttons,
        // so this checks Qt's own translation as well as the program's.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
        Choose(TLanguageChoice::English);
        // Chinese was installed just before. Getting the source text back shows that its
        // translation no longer answers after the switch.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
        // A default-constructed QLocale is the application's default, so Install() has to set that
        // as well, not just the translations.
        QCOMPARE(QLocale().language(), QLocale::English);
    }

    void dialogsShowOneLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("Chinese") << int(TLanguageChoice::Chinese);
        QTest::newRow("English") << int(TLanguageChoice::English);
    }

    void dialogsShowOneLanguage()
    {
        QFETCH(int, language);
        const auto choice = TLanguageChoice(language);
        Choose(choice);
        // Declared before the factories because the time shift dialog is built on it, so it must
        // outlive every dialog made below.
        TFileInfoList list;
        // Functions instead of finished dialogs: each dialog is built in its turn, with the
        // language already installed, and destroyed before the next one is made.
        const std::vector<std::pair<const char *, std::function<std::unique_ptr<QWidget>()>>> dialogs{
            {"about", [] { return std::make_unique<TAboutForm>(); }},
            {"subfolders", [] { return std::make_unique<TSelectOptionForm>(nullptr); }},
            {"time shift", [&list] { return std::make_unique<TTimeShiftForm>(list, nullptr); }},
            {"progress", [] { return std::make_unique<TProgressForm>(nullptr); }},
            {"waiting", [] { return std::make_unique<TWaitingForm>(nullptr); }},
        };
        for (const auto &[name, make] : dialogs) {
            const std::unique_ptr<QWidget> dialog = make();
            // The dialog is never shown. VisibleTexts() can still read it because isVisibleTo()
            // asks what would be visible if the dialog were.
            const QStringList texts = VisibleTexts(dialog.get());
            // Without this check a dialog that yielded no text at all would pass as free of
            // foreign words.
            QVERIFY2(!texts.isEmpty(), name);
            const QStringList foreign = Foreign(texts, choice);
            QVERIFY2(foreign.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(name, foreign.join(" | "))));
        }
    }

    void windowShowsOneLanguage_data() { dialogsShowOneLanguage_data(); }

    void windowShowsOneLanguage()
    {
        QFETCH(int, language);
        const auto choice = TLanguageChoice(language);
        Choose(choice);
        Open();
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        QStringList texts = VisibleTexts(Form.get());
        texts << TMainForm::ApplicationTitle();
        const QStringList foreign = Foreign(texts, choice);
        // Closed before the checks, since a failing QVERIFY2 leaves the function at once and no
        // cleanup() would close the window for the next row.
        Close();
        QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(" | ")));
        // Guards against an empty success: if the collection missed most of the window, finding no
        // foreign text would prove nothing.
        QVERIFY(texts.size() > 50);
    }

    void mnemonicsAreUniqueInEachLanguage_data() { dialogsShowOneLanguage_data(); }

    // Every option, option label and command of the window answers Alt and a letter of its own.
    void mnemonicsAreUniqueInEachLanguage()
    {
        QFETCH(int, language);
        Choose(TLanguageChoice(language));
        Open();
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        // Turns a caption into its key, so 开始(&S) gives Alt+S. A caption without a marked letter
        // gives an empty string, which claim() reports.
        const auto letterOf = [](const QString &text) {
            const QKeySequence key = QKeySequence::mnemonic(text);
            return key.isEmpty() ? QString() : key.toString();
        };
        QMap<QString, QString> window;
        // Records which text holds which letter, so a clash can name both texts. The checks return
        // only from the lambda: a failed text is not entered and the loops go on to the next one.
        const auto claim = [&](QMap<QString, QString> &taken, const QString &text) {
            const QString letter = letterOf(text);
            QVERIFY2(!letter.isEmpty(), qPrintable(text));
            QVERIFY2(!taken.contains(letter), qPrintable(text + " / " + taken.value(letter)));
            taken.insert(letter, text);
        };
        for (QAbstractButton *button : Form->Panel2->findChildren<QAbstractButton *>())
            claim(window, button->text());
        for (QLabel *label : Form->Panel2->findChildren<QLabel *>())
            claim(window, label->text());
        // The commands answer their letter wherever the focus is, the tool bar's buttons
        // showing their captions without it.
        for (QAction *command : {Form->acJoinFile, Form->acJoinDir, Form->acRemove, Form->acRemoveAll, Form->acRefresh,
                                 Form->acTimeShift, Form->acRun, Form->acUndo, Form->acAbout, Form->acExit}) {
            claim(window, command->text());
            // The letter must also be among the action's own shortcuts. The tool bar shows the
            // caption without the letter, so the button alone would not answer to it.
            QVERIFY2(command->shortcuts().contains(QKeySequence::mnemonic(command->text())),
                     qPrintable(command->text()));
            QVERIFY2(!command->iconText().contains(QLatin1Char('&')), qPrintable(command->iconText()));
        }
        Close();
        // The six option labels, the video option and the ten commands.
        QCOMPARE(window.size(), 17);
    }
};

QTEST_MAIN(LanguageTest)
#include "Language_test.moc"
