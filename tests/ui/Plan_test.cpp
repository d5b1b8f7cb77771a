// SPDX-License-Identifier: GPL-3.0-or-later

// The window plans and runs the shared cases of a run's plan as the command line does: the same
// photos and options give the same new names and the same files afterwards. The options are
// set through the window's own controls.
#include "JpegBuilder.h"
#include "PlanCases.h"
#include "WindowTestKit.h"

#include "base/DateTime.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include <algorithm>
#include <filesystem>

// Runs one table row per shared case against a window that init() opens and cleanup() closes, so
// no case sees another's list or options. A case writes its photos, sets pattern, prefix and
// saving as a user would, refreshes to get the planned names, and only then runs the plan and
// looks at the disk.
class PlanTest : public QObject, private WindowTestKit {
    Q_OBJECT

private:
    // Qt sends activated() only for a user's choice, not for setCurrentIndex(), so the signal is
    // emitted by hand after the index is set.
    static void Pick(QComboBox *box, int item)
    {
        box->setCurrentIndex(item);
        emit box->activated(item);
    }

    // Without a slash rfind() gives npos, and npos + 1 wraps to 0: the whole text is the name.
    static std::string NameOf(const std::string &path) { return path.substr(path.rfind('/') + 1); }

private slots:
    void init() { Open(); }
    void cleanup()
    {
        // The presenter is static and its lambda holds this test's Folder through this, so it must
        // not outlive the case.
        TMainForm::FolderPresenter = nullptr;
        Close();
    }

    void runsTheSharedCases_data()
    {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < PlanCases().size(); ++i)
            QTest::newRow(PlanCases()[i].Name) << static_cast<int>(i);
    }

    void runsTheSharedCases()
    {
        QFETCH(int, index);
        const TPlanCase &plan = PlanCases()[static_cast<std::size_t>(index)];
        std::vector<std::string> paths;
        for (const TPlanPhoto &photo : plan.Photos)
            paths.push_back(Folder->Write(std::string("card/") + photo.Name,
                                          photo.Shot ? JpegBuilder().DateTimeOriginal(photo.Shot).Bytes()
                                                     : JpegBuilder().WithoutExif().Bytes()));
        AddFiles(paths);

        const std::vector<std::string> &patterns = DatePatterns();
        const auto pattern = std::find(patterns.begin(), patterns.end(), std::string(plan.Pattern));
        // The position in DatePatterns() is used as the item's index, so the box has to list the
        // patterns in that same order.
        Pick(Form->cbExpress, static_cast<int>(pattern - patterns.begin()));
        Form->edtPrefix->setText(QString::fromUtf8(plan.Prefix));
        Form->edtPrefixChange();
        Form->edtPrefixExit();
        if (plan.Copy) {
            std::filesystem::create_directory(Folder->Path() / "save");
            // Installed before item 1 is picked, so that the folder is ready should the pick ask
            // for one.
            TMainForm::FolderPresenter = [this](const QString &, QString &folder) {
                folder = QString::fromStdString(Folder->Dir() + "save");
                return true;
            };
            Pick(Form->cbSave, 1);
        }
        Form->acRefreshExecute();

        // Checked before the loop, which uses the row number as an index into plan.Steps.
        QCOMPARE(Form->FileList->Count(), static_cast<int>(plan.Steps.size()));
        for (int row = 0; row < Form->FileList->Count(); ++row)
            QCOMPARE(Form->lv->Rows()->NewName(row).toStdString(),
                     NameOf(plan.Steps[static_cast<std::size_t>(row)].Target));

        Form->acRunExecute();

        for (const TPlanExpectedStep &step : plan.Steps) {
            QVERIFY2(std::filesystem::exists(Folder->Dir() + step.Target), step.Target.c_str());
            // Only a rename takes the source away; after any other operation it must still be
            // there.
            QCOMPARE(std::filesystem::exists(Folder->Dir() + step.Source), step.Operation != TPlanOperation::poRename);
        }
    }
};

QTEST_MAIN(PlanTest)
#include "Plan_test.moc"
