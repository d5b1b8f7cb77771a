// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowTestKit.h"

#include "JpegBuilder.h"

#include <QLocale>
#include <QSettings>
#include <QtTest>

#include <cstdio>

void WindowTestKit::Open()
{
    Messages.clear();
    OnMessage = nullptr;
    // The window's dates in the interface's language, as the program sets it at start.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    TMainForm::MessageBoxPresenter = [this](const QString &text, QMessageBox::Icon icon) {
        if (OnMessage)
            OnMessage();
        Messages.append({text, icon});
        return int(QMessageBox::Ok);
    };
    Folder = std::make_unique<TempFolder>();
    // Each window keeps the journal of its runs in a state folder of its own, never in the
    // user's, and finds none from another test at its start.
    StateFolder = std::make_unique<TempFolder>();
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(StateFolder->Dir()));
    // And its settings there too: no window starts with what another one remembered.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(StateFolder->Dir()));
    Form = std::make_unique<TMainForm>();
}

void WindowTestKit::Close()
{
    Form.reset();
    Folder.reset();
    StateFolder.reset();
    TMainForm::MessageBoxPresenter = nullptr;
}

std::string WindowTestKit::DatedPhoto(const std::string &name, int second) const
{
    char date[32];
    std::snprintf(date, sizeof date, "2008:09:11 14:05:%02d", second);
    return Folder->Write(name, JpegBuilder().DateTimeOriginal(date).Bytes());
}

void WindowTestKit::AddFiles(const std::vector<std::string> &paths)
{
    const int expected = Form->FileList->Count() + static_cast<int>(paths.size());
    Form->ParseThread->SetActive(true);
    for (const std::string &path : paths)
        Form->FileQueue->Push(std::make_unique<TFileNameObject>(path));
    QTRY_COMPARE_WITH_TIMEOUT(Form->FileList->Count(), expected, 20000);
}

void WindowTestKit::PressOnRow(int row, Qt::MouseButton button)
{
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    const QRect place = Form->lv->visualRect(Form->lv->model()->index(row, 1));
    QTest::mousePress(Form->lv->viewport(), button, {}, place.center());
}
