// SPDX-License-Identifier: GPL-3.0-or-later
// The name templates of the window: "自定义…" opens the editor, whose template the list's names
// follow as it is typed; a refused template is explained under the line and cannot be taken;
// a saved template is offered again by the next window. The editor is answered through
// TTemplateChoice::RunEditor.
#include "WindowTestKit.h"

#include "ui/TTemplateForm.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

std::unique_ptr<TFileInfo> Record(const std::string &dir, const std::string &baseName, int second)
{
    auto record = std::make_unique<TFileInfo>();
    record->IsValid = true;
    record->Status = TFileStatus::fsPending;
    record->Dir = dir;
    record->BaseName = baseName;
    record->Ext = ".jpg";
    record->HasExifDate = true;
    record->Make = "Canon";
    TryEncodeDateTime({2008, 9, 11, 14, 5, second, 0}, record->ExifDate);
    return record;
}

} // namespace

class TemplatesTest : public QObject, private WindowTestKit {
    Q_OBJECT

private:
    QStringList NewNames() const
    {
        QStringList names;
        for (int i = 0; i < Form->FileList->Count(); ++i)
            names.append(QString::fromStdString(Form->FileList->Item(i)->NewNameInFolder()));
        return names;
    }

    void PickCustom()
    {
        const int custom = Form->cbExpress->count() - 1;
        QCOMPARE(Form->cbExpress->itemText(custom), QStringLiteral("自定义…"));
        Form->cbExpress->setCurrentIndex(custom);
        emit Form->cbExpress->activated(custom);
    }

    // Types text into the editor and waits until the list has followed it.
    static void Type(TTemplateForm &form, const QString &text)
    {
        QSignalSpy typed(&form, &TTemplateForm::TemplateTyped);
        form.edtTemplate->setText(text);
        QVERIFY(typed.wait(5000));
    }

private slots:
    void init()
    {
        QSettings(QSettings::IniFormat, QSettings::UserScope, "quillmark", "quillmark").remove("Templates");
        Open();
        Form->FileList->AddRecord(Record(Folder->Dir(), "IMG_2", 9));
        Form->FileList->AddRecord(Record(Folder->Dir(), "IMG_1", 9));
        // Appended against their order by name: a rebuild numbers them as every later one will.
        Form->FileList->RebuildNames();
        Form->ActionList1Update();
    }

    void cleanup()
    {
        Close();
        QSettings(QSettings::IniFormat, QSettings::UserScope, "quillmark", "quillmark").remove("Templates");
    }

    void TheNamesFollowTheTemplateAsTypedAndASavedOneIsOfferedNextTime()
    {
        QString shownName;
        QStringList fieldTitles;
        Form->TemplateChoice->RunEditor = [&](TTemplateForm &form) {
            // It opens on the preset in force, written as a template.
            if (form.edtTemplate->text() != QStringLiteral("{YYYY}{MM}{DD}.{hh}{mm}{ss}"))
                return false;
            for (QAction *field : form.btnFields->menu()->actions())
                fieldTitles << field->text();
            form.btnFields->menu()->actions().at(0)->trigger(); // {YYYY}, at the cursor: the end
            if (form.edtTemplate->text() != QStringLiteral("{YYYY}{MM}{DD}.{hh}{mm}{ss}{YYYY}"))
                return false;
            Type(form, QStringLiteral("{make|lower}/{counter:2}_{hh}{mm}{ss}"));
            shownName = form.lblName->text();
            return form.Buttons->button(QDialogButtonBox::Ok)->isEnabled();
        };
        PickCustom();

        QCOMPARE(fieldTitles.size(), 15);
        QCOMPARE(fieldTitles.at(0), QStringLiteral("年（四位）  {YYYY}  例：2008"));
        QCOMPARE(fieldTitles.at(10), QStringLiteral("相机厂商  {make}  例：Canon"));
        // The list follows the template: the burst in its order by name, into a folder.
        QCOMPARE(NewNames(), (QStringList{"canon/02_140509.jpg", "canon/01_140509.jpg"}));
        QCOMPARE(shownName, QStringLiteral("当前照片的新名称：canon/02_140509.jpg"));
        QCOMPARE(Form->cbExpress->currentText(), QStringLiteral("{make|lower}/{counter:2}_{hh}{mm}{ss}"));

        // The program started again over the same settings.
        Form.reset();
        Form = std::make_unique<TMainForm>();
        QCOMPARE(Form->cbExpress->count(), 10);
        QCOMPARE(Form->cbExpress->itemText(8), QStringLiteral("{make|lower}/{counter:2}_{hh}{mm}{ss}"));
        Form->FileList->AddRecord(Record(Folder->Dir(), "IMG_3", 10));
        Form->cbExpress->setCurrentIndex(8);
        emit Form->cbExpress->activated(8);
        QCOMPARE(NewNames(), (QStringList{"canon/01_140510.jpg"}));
    }

    void ARefusedTemplateIsExplainedAndCancelGivesTheNamesBack()
    {
        const QStringList before = NewNames();
        QString error;
        bool okOffered = true;
        Form->TemplateChoice->RunEditor = [&](TTemplateForm &form) {
            Type(form, QStringLiteral("{name}_x"));
            form.edtTemplate->setText(QStringLiteral("{YYYY}_{nme}"));
            error = form.lblError->text();
            okOffered = form.Buttons->button(QDialogButtonBox::Ok)->isEnabled();
            return false;
        };
        PickCustom();

        QCOMPARE(error, QStringLiteral("第8个字符处：没有字段 {nme}"));
        QVERIFY(!okOffered);
        QCOMPARE(NewNames(), before);
        QCOMPARE(Form->cbExpress->currentIndex(), 0);
        QCOMPARE(Form->cbExpress->count(), 9);
    }
};

QTEST_MAIN(TemplatesTest)
#include "Templates_test.moc"
