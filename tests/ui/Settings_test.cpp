// SPDX-License-Identifier: GPL-3.0-or-later
// The remembered settings: what is stored comes back, a damaged or foreign file gives the
// defaults, and a session that changes nothing writes nothing.
#include "ui/TSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An existing file is replaced, since opening with WriteOnly truncates it. The bytes are flushed
// and the file closed when the QFile goes out of scope, so a TSettings built on the next line sees
// all of them.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as an empty array, the same as an empty file. A test that
// must tell the two apart asks QFileInfo::exists() instead.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class SettingsTest : public QObject {
    Q_OBJECT

private:
    // One folder serves the whole run, so a file written by one test would still be there for the
    // next; init() removes it.
    QTemporaryDir Folder;
    QString Path() const { return Folder.filePath(QStringLiteral("quillmark.conf")); }

    // The pattern differs from the default YYYYMMDD.HHMMSS, and the texts hold Chinese characters,
    // a space and slashes, so a loss in encoding or escaping shows up in the comparison.
    static TNamingOptions Changed()
    {
        TNamingOptions options;
        options.Pattern = QStringLiteral("YYYYMMDD");
        options.Prefix = QStringLiteral("北京 游玩");
        options.NoExif = 2;
        options.SaveElsewhere = true;
        options.SaveFolder = QStringLiteral("/home/someone/照片/copies");
        options.DateFolders = QStringLiteral("YYYY/MM");
        options.Companions = false;
        options.Videos = false;
        return options;
    }

private slots:
    // QtTest calls this before each test function and before each data row, so every row of bad
    // values starts without a file.
    void init() { QFile::remove(Path()); }

    void storedValuesComeBack()
    {
        {
            TSettings settings(Path());
            // The length is explicit because the value ends in a NUL: two control bytes, eight
            // letters and the NUL make 11. Without it the array would stop before that last byte.
            settings.SetWindowGeometry(QByteArray("\x01\x02geometry\0", 11));
            settings.SetWindowState("state");
            settings.SetListSplitter("list");
            settings.SetPreviewSplitter("preview");
            // 0.625 is 5/8 and exact in binary, so writing it as text and reading it back loses
            // nothing.
            settings.SetNameColumnShare(0.625);
            settings.SetNaming(Changed());
            settings.SetLastFolder(QStringLiteral("/media/相机"));
            settings.SetLanguage(TLanguageChoice::English);
        }
        // The writer's scope has ended, so everything compared below is read by a second object on
        // the same path.
        const TSettings settings(Path());
        QVERIFY(!settings.Damaged());
        QCOMPARE(settings.WindowGeometry(), QByteArray("\x01\x02geometry\0", 11));
        QCOMPARE(settings.WindowState(), QByteArray("state"));
        QCOMPARE(settings.ListSplitter(), QByteArray("list"));
        QCOMPARE(settings.PreviewSplitter(), QByteArray("preview"));
        QCOMPARE(settings.NameColumnShare(), 0.625);
        QVERIFY(settings.Naming() == Changed());
        QCOMPARE(settings.LastFolder(), QStringLiteral("/media/相机"));
        QCOMPARE(settings.Language(), TLanguageChoice::English);
    }

    // An empty pattern is a choice of its own. It must come back empty and not be taken for a
    // missing entry, which would give YYYYMMDD.HHMMSS.
    void noPatternIsRememberedAsSuch()
    {
        TNamingOptions options;
        options.Pattern.clear();
        options.Prefix = QStringLiteral("照片");
        // The temporary is destroyed at the end of the statement, before the next line reads the
        // path again.
        TSettings(Path()).SetNaming(options);
        QVERIFY(TSettings(Path()).Naming() == options);
    }

    void missingFileGivesTheDefaults()
    {
        const TSettings settings(Path());
        QVERIFY(settings.Naming() == TNamingOptions{QStringLiteral("YYYYMMDD.HHMMSS")});
        QVERIFY(settings.WindowGeometry().isEmpty());
        QCOMPARE(settings.Language(), TLanguageChoice::System);
    }

    void badValuesGiveTheirDefaults_data()
    {
        QTest::addColumn<QByteArray>("file");
        // The length is given because the first byte is a NUL, which would otherwise end the array
        // at once; 13 counts the twelve bytes written and the literal's closing NUL.
        QTest::newRow("binary junk") << QByteArray("\x00\xff\xfe[[[\x01=\x02\n\x80\x81", 13);
        QTest::newRow("a JSON file") << QByteArray("{\"Naming\": {\"Pattern\": 5}}\n");
        // SaveElsewhere=true is a good value by itself, but it comes without a SaveFolder, and the
        // expected options are still the plain defaults.
        QTest::newRow("values out of range") << QByteArray("[Naming]\nPattern=YYYY%\nNoExif=7\nPrefix=a/b\n"
                                                           "DateFolders=../..\nCompanions=maybe\nVideos=2\n"
                                                           "SaveElsewhere=true\n[Interface]\nLanguage=klingon\n"
                                                           "[Window]\nNameColumnShare=1.5\nGeometry=plain text\n");
        // The doubled backslashes put the escapes into the file as text. The values use QSettings'
        // notation for typed values, of types these entries do not have.
        QTest::newRow("groups with the wrong shape") << QByteArray("[Naming]\nPattern=@Variant(\\0\\0\\0\\x7f)\n"
                                                                   "NoExif=@ByteArray(1)\nPrefix=@Rect(1 2 3 4)\n");
    }

    void badValuesGiveTheirDefaults()
    {
        QFETCH(QByteArray, file);
        WriteFile(Path(), file);
        const TSettings settings(Path());
        QVERIFY(settings.Naming() == TNamingOptions{QStringLiteral("YYYYMMDD.HHMMSS")});
        QCOMPARE(settings.Language(), TLanguageChoice::System);
        QVERIFY(settings.WindowGeometry().isEmpty());
        QCOMPARE(settings.NameColumnShare(), 0.0);
        QVERIFY(settings.LastFolder().isEmpty());
    }

    void unchangedSessionWritesNothing()
    {
        // Each value is read and handed straight back, as a session without changes would do. The
        // object is gone when the lambda returns, so even a write made at its end would be on disk
        // before the checks.
        const auto storeAsRead = [this] {
            TSettings settings(Path());
            settings.SetNaming(settings.Naming());
            settings.SetWindowGeometry(settings.WindowGeometry());
            settings.SetNameColumnShare(settings.NameColumnShare());
            settings.SetLanguage(settings.Language());
            settings.SetLastFolder(settings.LastFolder());
        };
        // No file stays no file: the defaults are not written.
        storeAsRead();
        QVERIFY(!QFileInfo::exists(Path()));

        // A stored file is not written again (it would get a new time).
        {
            TSettings settings(Path());
            settings.SetNaming(Changed());
            settings.SetWindowGeometry("geometry");
            settings.SetLanguage(TLanguageChoice::Chinese);
        }
        // A date far in the past makes a rewrite visible however coarse the file system's clock
        // is, since a new write would carry the present time.
        const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6));
        {
            // ReadWrite opens the file without truncating it, so only its time changes. The scope
            // closes it before the settings are opened again.
            QFile file(Path());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
        const QByteArray before = ReadFile(Path());
        storeAsRead();
        QCOMPARE(QFileInfo(Path()).lastModified(), old);
        QCOMPARE(ReadFile(Path()), before);
    }

    // The group is not among the values set here, so storing the naming options must keep it. Only
    // the start of the entry is compared, which leaves the quoting of its value open.
    void templatesGroupIsLeftAlone()
    {
        WriteFile(Path(), "[Templates]\nholiday=\"{date}_{camera}\"\n");
        TSettings(Path()).SetNaming(Changed());
        QVERIFY(ReadFile(Path()).contains("[Templates]\nholiday="));
    }
};

// No widget is used, so the test runs with a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(SettingsTest)
#include "Settings_test.moc"
